#pragma once
// Wnd: the thin, non-owning wrapper around one window handle on which every
// window class of the framework rests. Copying a Wnd copies the handle;
// destroying it leaves the window alone. Every operation must be called on
// the thread that owns the window.
//
// A window given a tooltip by SetToolTip keeps the tooltip's handle in its
// GWLP_USERDATA slot and must not use that slot otherwise (dialogs use it for
// their Dlg object and never get a tooltip this way).
//
// Contract on the subclass call: Subclass (procedure, referenceData, id) takes
// the reference data before the id, and the reference data is a pointer, so
// a call written with the two swapped does not compile.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

// The system's A/W macros would rename these members; the framework calls
// the wide functions by their full names.
#undef SendMessage
#undef PostMessage

namespace klv {

class Wnd {
public:
    Wnd() = default;
    explicit Wnd(HWND handle) : handle_(handle) {}

    void Attach(HWND handle) { handle_ = handle; }
    HWND GetHandle() const { return handle_; }
    HWND AttachDlgItem(HWND dialog, int id) { return handle_ = ::GetDlgItem(dialog, id); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(handle_, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(handle_, message, wParam, lParam);
    }
    BOOL Show(int command) const { return ::ShowWindow(handle_, command); }
    BOOL Invalidate(const RECT* rect = nullptr, BOOL erase = TRUE) const {
        return ::InvalidateRect(handle_, rect, erase);
    }
    BOOL Enable(BOOL enable) const { return ::EnableWindow(handle_, enable); }
    BOOL IsEnabled() const { return ::IsWindowEnabled(handle_); }
    LONG GetLong(int index) const { return ::GetWindowLongW(handle_, index); }
    LONG SetLong(int index, LONG value) const { return ::SetWindowLongW(handle_, index, value); }
    // The module whose resources the window's code uses.
    HINSTANCE GetInstance() const {
        return reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    }
    LONG_PTR GetUserData() const { return ::GetWindowLongPtrW(handle_, GWLP_USERDATA); }
    LONG_PTR SetUserData(LONG_PTR value) const { return ::SetWindowLongPtrW(handle_, GWLP_USERDATA, value); }
    void SetFont(HFONT font) const { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    BOOL ScreenToClient(POINT* point) const { return ::ScreenToClient(handle_, point); }
    BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(handle_, rect); }
    BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(handle_, rect); }
    // A rectangle from another window's client coordinates (none: the
    // screen) into this window's.
    int MapRectFrom(HWND other, RECT* rect) const {
        return ::MapWindowPoints(other, handle_, reinterpret_cast<POINT*>(rect), 2);
    }
    BOOL MoveTo(int x, int y) const {
        return ::SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    BOOL SetSize(int width, int height) const {
        return ::SetWindowPos(handle_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    }
    BOOL MoveWindow(int x, int y, int width, int height) const {
        return ::MoveWindow(handle_, x, y, width, height, FALSE);
    }
    BOOL SetText(const wchar_t* text) const { return ::SetWindowTextW(handle_, text); }
    // At most capacity - 1 characters into the caller's buffer; returns it.
    wchar_t* GetText(wchar_t* buffer, int capacity) const {
        ::GetWindowTextW(handle_, buffer, capacity);
        return buffer;
    }
    void LimitText(int characters) const { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(characters)); }
    void ResetComboContent() const { SendMessage(CB_RESETCONTENT); }
    int GetComboSelection() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetComboSelection(int index) const {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    int AddComboString(const wchar_t* text) const {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    BOOL Subclass(SUBCLASSPROC procedure, void* referenceData, UINT_PTR id) const;
    BOOL RemoveSubclass(SUBCLASSPROC procedure, UINT_PTR id) const;

    // CreateWindowExW; the result becomes the handle (none on failure).
    bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* createParam);

    // Excludes the child's rectangle from the device context's clip region;
    // the new region's kind.
    int ExcludeChildClip(HDC dc, HWND child) const;

    // Whether the cursor lies in the window's screen rectangle, all four
    // edges counting as inside; false when the cursor cannot be read.
    bool IsCursorInside() const;

    // Texts from localised string ids (a missing text shows "????").
    void SetTextFromStringId(uint32_t id, int maxLength) const;
    // The loaded text followed by the suffix; together they are cut to
    // maxLength characters.
    void SetTextFromStringIdPlus(uint32_t id, const wchar_t* suffix, int maxLength) const;

    // A balloon tooltip (256 pixels wide at most) with the text, or a new
    // text for the one the window has.
    void SetToolTip(const wchar_t* text) const;
    void SetToolTipFromStringId(uint32_t id, int maxLength) const;

private:
    HWND handle_ = nullptr;
};

// Makes a rectangular region the device context's clip region; nothing when
// the region cannot be made.
void SetClipRect(HDC dc, int left, int top, int right, int bottom);

// Removes every message waiting in the calling thread's queue and dispatches
// each one that IsDialogMessageW (dialog) does not take; with no dialog every
// message is dispatched. WM_QUIT is left for the caller's own loop: it is
// posted again and the pump returns at once. Returns 0. Modal waits call it
// between short sleeps so that their dialog stays responsive.
int PumpMessages(HWND dialog);

}  // namespace klv
