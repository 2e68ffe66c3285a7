/*
 * Runs a modeless dialog that sends the head to a typed or spun position and shows where it is
 * now. Edits pass through ParseLength and ShowLength, which read and rewrite them in the current
 * units within the axis range. A move raises the shared moving flag, sends the request to the
 * panel and starts a timer watch, which keeps the buttons off until the head has stopped. The
 * target point and the moving flag belong to the owner and are reached through refs_. Closing just
 * sets closed_ and stops the timer.
 */
#include "Control/panel/view/win/GotoDialog.h"

#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/win/GotoIds.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kStrGotoTitle = 2117;  // "focus"
constexpr uint32_t kStrGo = 2118;
constexpr uint32_t kStrGotoClose = 2007;
constexpr UINT_PTR kTimerGotoWatch = 9;
constexpr UINT kGotoWatchMs = 1000;  // the head stood still this long: the move ended
// A short pause after the request, so that the first watch sees the machine
// already in manual motion.
constexpr DWORD kGotoRequestSettleMs = 10;
// Counts the terminating zero, so OnInitDialog limits the edits to 31 characters and EditText can
// read a full one.
constexpr int kGotoEditChars = 32;
constexpr int32_t kGotoDefaultZTravel = 1000;  // mils either way, until the engraver says
constexpr UINT kGotoEditLostFocus = EN_KILLFOCUS;
constexpr COLORREF kGotoGreen = RGB(0, 0xFF, 0);
constexpr COLORREF kGotoBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kGotoWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr ButtonBitmaps kGotoButton = {IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0,
                                       IDB_BUTTON_DISABLED};

// Indexed by Axis, as are the spinner ids below, so both must keep the order X, Y, Z.
constexpr int kEditIds[] = {IDC_GOTO_X, IDC_GOTO_Y, IDC_GOTO_Z};
constexpr int kGotoSpinIds[] = {IDC_GOTO_X_SPIN, IDC_GOTO_Y_SPIN, IDC_GOTO_Z_SPIN};

std::wstring GotoText(uint32_t id) {
    wchar_t text[kGotoEditChars * 2] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kGotoEditChars * 2);
    return text;
}

