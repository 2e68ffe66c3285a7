#pragma once
// Focus View: Basic View's read-outs, and the head goes where the operator
// clicks in the preview or types a position in the go-to dialog ("Go...").
// A click is ignored while the previous move runs or the engraver is not
// connected; the target is kept per model ("FocusXY" under the model's
// motion-parameters key). On a screen at most 768 pixels high the Go button
// takes the settings button's place while the mode is current.
#include <windows.h>

#include <memory>

#include "Control/panel/view/ModeGeometry.h"
#include "Control/panel/view/MoveWatch.h"
#include "Control/panel/view/win/GotoDialog.h"
#include "Control/panel/view/win/ViewModeHost.h"
#include "Control/panel/view/win/ViewModeNormal.h"
#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class ViewModeFocus : public ViewModeNormal {
public:
    ViewModeFocus(ViewModeHost& host, const int32_t* machineState);
    ~ViewModeFocus() override;

    void Anchor(HWND page, const RECT& sheetRect) override;
    void Layout(HWND sheet, const RECT& rect) override;
    void Update(const ViewHeadPosition& head, bool connected) override;
    void Activate() override;
    void Deactivate() override;
    INT_PTR OnCommand(WPARAM command, HWND control) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnTimer(UINT_PTR id) override;

    ViewPoint Target() const { return target_; }
    bool MoveBusy() const { return busy_ != 0; }
    GotoDialog* OpenDialog() { return dialogWindow_ != nullptr ? dialog_.get() : nullptr; }
    HWND DialogWindow() const { return dialogWindow_; }
    // The screen height the mode believes (0: the desktop's).
    void SetScreenHeight(int pixels) { screenHeight_ = pixels; }

private:
    static bool OnPreviewMessage(void* mode, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result);
    void Click(POINT cursor);
    void OpenGotoDialog();
    // Runs the messages until done or the limit (ms); false when the page
    // and this mode were destroyed meanwhile (then nothing of it is touched).
    template <typename Done>
    bool Wait(Done done, DWORD limitMs, HWND dialog = nullptr);
    void CloseGotoDialog();
    void DrawOverlay(HDC dc);
    bool SmallScreen() const;
    std::u16string RegistryKey() const;
    void ReadTarget();
    void WriteTarget() const;

    ViewModeHost& host_;
    HWND page_ = nullptr;
    OwnerDrawButton go_;
    ControlAnchor goAnchor_;
    RECT goHome_ = {};  // the Go button's place on the page outside small screens
    bool movedToSettings_ = false;
    int screenHeight_ = 0;
    ViewPoint target_;
    MoveWatch watch_;
    int32_t busy_ = 0;  // a requested move has not ended (shared with the go-to dialog)
    bool connected_ = false;
    PreviewMouse mouse_;
    std::unique_ptr<GotoDialog> dialog_;
    HWND dialogWindow_ = nullptr;
    bool* gone_ = nullptr;  // the innermost wait's flag, set when this mode is destroyed
};

}  // namespace klv
