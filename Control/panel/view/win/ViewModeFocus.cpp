/*
 * Turns a click in the job preview into a head move, opens the go-to dialog for typed positions,
 * and draws crosshairs and a target mark over the preview. A click, or a move started in the
 * dialog, is tracked through busy_: while it is nonzero, further clicks are dropped, and a page
 * timer feeds the watch until the head is at rest. Anchor must run before Activate, which needs
 * the page and button handles. Activate loads the stored target and hooks the preview's mouse;
 * Deactivate undoes this after waiting for a running move. Both that wait and the dialog pump
 * messages in nested loops, so this object can be destroyed inside its own methods.
 */
#include "Control/panel/view/win/ViewModeFocus.h"

#include <new>
#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/motion/MotionParameters.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/win/GotoIds.h"
#include "Control/panel/view/win/ModalPump.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/Registry.h"

namespace klv {
namespace {

constexpr uint32_t kStrGoDots = 2226;  // "Go..."
// Same value as the timer id in ViewModeNormal. OnTimer below overrides the base handler without
// calling it, so ticks with this id reach only the focus watch while this mode handles them.
constexpr UINT_PTR kTimerFocusWatch = 9;
constexpr UINT kFocusWatchMs = 1000;        // the head stood still this long: the move ended
constexpr UINT kFocusLeaveWatchMs = 100;    // while leaving, look more often
constexpr DWORD kFocusLeaveLimitMs = 9999;  // leaving waits no longer for a move
constexpr DWORD kFocusRequestSettleMs = 10;
constexpr int kSmallScreenHeight = 768;  // pixels: the Go button takes the settings button's place
constexpr int kFocusAnchorRight = 3;
constexpr int kFocusAnchorBottom = 1;
constexpr COLORREF kFocusBlue = RGB(0, 0, 0xFF);  // COLORREF 0xFF0000
constexpr int kCrossHalf = 6;                     // pixels of each diagonal either side
constexpr int kMarkRadius = 12;
constexpr int kMarkPen = 3;
constexpr wchar_t kFocusValue[] = L"FocusXY";
constexpr DWORD kFocusValueBytes = 8;  // X then Y, 32 bits each
constexpr int kFocusTextChars = 64;

// The buffer starts zeroed, so a load that writes nothing gives an empty string.
std::wstring FocusText(uint32_t id) {
    wchar_t text[kFocusTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kFocusTextChars);
    return text;
}

// A pen and a brush selected for as long as the object lives.
class Selected {
public:
    // Takes ownership of the object: it is deleted at the end of the scope, so a stock object or
    // one still used elsewhere must not be passed. The device context has to outlive this.
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(::SelectObject(dc, object)) {}
    // The old object goes back first, because GDI does not delete a pen or brush that is still
    // selected into a device context.
    ~Selected() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(object_);
    }
    // A copy would restore and delete the same handles a second time.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

}  // namespace

ViewModeFocus::ViewModeFocus(ViewModeHost& host, const int32_t* machineState)
    : ViewModeNormal(machineState, 1)
    , host_(host) {}

ViewModeFocus::~ViewModeFocus() {
    // A wait of this mode lower on the stack must not touch it again.
    if (gone_ != nullptr) *gone_ = true;
    // The dialog holds pointers to busy_ and target_, so its window has to go before the members
    // do.
    CloseGotoDialog();
}

// True means done or timed out, so a caller that cares must look at its condition again. After
// false the caller must return at once without touching a member.
template <typename Done>
bool ViewModeFocus::Wait(Done done, DWORD limitMs, HWND dialog) {
    // The flag lives on this stack frame, so it can still be read after the object is destroyed.
    // Waits nest: gone_ names the innermost flag, and each wait that finds itself gone passes the
    // news to the one outside it.
    bool gone = false;
    bool* const outer = gone_;
    gone_ = &gone;
    // gone is tested first, because done() reads members that no longer exist once it is set.
    PumpMessagesUntil([&] { return gone || done(); }, limitMs, dialog);
    if (gone) {
        // The page and this mode went while the messages ran.
        if (outer != nullptr) *outer = true;
        return false;
    }
    gone_ = outer;
    return true;
}

void ViewModeFocus::Anchor(HWND page, const RECT& sheetRect) {
    ViewModeNormal::Anchor(page, sheetRect);
    page_ = page;
    go_.Attach(page, IDC_VIEW_MODE_BUTTON);
    go_.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    go_.SizeToBitmap();
    goAnchor_.SetWindow(go_.GetHandle());
    goAnchor_.Set(sheetRect, kFocusAnchorRight, kFocusAnchorBottom);
}

// On a small screen the button stands in the settings button's place, and repositioning it by its
// own anchor would pull it away from there.
void ViewModeFocus::Layout(HWND sheet, const RECT& rect) {
    ViewModeNormal::Layout(sheet, rect);
    // The button shares the page's place with "To Pointer": its anchor moves
    // it only while this mode has it.
    if (go_.GetHandle() != nullptr && ::IsWindowVisible(go_.GetHandle()) && !movedToSettings_)
        goAnchor_.Reposition(sheet, rect);
}

// The limit itself counts as small: 768 gives true, 800 gives false.
bool ViewModeFocus::SmallScreen() const {
    int height = screenHeight_;
    if (height == 0) {
        RECT desktop = {};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        height = desktop.bottom - desktop.top;
    }
    return height <= kSmallScreenHeight;
}

std::u16string ViewModeFocus::RegistryKey() const {
    return motion_parameters_key(host_.Machine().Facts().modelCode);
}

// A value that is missing, not binary or not exactly 8 bytes long leaves target_ as it was.
void ViewModeFocus::ReadTarget() {
    int32_t xy[2] = {};
    DWORD type = 0, bytes = 0;
    const std::u16string key = RegistryKey();
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(key.c_str()), kFocusValue, xy,
                          sizeof xy, &type, &bytes) &&
        type == REG_BINARY && bytes == kFocusValueBytes)
        target_ = {xy[0], xy[1]};
}

void ViewModeFocus::WriteTarget() const {
    const int32_t xy[2] = {target_.x, target_.y};
    const std::u16string key = RegistryKey();
    WriteRegistryValue(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(key.c_str()), kFocusValue, xy,
                       kFocusValueBytes, REG_BINARY);
}

void ViewModeFocus::Activate() {
    const HWND go = go_.GetHandle();
    const HWND settings = host_.SettingsButton();
    // goHome_ must be measured before the button moves, or Deactivate would return it to the
    // settings button's place. It is kept in page coordinates, since SetWindowPos places a child
    // relative to its parent.
    if (go != nullptr) {
        // The page's place of the button, to return to.
        ::GetWindowRect(go, &goHome_);
        ::MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&goHome_), 2);
        movedToSettings_ = false;
        if (SmallScreen() && settings != nullptr) {
            RECT place = {};
            ::GetWindowRect(settings, &place);
            ::MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&place), 2);
            ::SetWindowPos(go, nullptr, place.left, place.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::ShowWindow(settings, SW_HIDE);
            movedToSettings_ = true;
        }
        const std::wstring caption = FocusText(kStrGoDots);
        go_.SetCaptionText(caption.c_str());
        ::SetWindowTextW(go, caption.c_str());
        // The button is Relocate View's "To Pointer" too: its tip is not Go's.
        if (go_.GetUserData() != 0) go_.SetToolTip(L"");
        ::ShowWindow(go, SW_SHOW);
        ::EnableWindow(go, TRUE);
        ::InvalidateRect(go, nullptr, FALSE);
    }
    // The hook carries a bare pointer to this mode, so it has to be removed before the mode goes;
    // Deactivate does that, and so does the destructor of mouse_.
    mouse_.Install(host_.Preview().Window(), &ViewModeFocus::OnPreviewMessage, this);
    ReadTarget();
    busy_ = 0;
    ViewModeNormal::Activate();
}

// Waits up to about ten seconds for a move under way, then stores the target and gives back the
// button, the settings button and the mouse. While disconnected it neither waits nor stores.
void ViewModeFocus::Deactivate() {
    const ViewMachineFacts facts = host_.Machine().Facts();
    if (facts.connected) {
        if (busy_ != 0 && page_ != nullptr && ::IsWindow(page_)) {
            // The move is to end where it was sent.
            watch_.StartAt({target_.x, target_.y, facts.head.z, facts.head.r});
            ::SetTimer(page_, kTimerFocusWatch, kFocusLeaveWatchMs, nullptr);
            // The pump lets OnTimer run, and that is what clears busy_. If the limit passes first,
            // leaving goes on regardless and busy_ is cleared further down.
            if (!Wait([this] { return busy_ == 0; }, kFocusLeaveLimitMs)) return;
            ::KillTimer(page_, kTimerFocusWatch);
        }
        WriteTarget();
    }
    // If OpenGotoDialog is still waiting lower on the stack, this clears dialogWindow_ and so ends
    // that wait.
    CloseGotoDialog();
    const HWND go = go_.GetHandle();
    if (go != nullptr) {
        if (movedToSettings_) {
            ::SetWindowPos(go, nullptr, goHome_.left, goHome_.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            movedToSettings_ = false;
        }
        ::ShowWindow(go, SW_HIDE);
        ::EnableWindow(go, FALSE);
    }
    if (host_.SettingsButton() != nullptr) ::ShowWindow(host_.SettingsButton(), SW_SHOW);
    mouse_.Remove();
    const HWND preview = host_.Preview().Window();
    // The repaint removes the overlay, and the cursor message makes the preview choose its cursor
    // again without waiting for the mouse to move.
    if (preview != nullptr) {
        ::InvalidateRect(preview, nullptr, FALSE);
        ::SendMessageW(preview, WM_SETCURSOR, reinterpret_cast<WPARAM>(preview),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    busy_ = 0;
    ViewModeNormal::Deactivate();
}

void ViewModeFocus::Update(const ViewHeadPosition& head, bool connected) {
    connected_ = connected;
    // Both are tested because the dialog object outlives its window: after closing, dialog_ is
    // still set while dialogWindow_ is null.
    if (dialogWindow_ != nullptr && dialog_ != nullptr) {
        dialog_->ShowCurrentXY();
        dialog_->ShowCurrentZ();
    }
    ViewModeNormal::Update(head, connected);
}

bool ViewModeFocus::OnPreviewMessage(void* mode, HWND window, UINT message, WPARAM, LPARAM lParam,
                                     LRESULT& result) {
    auto* self = static_cast<ViewModeFocus*>(mode);
    switch (message) {
    // The crosshairs follow the cursor, so each move repaints the preview. False lets the preview
    // handle the move as well.
    case WM_MOUSEMOVE: ::InvalidateRect(window, nullptr, FALSE); return false;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: result = 0; return true;  // no zoom while focusing
    case WM_LBUTTONDOWN:
    // Windows reports the second press of a fast pair as a double click, so both count as a press;
    // Click drops the second while the first move runs.
    case WM_LBUTTONDBLCLK:
        // The casts keep the sign: a packed 0xFFFF becomes -1, not 65535.
        self->Click({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        result = 0;
        return true;
    case WM_LBUTTONUP: result = 0; return true;
    default: return false;
    }
}

// Sends the head to the clicked point, provided that no move runs, the engraver is connected, a
// job is shown and the point maps to a target. With tableKind 1 the rotary axis position is passed
// along for Y.
void ViewModeFocus::Click(POINT cursor) {
    const ViewMachineFacts facts = host_.Machine().Facts();
    if (busy_ != 0 || !facts.connected) return;
    JobQueue* queue = host_.Queue();
    PlotView plot;
    if (queue == nullptr || queue->IsEmpty() || !host_.Preview().Plot(plot)) return;
    ViewPoint target;
    if (!FocusTargetAt(plot, {cursor.x, cursor.y}, facts.tableKind == 1, facts.rotaryAxisY, target)) return;
    if (go_.GetHandle() != nullptr) {
        go_.ClearHover();
        ::EnableWindow(go_.GetHandle(), FALSE);
    }
    busy_ = 1;
    host_.Machine().SendToPanel(kMsgGotoXY, static_cast<WPARAM>(target.x), static_cast<LPARAM>(target.y));
    ::Sleep(kFocusRequestSettleMs);
    target_ = target;
    // facts was read before the request went out, so the watch starts from the position the head
    // had before the move.
    watch_.Start(facts.head);
    ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
    ::SetTimer(page_, kTimerFocusWatch, kFocusWatchMs, nullptr);
}

// Ends the move once the watch sees no more motion. With the dialog open, Go stays disabled here,
// and OpenGotoDialog sets its state after the dialog closes.
INT_PTR ViewModeFocus::OnTimer(UINT_PTR id) {
    if (id != kTimerFocusWatch) return 0;
    const ViewMachineFacts facts = host_.Machine().Facts();
    if (!watch_.StillMoving(facts.head, facts.machineState)) {
        busy_ = 0;
        if (go_.GetHandle() != nullptr && dialogWindow_ == nullptr) ::EnableWindow(go_.GetHandle(), TRUE);
        ::KillTimer(page_, kTimerFocusWatch);
    }
    return 1;
}

INT_PTR ViewModeFocus::OnCommand(WPARAM command, HWND) {
    if (LOWORD(command) != IDC_VIEW_MODE_BUTTON || HIWORD(command) != BN_CLICKED) return 0;
    // A click while the dialog is open is taken but opens no second one.
    if (dialogWindow_ == nullptr) OpenGotoDialog();
    return 1;
}

// Behaves like a modal call: it returns only after the dialog is closed, the mode is left or the
// mode is destroyed, while messages keep running in between.
void ViewModeFocus::OpenGotoDialog() {
    const ViewMachineFacts facts = host_.Machine().Facts();
    const bool rotary = facts.tableKind == 1;
    // With a rotary table Y is fixed to the axis, so a Y left from an earlier target is replaced
    // before the dialog sees it.
    if (rotary) target_.y = facts.rotaryAxisY;
    GotoRefs refs;
    refs.machine = &host_.Machine();
    // The dialog works on these members directly, so a move it starts blocks clicks in the preview
    // too.
    refs.moving = &busy_;
    refs.target = &target_;
    refs.positionWindow = host_.Preview().Window();
    refs.yLocked = rotary;
    refs.fixedY = facts.rotaryAxisY;
    // This also frees the previous dialog object, which CloseGotoDialog leaves alive.
    dialog_.reset(new (std::nothrow) GotoDialog(refs));
    if (dialog_ == nullptr) return;
    dialogWindow_ = dialog_->Create(page_);
    if (dialogWindow_ == nullptr) {
        dialog_.reset();
        return;
    }
    // The handle is copied so that the wait also ends when dialogWindow_ is cleared or already
    // names a newer dialog.
    const HWND dialog = dialogWindow_;
    // Until the operator closes it, or the mode is left (which closes it).
    if (!Wait([this, dialog] { return dialogWindow_ != dialog || dialog_ == nullptr || dialog_->Closed(); },
              INFINITE - 1, dialog))
        return;
    // When leaving the mode has already closed the dialog, the handles differ and nothing is
    // closed twice.
    if (dialogWindow_ == dialog) CloseGotoDialog();
    if (busy_ != 0 && page_ != nullptr && ::IsWindow(page_)) {
        // A move the dialog sent is still under way: this mode watches it
        // now, and Go comes back when it ends.
        watch_.Start(host_.Machine().Facts().head);
        ::SetTimer(page_, kTimerFocusWatch, kFocusWatchMs, nullptr);
    }
    if (go_.GetHandle() != nullptr) ::EnableWindow(go_.GetHandle(), busy_ == 0 ? TRUE : FALSE);
}

void ViewModeFocus::CloseGotoDialog() {
    const HWND dialog = dialogWindow_;
    if (dialog == nullptr) return;
    // Cleared before any message is sent, so a nested call made while the dialog closes returns at
    // once.
    dialogWindow_ = nullptr;
    if (::IsWindow(dialog)) {
        if (dialog_ != nullptr && !dialog_->Closed()) ::SendMessageW(dialog, WM_CLOSE, IDC_GOTO_CLOSE, 0);
        ::DestroyWindow(dialog);
    }
    // The object stays until the next dialog: a pump that waited for it may
    // still look at it on its way out.
}

// The preview is composed in a bitmap and copied in one step, since it is repainted on every mouse
// move and drawing page and overlay straight to the screen would flicker.
INT_PTR ViewModeFocus::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_VIEW_MODE_BUTTON) {
        go_.DrawItem(item, false);
        return 1;
    }
    if (controlId != IDC_VIEW_PREVIEW || item == nullptr) return 0;
    const RECT r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    // Made compatible with the item's context, not the memory one: a new memory context holds a
    // monochrome bitmap and would give a monochrome copy.
    const HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(item->hDC, width, height) : nullptr;
    if (bitmap == nullptr) {
        // No memory for the off-screen copy: the page without the overlay.
        if (memory != nullptr) ::DeleteDC(memory);
        host_.Preview().Paint(item);
        return 1;
    }
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    DRAWITEMSTRUCT offscreen = *item;
    offscreen.hDC = memory;
    // The bitmap starts at its own origin: an item from (10,20) to (410,320) is painted into (0,0)
    // to (400,300) and copied back to (10,20).
    offscreen.rcItem = {0, 0, width, height};
    // Paint comes first, because the overlay lies on top and uses the plot placement of the latest
    // paint.
    host_.Preview().Paint(&offscreen);
    DrawOverlay(memory);
    ::BitBlt(item->hDC, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return 1;
}

void ViewModeFocus::DrawOverlay(HDC dc) {
    JobQueue* queue = host_.Queue();
    PlotView plot;
    if (queue == nullptr || queue->IsEmpty() || !host_.Preview().Plot(plot)) return;
    const ViewMachineFacts facts = host_.Machine().Facts();
    const bool rotary = facts.tableKind == 1;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(host_.Preview().Window(), &cursor);
    ViewPoint target;
    // The same mapping as in Click, so the text at the cursor names the point a click would
    // request. Where there is no target, the crosshairs and text are left out but the mark is
    // still drawn.
    if (FocusTargetAt(plot, {cursor.x, cursor.y}, rotary, facts.rotaryAxisY, target)) {
        // With a rotary table the line stays at mid-height whatever the cursor does: a top of 40
        // and a height of 200 give 140.
        const int lineY = rotary ? plot.plot.top + plot.plot.Height() / 2 : cursor.y;
        {
            Selected pen(dc, ::CreatePen(PS_DASH, 1, kFocusBlue));
            ::SetBkMode(dc, TRANSPARENT);
            ::MoveToEx(dc, plot.plot.left, lineY, nullptr);
            ::LineTo(dc, plot.plot.right, lineY);
            ::MoveToEx(dc, cursor.x, plot.plot.top, nullptr);
            ::LineTo(dc, cursor.x, plot.plot.bottom);
        }
        const std::u16string text = FocusTargetText(target, IsMetric());
        const UINT align = ::SetTextAlign(dc, TA_BOTTOM | TA_LEFT);
        ::SetTextColor(dc, kFocusBlue);
        ::TextOutW(dc, cursor.x, cursor.y, reinterpret_cast<const wchar_t*>(text.c_str()),
                   static_cast<int>(text.size()));
        ::SetTextAlign(dc, align);
    }
    const ViewPoint mark = FocusMarkAt(plot, target_, rotary);
    Selected pen(dc, ::CreatePen(PS_SOLID, kMarkPen, kFocusBlue));
    ::MoveToEx(dc, mark.x - kCrossHalf, mark.y - kCrossHalf, nullptr);
    ::LineTo(dc, mark.x + kCrossHalf, mark.y + kCrossHalf);
    ::MoveToEx(dc, mark.x - kCrossHalf, mark.y + kCrossHalf, nullptr);
    ::LineTo(dc, mark.x + kCrossHalf, mark.y - kCrossHalf);
    // The hollow brush keeps the page visible inside the circle. It is a stock object, so it is
    // put back by hand and not given to Selected, which would delete it.
    const HGDIOBJ brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc, mark.x - kMarkRadius, mark.y - kMarkRadius, mark.x + kMarkRadius, mark.y + kMarkRadius);
    ::SelectObject(dc, brush);
}

}  // namespace klv
