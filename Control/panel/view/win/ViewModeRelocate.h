#pragma once
// Relocate View: moves the job's image on the engraving field, by dragging
// it in the preview (a handle picks the reference point, a border band just
// drags), by typing the reference point's position in the two fields (Enter
// stores it), by stepping the spinners (nothing stored until Enter) or with
// "To Pointer" (the reference point goes to the laser head). A drag confines
// the cursor to the plot area; however it ends (the button let go, the
// capture lost, the mode or the page left, the control panel's error box)
// the confinement is released.
#include <windows.h>

#include <cstdint>

#include "Control/panel/view/ModeGeometry.h"
#include "Control/panel/view/win/Spinner.h"
#include "Control/panel/view/win/ViewMode.h"
#include "Control/panel/view/win/ViewModeHost.h"
#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class PrintJob;

class ViewModeRelocate : public ViewMode {
public:
    explicit ViewModeRelocate(ViewModeHost& host);
    ~ViewModeRelocate() override;

    void Anchor(HWND page, const RECT& sheetRect) override;
    void Layout(HWND sheet, const RECT& rect) override;
    void Update(const ViewHeadPosition& head, bool connected) override;
    void Refresh() override;
    void Activate() override;
    void Deactivate() override;
    INT_PTR OnCommand(WPARAM command, HWND control) override;
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    void OnVScroll(WPARAM code, HWND scrollBar) override;

    // The page stops being the sheet's current one: a drag ends unapplied.
    void CancelDrag() { EndDrag(false); }

    int ReferenceHandle() const { return handle_; }
    ViewPoint Relocation() const { return relocation_; }
    bool Dragging() const { return dragging_; }
    // The job box (page units) and its place in the preview (window pixels).
    ViewRect JobBox() const;
    bool ScreenBox(ViewRect& box) const;

private:
    enum Axis { kAxisX, kAxisY, kAxes };
    static bool OnPreviewMessage(void* mode, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result);
    bool OnMouse(HWND window, UINT message, LPARAM lParam, LRESULT& result);
    PrintJob* SelectedJob() const;
    ViewPoint Maximum() const;
    void ShowReference();
    void ShowPoint(ViewPoint point);
    void ParseField(Axis axis);
    void Store();
    void ToPointer();
    void StartDrag(POINT cursor);
    void EndDrag(bool apply);
    void DrawHandles(HDC dc) const;
    void EnableControls();

    ViewModeHost& host_;
    bool current_ = false;
    HWND labels_[kAxes] = {};
    HWND fields_[kAxes] = {};
    Spinner spinners_[kAxes];
    OwnerDrawButton toPointer_;
    static constexpr int kAnchored = 7;
    ControlAnchor anchors_[kAnchored];
    ViewPoint relocation_;  // page units
    int handle_ = 0;        // the reference handle, 0 .. 8
    bool dragging_ = false;
    bool moved_ = false;
    POINT dragStart_ = {};  // preview client pixels
    POINT dragNow_ = {};
    PreviewMouse mouse_;
};

}  // namespace klv
