/*
 * Implements the wrapper's longer operations on one window handle, plus two free helpers for
 * clipping and message pumping. The text functions load a localised string into a temporary buffer
 * and pass it on to the window or its tooltip. SetToolTip creates the balloon on its first
 * successful call and keeps its handle in the window's user data, which is how later calls know to
 * update the text instead of creating another.
 */
#include "common/framework/win/Wnd.h"

#include <cwchar>
#include <memory>
#include <new>

#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/CommonControls.h"
#include "common/framework/win/FrameworkBuild.h"

namespace klv {

namespace {

// Tooltips wrap their text at this width.
constexpr int kToolTipWidth = 256;

#ifndef _WIN64
static_assert(sizeof(TOOLINFOW) == 48, "the full tool description of the 32-bit build");
#endif

}  // namespace

// The installer takes the id before the reference data, the reverse of this method's own order.
BOOL Wnd::Subclass(SUBCLASSPROC procedure, void* referenceData, UINT_PTR id) const {
    return InstallWindowSubclass(handle_, procedure, id, reinterpret_cast<DWORD_PTR>(referenceData));
}

// Needs the same procedure and id that Subclass was given; the two together identify the subclass.
BOOL Wnd::RemoveSubclass(SUBCLASSPROC procedure, UINT_PTR id) const {
    return UninstallWindowSubclass(handle_, procedure, id);
}

bool Wnd::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                 int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* createParam) {
    handle_ = ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu, instance,
                                createParam);
    return handle_ != nullptr;
}

int Wnd::ExcludeChildClip(HDC dc, HWND child) const {
    RECT rect;
    ::GetWindowRect(child, &rect);
    // GetWindowRect answers in screen coordinates, while clipping works in those of the device
    // context, so the rectangle is first mapped to this window's client area.
    MapRectFrom(nullptr, &rect);
    return ::ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

bool Wnd::IsCursorInside() const {
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return false;
    RECT rect;
    if (!::GetWindowRect(handle_, &rect)) return false;
    return cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom;
}

void Wnd::SetTextFromStringId(uint32_t id, int maxLength) const {
    SetTextFromStringIdPlus(id, nullptr, maxLength);
}

void Wnd::SetTextFromStringIdPlus(uint32_t id, const wchar_t* suffix, int maxLength) const {
    // Checked before the cast below, where a negative length would become a huge unsigned size.
    if (maxLength < 0) return;
    const size_t capacity = static_cast<size_t>(maxLength) + 1;
    std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[capacity]);
    if (!text) return;
    LoadFrameworkString(id, text.get(), static_cast<int>(capacity));
    if (suffix != nullptr) {
        // Cut, never overrun: the callers keep within maxLength.
        const size_t used = wcslen(text.get());
        // The count leaves out the terminator, which wcsncat adds itself. With maxLength 10 the
        // capacity is 11; after 7 loaded characters at most 3 of the suffix fit.
        wcsncat(text.get(), suffix, capacity - 1 - used);
    }
    SetText(text.get());
}

void Wnd::SetToolTip(const wchar_t* text) const {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = handle_;
    // The window handle and this id together name the tool, so an update must fill in the same
    // pair as the call that added it.
    tool.uId = static_cast<UINT_PTR>(GetLong(GWL_ID));
    GetClientRect(&tool.rect);
    tool.lpszText = const_cast<wchar_t*>(text);

    const HWND existing = reinterpret_cast<HWND>(GetUserData());
    if (existing != nullptr) {
        if (::IsWindow(existing))
            ::SendMessageW(existing, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (!EnsureTooltipClass()) return;
    // The window is passed as owner, so the system destroys the tooltip along with it and no
    // clean-up is needed here.
    const HWND tip = ::CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, GetInstance(), nullptr);
    if (tip == nullptr) return;
    ::SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The version 5.8 library refuses the longest description; it takes the
    // one without the reserved field.
    if (!::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kToolTipWidth);
    // Reached only once the tooltip exists: a failed creation leaves the slot at 0, and the next
    // call tries again.
    SetUserData(reinterpret_cast<LONG_PTR>(tip));
}

void Wnd::SetToolTipFromStringId(uint32_t id, int maxLength) const {
    // Here maxLength is the whole buffer, terminator included: 64 leaves room for 63 characters,
    // where SetTextFromStringId would allow 64.
    if (maxLength <= 0) return;
    std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[static_cast<size_t>(maxLength)]);
    if (!text) return;
    LoadFrameworkString(id, text.get(), maxLength);
    SetToolTip(text.get());
}

void SetClipRect(HDC dc, int left, int top, int right, int bottom) {
    // SelectClipRgn works with a copy of the region, so this one can be deleted on return.
    UniqueGdiObject region(::CreateRectRgn(left, top, right, bottom));
    if (!region) return;
    ::SelectClipRgn(dc, static_cast<HRGN>(region.Get()));
}

int PumpMessages(HWND dialog) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The loop that owns the thread ends on it; leave it for that loop.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return 0;
        }
        // A message the dialog takes has already been processed, keyboard navigation included;
        // dispatching it as well would handle it twice.
        if (dialog != nullptr && ::IsDialogMessageW(dialog, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace klv
