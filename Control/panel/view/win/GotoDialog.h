#pragma once
// GotoDialog: Focus View's small modeless dialog (template 926) in which the
// operator types a target X/Y position or Z height and sends the head there.
// It shows the head's position and refuses a new request until the head has
// stood still for one timer period outside manual motion; its buttons are
// disabled meanwhile.
#include <windows.h>

#include <cstdint>

#include "Control/panel/view/ModeGeometry.h"
#include "Control/panel/view/MoveWatch.h"
#include "Control/panel/view/TypedLength.h"
#include "Control/panel/view/win/Spinner.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

// What the dialog shares with Focus View (which outlives it).
struct GotoRefs {
    ViewMachine* machine = nullptr;  // head position, field, state; the go-to messages
    int32_t* moving = nullptr;       // 1 while a requested move has not ended
    ViewPoint* target = nullptr;     // the X/Y target pair, mils
    HWND positionWindow = nullptr;   // repainted after a request (the preview)
    bool yLocked = false;            // a rotary fixture: Y is fixed
    int32_t fixedY = 0;              // and sent instead of the typed Y
};

class GotoDialog : public Dlg {
public:
    explicit GotoDialog(const GotoRefs& refs) : refs_(refs) {}

    // Modeless, owned by the parent; none when it cannot be made.
    HWND Create(HWND parent);
    bool Closed() const { return closed_; }

    // The position read-outs (Focus View calls them on each status update).
    void ShowCurrentXY();
    void ShowCurrentZ();

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    enum Axis { kAxisX, kAxisY, kAxisZ, kAxes };
    LengthRange Range(Axis axis) const;
    int32_t ParseLength(Axis axis, int32_t start);
    void ShowLength(Axis axis, int32_t value);
    void MoveXY();
    void MoveZ();
    void EnableButtons(bool enable);
    void StartWatch();
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }

    GotoRefs refs_;
    MoveWatch watch_;
    int32_t shownZ_ = 0;  // the Z edit's value between readings
    bool closed_ = false;
    StretchButton header_;
    OwnerDrawButton moveXY_, moveZ_, close_;
    Spinner spinners_[kAxes];
    DialogFrame frame_;
};

}  // namespace klv