std::u16string EditText(HWND edit) {
    wchar_t text[kGotoEditChars] = {};
    ::GetWindowTextW(edit, text, kGotoEditChars);
    // The cast relies on wchar_t being 16 bits wide on Windows, the same size as char16_t.
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Setting a window's text repaints it even when nothing changed, so the readouts are written only
// on a real difference, which avoids flicker on frequent updates.
void SetIfDifferent(HWND window, const std::u16string& text) {
    wchar_t shown[kGotoEditChars * 2] = {};
    ::GetWindowTextW(window, shown, kGotoEditChars * 2);
    if (text != reinterpret_cast<const char16_t*>(shown))
        ::SetWindowTextW(window, reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace

// Returns at once, unlike a modal dialog, so the object must outlive the window. The cast makes
// sure the LPARAM carries the address of the Dlg part, which can differ from this in a class with
// several bases.
HWND GotoDialog::Create(HWND parent) {
    closed_ = false;
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_GOTO), parent,
                                &DialogProcedure, reinterpret_cast<LPARAM>(static_cast<Dlg*>(this)));
}

// Z runs both ways from zero: a travel of 800 gives -800 to 800. X and Y run from 0 to the field
// size. A size of zero or less counts as unknown and is replaced by the default.
LengthRange GotoDialog::Range(Axis axis) const {
    const ViewMachineFacts facts = refs_.machine->Facts();
    if (axis == kAxisZ) {
        const int32_t travel = facts.zTravel > 0 ? facts.zTravel : kGotoDefaultZTravel;
        return {-travel, travel};
    }
    const int32_t field = axis == kAxisX ? facts.fieldWidth : facts.fieldHeight;
    const int32_t fallback = axis == kAxisX ? kDefaultFieldWidth : kDefaultFieldHeight;
    return {0, field > 0 ? field : fallback};
}

// Units and range are looked up at each call, so a change in either applies from the next reading
// of the field.
int32_t GotoDialog::ParseLength(Axis axis, int32_t start) {
    return ReadGotoLength(EditText(Item(kEditIds[axis])), IsMetric(), start, Range(axis));
}

void GotoDialog::ShowLength(Axis axis, int32_t value) {
    const std::u16string text = GotoLengthText(value, IsMetric());
    ::SetWindowTextW(Item(kEditIds[axis]), reinterpret_cast<const wchar_t*>(text.c_str()));
    // X and Y have the shared target to start from; Z has no place in it, so the value last shown
    // is kept here for the next parse, step or move.
    if (axis == kAxisZ) shownZ_ = value;
}

void GotoDialog::ShowCurrentXY() {
    // There is nothing to update before the window exists, so a call at that time does no harm.
    if (GetHandle() == nullptr) return;
    const ViewHeadPosition head = refs_.machine->Facts().head;
    SetIfDifferent(Item(IDC_GOTO_CURRENT_XY), CurrentXYText(head.x, head.y, IsMetric()));
}

void GotoDialog::ShowCurrentZ() {
    if (GetHandle() == nullptr) return;
    SetIfDifferent(Item(IDC_GOTO_CURRENT_Z), CurrentZText(refs_.machine->Facts().head.z, IsMetric()));
}

INT_PTR GotoDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND d = GetHandle();
    closed_ = false;
    header_.Attach(d, IDC_HEADER);
    header_.SetNormalParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header_.SetCaptionText(GotoText(kStrGotoTitle).c_str());
    header_.SizeToBitmap();
    const struct {
        OwnerDrawButton* button;
        int id;
        uint32_t caption;
    } buttons[] = {{&moveXY_, IDC_GOTO_MOVE_XY, kStrGo},
                   {&moveZ_, IDC_GOTO_MOVE_Z, kStrGo},
                   {&close_, IDC_GOTO_CLOSE, kStrGotoClose}};
    for (const auto& b : buttons) {
        b.button->Attach(d, b.id);
        b.button->SetBitmaps(kGotoButton);
        const std::wstring caption = GotoText(b.caption);
        b.button->SetCaptionText(caption.c_str());
        ::SetWindowTextW(b.button->GetHandle(), caption.c_str());
        b.button->SizeToBitmap();
    }
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (int id :
         {IDC_GOTO_CURRENT_XY, IDC_GOTO_CURRENT_Z, IDC_GOTO_X_LABEL, IDC_GOTO_Y_LABEL, IDC_GOTO_Z_LABEL})
        ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
    // The spinners stand right of their edits, as tall as them.
    for (int axis = 0; axis < kAxes; ++axis) {
        const HWND edit = Item(kEditIds[axis]);
        ::SendMessageW(edit, EM_LIMITTEXT, kGotoEditChars - 1, 0);
        RECT r = {};
        ::GetWindowRect(edit, &r);
        ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        // For an edit from 100,50 to 160,70, the spinner runs from 162,46 to 182,74: a gap of 2, a
        // width equal to the edit's height, and 4 more above and below.
        const RECT place = {r.right + 2, r.top - 4, r.right + 2 + (r.bottom - r.top), r.bottom + 4};
        // A spinner that cannot be created is left out and the edit works without it, which is why
        // its window is checked before it is disabled below.
        if (spinners_[axis].Create(d, kGotoSpinIds[axis], place))
            ::ShowWindow(spinners_[axis].Window(), SW_SHOW);
    }
    frame_.Attach(d, header_.GetHandle());

    // At the parent's right edge, two thirds of the way down.
    const HWND parent = ::GetParent(d);
    RECT parentRect = {}, own = {};
    ::GetWindowRect(parent != nullptr ? parent : ::GetDesktopWindow(), &parentRect);
    ::GetWindowRect(d, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    int top = parentRect.top + (parentRect.bottom - parentRect.top) * 2 / 3;
    // Keeps the dialog from hanging below its parent: for a parent from 0 to 900 the top is 600,
    // but a height of 400 would end at 1000, so the top becomes 500.
    if (top + height > parentRect.bottom) top = parentRect.bottom - height;
    ::SetWindowPos(d, nullptr, parentRect.right - width, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(d, SW_SHOW);
    if (refs_.positionWindow != nullptr) ::InvalidateRect(refs_.positionWindow, nullptr, FALSE);

    const ViewPoint target = refs_.target != nullptr ? *refs_.target : ViewPoint{};
    ShowLength(kAxisX, target.x);
    // With Y locked, the field shows the fixed value and is disabled below along with its spinner.
    ShowLength(kAxisY, refs_.yLocked ? refs_.fixedY : target.y);
    ShowLength(kAxisZ, refs_.machine->Facts().head.z);
    ShowCurrentXY();
    ShowCurrentZ();
    if (refs_.yLocked) {
        ::EnableWindow(Item(IDC_GOTO_Y), FALSE);
        if (spinners_[kAxisY].Window() != nullptr) ::EnableWindow(spinners_[kAxisY].Window(), FALSE);
    }
    // A move still under way (Focus View's click) keeps the buttons off.
    if (refs_.moving != nullptr && *refs_.moving != 0) StartWatch();
    return 1;
}

void GotoDialog::EnableButtons(bool enable) {
    for (OwnerDrawButton* b : {&moveXY_, &moveZ_, &close_}) {
        // A disabled window gets no mouse messages, so a button under the pointer would never
        // learn that the pointer left and would keep its hover look.
        if (!enable) b->ClearHover();
        ::EnableWindow(b->GetHandle(), enable ? TRUE : FALSE);
    }
}

// Takes the present head position as the reference that OnTimer compares with a second later.
// Setting a timer with the same id again replaces the running one, so a repeated call only
// restarts the wait.
void GotoDialog::StartWatch() {
    EnableButtons(false);
    watch_.Start(refs_.machine->Facts().head);
    ::SetTimer(GetHandle(), kTimerGotoWatch, kGotoWatchMs, nullptr);
}

void GotoDialog::MoveXY() {
    // Without the shared flag a move could not be tracked, and while it is set another one is
    // under way; both cases refuse the request.
    if (refs_.moving == nullptr || *refs_.moving != 0) return;
    EnableButtons(false);
    const ViewPoint start = refs_.target != nullptr ? *refs_.target : ViewPoint{};
    const int32_t x = ParseLength(kAxisX, start.x);
    int32_t y = ParseLength(kAxisY, start.y);
    // Writes the parsed values back, so the fields show what was understood from the text.
    ShowLength(kAxisX, x);
    ShowLength(kAxisY, y);
    // Overrides whatever the disabled field was read as, so the request carries the exact fixed
    // value and not one that went through text and units.
    if (refs_.yLocked) y = refs_.fixedY;
    // Stored before the request goes out. The flag that follows blocks a second move, and later
    // edits start from this target.
    if (refs_.target != nullptr) *refs_.target = {x, y};
    *refs_.moving = 1;
    refs_.machine->SendToPanel(kMsgGotoXY, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
    ::Sleep(kGotoRequestSettleMs);
    StartWatch();
    if (refs_.positionWindow != nullptr) ::InvalidateRect(refs_.positionWindow, nullptr, FALSE);
}

// Follows the same steps as MoveXY but leaves the shared target alone, since the height is kept in
// shownZ_.
void GotoDialog::MoveZ() {
    if (refs_.moving == nullptr || *refs_.moving != 0) return;
    EnableButtons(false);
    const int32_t z = ParseLength(kAxisZ, shownZ_);
    ShowLength(kAxisZ, z);
    *refs_.moving = 1;
    // The message carries the signed height in its lParam.
    refs_.machine->SendToPanel(kMsgGotoZ, 0, static_cast<LPARAM>(z));
    ::Sleep(kGotoRequestSettleMs);
    StartWatch();
    if (refs_.positionWindow != nullptr) ::InvalidateRect(refs_.positionWindow, nullptr, FALSE);
}

INT_PTR GotoDialog::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != kTimerGotoWatch) return 0;
    const ViewMachineFacts facts = refs_.machine->Facts();
    // The watch weighs the new head position and the machine state. While it reports motion, the
    // flag stays 1 and the timer keeps running; once it reports rest, the flag drops and the
    // buttons return.
    const bool moving = watch_.StillMoving(facts.head, facts.machineState);
    if (refs_.moving != nullptr) *refs_.moving = moving ? 1 : 0;
    if (!moving) {
        EnableButtons(true);
        ::KillTimer(GetHandle(), kTimerGotoWatch);
    }
    return 1;
}

INT_PTR GotoDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_GOTO_MOVE_XY: MoveXY(); return 1;
    case IDC_GOTO_MOVE_Z: MoveZ(); return 1;
    case IDC_GOTO_CLOSE: ::PostMessageW(GetHandle(), WM_CLOSE, IDC_GOTO_CLOSE, 0); return 1;
    case IDC_GOTO_X:
    case IDC_GOTO_Y:
    case IDC_GOTO_Z: {
        // Text is tidied when the edit loses the focus, not while typing. Other notifications,
        // among them the change that ShowLength itself causes, leave here, so rewriting the text
        // does not loop.
        if (code != kGotoEditLostFocus) return 0;
        const Axis axis = id == IDC_GOTO_X ? kAxisX : id == IDC_GOTO_Y ? kAxisY : kAxisZ;
        const ViewPoint start = refs_.target != nullptr ? *refs_.target : ViewPoint{};
        const int32_t from = axis == kAxisX ? start.x : axis == kAxisY ? start.y : shownZ_;
        ShowLength(axis, ParseLength(axis, from));
        return 1;
    }
    default: return 0;
    }
}

