/*
 * Lets a view mode see the preview window's messages before the window does, by subclassing it.
 * Install passes this object as the subclass data, so the object must stay at its address until
 * Remove or the window's destruction ends the subclass. Both must run on the window's own thread,
 * as window subclassing requires.
 */
#include <windows.h>

#include <commctrl.h>

#include "Control/panel/view/win/ViewModeHost.h"

namespace klv {
namespace {

constexpr UINT_PTR kPreviewMouseSubclass = 0x7602;

}  // namespace

bool PreviewMouse::Install(HWND preview, Handler handler, void* mode) {
    // One object serves one window, so an earlier subclass goes first, even if the new arguments
    // are then refused.
    Remove();
    if (preview == nullptr || handler == nullptr) return false;
    handler_ = handler;
    mode_ = mode;
    if (!::SetWindowSubclass(preview, &PreviewMouse::Procedure, kPreviewMouseSubclass,
                             reinterpret_cast<DWORD_PTR>(this)))
        return false;
    // Set after success, so Remove has nothing to undo when subclassing failed.
    window_ = preview;
    return true;
}

void PreviewMouse::Remove() {
    if (window_ == nullptr) return;
    if (::IsWindow(window_)) ::RemoveWindowSubclass(window_, &PreviewMouse::Procedure, kPreviewMouseSubclass);
    window_ = nullptr;
}

LRESULT CALLBACK PreviewMouse::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
    auto* self = reinterpret_cast<PreviewMouse*>(data);
    // The preview is a static control, which lets the mouse through to the
    // page unless it says the point is its own.
    if (message == WM_NCHITTEST) return HTCLIENT;
    LRESULT result = 0;
    // A handler that returns true ends the message here with its own result.
    if (self != nullptr && self->handler_ != nullptr &&
        self->handler_(self->mode_, window, message, wParam, lParam, result))
        return result;
    if (message == WM_NCDESTROY && self != nullptr) {
        ::RemoveWindowSubclass(window, &PreviewMouse::Procedure, kPreviewMouseSubclass);
        self->window_ = nullptr;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace klv
