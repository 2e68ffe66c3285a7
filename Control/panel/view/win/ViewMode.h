#pragma once
// ViewMode: one of the main view's interaction modes in the right-hand
// column (Basic View's head position read-outs here; Focus, Estimate and
// Relocate View build on the same base). A mode owns some of the page's
// controls, shows them while it is current and gets the first chance at the
// page's commands, drawing, colours, timers and scroll messages. Every
// default does nothing and reports that it did not handle the call.
#include <windows.h>

#include "Control/panel/view/BasicReadouts.h"
#include "common/framework/win/Wnd.h"

namespace klv {

class ViewMode : public Wnd {
public:
    explicit ViewMode(int index) : index_(index) {}
    virtual ~ViewMode() = default;
    ViewMode(const ViewMode&) = delete;
    ViewMode& operator=(const ViewMode&) = delete;

    // The mode's place in the view-mode list.
    int Index() const { return index_; }

    // Finds its controls on the page, sets their texts and fonts and
    // anchors them to the sheet's rectangle (screen coordinates).
    virtual void Anchor(HWND page, const RECT& sheetRect) {}
    // Repositions its anchored controls for the sheet's new rectangle.
    virtual void Layout(HWND sheet, const RECT& rect) {}
    virtual void Update(const ViewHeadPosition& head, bool connected) {}
    // The selected job changed.
    virtual void Refresh() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    // The command word (code high, id low); non-zero when handled.
    virtual INT_PTR OnCommand(WPARAM command, HWND control) { return 0; }
    // The brush, or none when not handled.
    virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control) { return nullptr; }
    virtual INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) { return 0; }
    virtual INT_PTR OnTimer(UINT_PTR id) { return 0; }
    virtual void OnVScroll(WPARAM code, HWND scrollBar) {}

private:
    int index_;
};

}  // namespace klv