// The lParam holds the spinner's window, whose id gives the axis. The text is parsed first, so a
// value just typed is stepped from and not lost. Spinning changes the field alone; the head moves
// only on a button press.
INT_PTR GotoDialog::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    for (int axis = 0; axis < kAxes; ++axis) {
        if (id != kGotoSpinIds[axis]) continue;
        const Axis a = static_cast<Axis>(axis);
        const ViewPoint start = refs_.target != nullptr ? *refs_.target : ViewPoint{};
        const int32_t from = a == kAxisX ? start.x : a == kAxisY ? start.y : shownZ_;
        const int32_t parsed = ParseLength(a, from);
        ShowLength(a, StepLength(parsed, LOWORD(wParam), IsMetric(), Range(a)));
        return 1;
    }
    return 0;
}

INT_PTR GotoDialog::OnClose(WPARAM) {
    ::KillTimer(GetHandle(), kTimerGotoWatch);
    // The shared moving flag is left as it is: if a move is still running when the dialog is
    // created again, OnInitDialog finds it set and resumes the watch.
    closed_ = true;
    return 1;  // Focus View destroys the window
}

INT_PTR GotoDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR GotoDialog::OnCtlColorEdit(HDC dc, HWND) {
    ::SetTextColor(dc, kGotoBlue);
    ::SetBkColor(dc, kGotoWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

INT_PTR GotoDialog::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    // The current positions are readouts, set apart from the labels by green on black.
    if (id == IDC_GOTO_CURRENT_XY || id == IDC_GOTO_CURRENT_Z) {
        ::SetTextColor(dc, kGotoGreen);
        ::SetBkColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<INT_PTR>(::GetStockObject(BLACK_BRUSH));
    }
    if (id == IDC_GOTO_X || id == IDC_GOTO_Y || id == IDC_GOTO_Z) {  // disabled edits ask here
        ::SetTextColor(dc, kGotoBlue);
        ::SetBkColor(dc, kGotoWhite);
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    ::SetTextColor(dc, kGotoWhite);
    ::SetBkColor(dc, kDarkDialogColour);
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

INT_PTR GotoDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_GOTO_MOVE_XY: moveXY_.DrawItem(item, false); return 1;
    case IDC_GOTO_MOVE_Z: moveZ_.DrawItem(item, false); return 1;
    case IDC_GOTO_CLOSE: close_.DrawItem(item, false); return 1;
    case IDC_GOTO_X_SPIN: spinners_[kAxisX].DrawItem(item); return 1;
    case IDC_GOTO_Y_SPIN: spinners_[kAxisY].DrawItem(item); return 1;
    case IDC_GOTO_Z_SPIN: spinners_[kAxisZ].DrawItem(item); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv
