/*
 * Puts up a dark please-wait dialog with a header, a message and a countdown, and takes it down
 * again. Show creates the dialog, and OnInitDialog fills it during that call and starts a timer.
 * Each timer tick then measures the time since startTick_ and hands the remainder to SetCountdown,
 * which writes the text only when it has changed. The window runs on its owner's message pump, so
 * the countdown stands still while the owner pumps nothing. Close can be called repeatedly, and
 * the destructor calls it too.
 */
#include "Control/panel/sheet/win/AnnoyanceScreen.h"

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/sheet/Countdown.h"
#include "Control/panel/sheet/win/SheetIds.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr UINT_PTR kCountdownTimer = 9;
constexpr UINT kCountdownTickMs = 500;         // half a second: the whole seconds never lag by more
constexpr uint32_t kPleaseWaitTitleId = 2290;  // "Please Wait."
constexpr int kMessageChars = 1024;
constexpr int kMessageFontHeight = 32;
constexpr COLORREF kCountdownText = 0xFF0000;  // blue
constexpr COLORREF kPleaseWaitWhite = 0xFFFFFF;

}  // namespace

AnnoyanceScreen::AnnoyanceScreen(uint32_t durationMs, int templateId, uint32_t messageId, TickSource clock)
    : durationMs_(durationMs)
    , templateId_(templateId)
    , messageId_(messageId)
    , clock_(clock) {}

AnnoyanceScreen::~AnnoyanceScreen() {
    // The window goes before the font, because the message control still uses the font while it
    // exists.
    Close();
    if (font_ != nullptr) DeleteObject(font_);
}

DWORD AnnoyanceScreen::Now() const { return clock_ != nullptr ? clock_() : GetTickCount(); }

void AnnoyanceScreen::Show(HWND owner) {
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    // WM_INITDIALOG is handled inside this call, so the texts and the first countdown value are in
    // place before ShowWindow makes the window visible.
    const HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId_), owner, DialogProcedure,
                                           reinterpret_cast<LPARAM>(this));
    if (window != nullptr) ShowWindow(window, SW_SHOW);
}

void AnnoyanceScreen::Close() {
    const HWND window = GetHandle();
    if (window == nullptr) return;
    KillTimer(window, kCountdownTimer);
    // The window may already be gone, since Windows destroys an owned window together with its
    // owner. Detaching the handle afterwards makes a second Close return at once.
    if (IsWindow(window)) DestroyWindow(window);
    Attach(nullptr);
}

void AnnoyanceScreen::SetCountdown(uint32_t ms) {
    const std::u16string text = CountdownText(ms);
    const std::wstring wide(text.begin(), text.end());
    if (wide == countdown_ && countdownWindow_ != nullptr) return;
    countdown_ = wide;
    if (countdownWindow_ != nullptr) SetWindowTextW(countdownWindow_, countdown_.c_str());
}

INT_PTR AnnoyanceScreen::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, IDC_HEADER);
    // All four button states get the same three bitmaps, so the header looks the same under the
    // mouse or when pressed.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (header_.*set)(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header_.SetCaption(kPleaseWaitTitleId, nullptr);
    header_.SizeToBitmap();

    font_ =
        CreateFontW(kMessageFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    const HWND message = GetDlgItem(dialog, IDC_WAIT_MESSAGE);
    if (message != nullptr) {
        if (font_ != nullptr) SendMessageW(message, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        wchar_t text[kMessageChars] = {};
        LoadLocalizedString(messageId_, text, kMessageChars);
        SetWindowTextW(message, text);
    }
    countdownWindow_ = GetDlgItem(dialog, IDC_WAIT_COUNTDOWN);
    if (countdownWindow_ != nullptr)
        SendMessageW(countdownWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)),
                     FALSE);
    frame_.Attach(dialog, header_.GetHandle());

    startTick_ = Now();
    SetTimer(dialog, kCountdownTimer, kCountdownTickMs, nullptr);
    countdown_.assign(1, L'\1');  // differs from every text: the first one is always written
    SetCountdown(durationMs_);
    return 1;
}

INT_PTR AnnoyanceScreen::OnTimer(WPARAM id, LPARAM) {
    if (id != kCountdownTimer) return 0;
    uint32_t remaining = 0;
    // The unsigned difference stays right when the tick count wraps: a start at 0xFFFFFF00 and a
    // reading of 0x00000100 give 0x200, that is 512 ms elapsed.
    if (CountdownRunning(durationMs_, Now() - startTick_, remaining)) {
        SetCountdown(remaining);
    } else {
        KillTimer(GetHandle(), kCountdownTimer);  // the text stays
    }
    return 1;
}

INT_PTR AnnoyanceScreen::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

INT_PTR AnnoyanceScreen::OnCtlColorStatic(HDC dc, HWND window) {
    // The countdown field alone is blue on white; other static controls are white on the dialog's
    // dark colour. The returned brush fills the area around the text, so it has to match the
    // colour given to SetBkColor.
    if (window != nullptr && window == countdownWindow_) {
        SetTextColor(dc, kCountdownText);
        SetBkColor(dc, kPleaseWaitWhite);
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    SetTextColor(dc, kPleaseWaitWhite);
    SetBkColor(dc, kDarkDialogColour);
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

INT_PTR AnnoyanceScreen::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_HEADER) {
        header_.DrawItem(item, false);
        return 1;
    }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
