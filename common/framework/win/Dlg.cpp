/*
 * Binds a Dlg object to its window and turns the window's messages into calls of virtual slots. A
 * dialog starts with one of two entry procedures, which ignore everything until WM_INITDIALOG
 * brings the object. They bind it and dispatch that message, and from then on Windows calls
 * BoundDialogProcedure, which finds the object through the window's user data.
 */
#include "common/framework/win/Dlg.h"

#include <prsht.h>

namespace klv {

// The user data is stored before the procedure is exchanged, because BoundDialogProcedure relies
// on it from its first message on.
void Dlg::Bind(HWND window) {
    Attach(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&BoundDialogProcedure));
}

INT_PTR DispatchToSlot(Dlg* object, UINT message, WPARAM wParam, LPARAM lParam) {
    // Both casts matter only to the colour messages, which carry a device context and a control
    // window; the other cases ignore them.
    const HDC dc = reinterpret_cast<HDC>(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    switch (message) {
    case WM_MOVE:
        // The casts to short keep the sign: a low word of 0xFFF6 arrives as -10, not 65526.
        return object->OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case WM_ACTIVATE: return object->OnActivate(wParam, lParam);
    case WM_PAINT: return object->OnPaint();
    case WM_CLOSE: return object->OnClose(wParam);
    case WM_DRAWITEM:
        return object->OnDrawItem(static_cast<UINT>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM: return object->OnMeasureItem(wParam, lParam);
    case WM_NOTIFY: return object->OnNotify(wParam, lParam);
    case WM_NCPAINT: return object->OnNcPaint();
    case WM_INITDIALOG: return object->OnInitDialog(wParam, lParam);
    case WM_COMMAND: return object->OnCommand(wParam, lParam);
    case WM_TIMER: return object->OnTimer(wParam, lParam);
    case WM_HSCROLL: return object->OnHScroll(wParam, lParam);
    case WM_VSCROLL: return object->OnVScroll(wParam, lParam);
    case WM_CTLCOLOREDIT: return object->OnCtlColorEdit(dc, control);
    case WM_CTLCOLORLISTBOX: return object->OnCtlColorListBox(dc, control);
    case WM_CTLCOLORBTN: return object->OnCtlColorBtn(dc, control);
    case WM_CTLCOLORDLG: return object->OnCtlColorDlg(dc, control);
    case WM_CTLCOLORSTATIC: return object->OnCtlColorStatic(dc, control);
    default: return object->OnMessage(message, wParam, lParam);
    }
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG || lParam == 0) return 0;
    Dlg* object = reinterpret_cast<Dlg*>(lParam);
    object->Bind(window);
    // Binding only redirects later messages, so the current WM_INITDIALOG is passed on by hand.
    return DispatchToSlot(object, WM_INITDIALOG, wParam, lParam);
}

INT_PTR CALLBACK BoundDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dlg* object = reinterpret_cast<Dlg*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The handle test rejects user data left by an object that is attached to a different window.
    if (object == nullptr || object->GetHandle() != window) return 0;
    return DispatchToSlot(object, message, wParam, lParam);
}

INT_PTR CALLBACK PageDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG || lParam == 0) return 0;
    const PROPSHEETPAGEW* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    // A property sheet passes its page structure instead of the object, so the object is one step
    // further away. OnInitDialog still gets the structure itself.
    Dlg* object = reinterpret_cast<Dlg*>(page->lParam);
    if (object == nullptr) return 0;
    object->Bind(window);
    return DispatchToSlot(object, WM_INITDIALOG, wParam, lParam);
}

}  // namespace klv
