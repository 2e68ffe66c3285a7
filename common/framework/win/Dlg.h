#pragma once
// Dlg: the base of every dialog and property page. The object is bound to
// its dialog window on WM_INITDIALOG and from then on every message of the
// window goes to one of twenty virtual operations (slots). Callers show
// dialogs with the ordinary calls: DialogBoxParamW / CreateDialogParamW with
// DialogProcedure and the object as creation parameter; property pages put
// PageDialogProcedure and the object into their PROPSHEETPAGEW (its lParam).
// The object must outlive its window; nothing unbinds it.
//
// Contract on the slots' arguments: slots receive the message's own wParam
// and lParam as the table below shows, not cracked values, except where the
// table names typed ones. A derived class reads what it needs:
//   OnCommand        control id LOWORD(wParam), notification HIWORD(wParam),
//                    control window (HWND)lParam
//   OnNotify         control id wParam, notification header (NMHDR*)lParam
//   OnHScroll/VScroll scroll code LOWORD(wParam), position HIWORD(wParam),
//                    sending control (HWND)lParam
//   OnTimer          timer id wParam
// OnMove receives the window position sign-extended from the words of
// lParam, so a dialog left of or above the primary screen gets negative
// coordinates.
//
// Slots, in this order (derived classes may append more after OnMessage; the
// framework never calls those):
//   ~Dlg, OnActivate, OnCommand, OnClose, OnCtlColorDlg, OnCtlColorBtn,
//   OnCtlColorEdit, OnCtlColorListBox, OnCtlColorStatic, OnDrawItem,
//   OnHScroll, OnInitDialog, OnMeasureItem, OnMove, OnNcPaint, OnNotify,
//   OnPaint, OnTimer, OnVScroll, OnMessage.
// A slot's result is the dialog procedure's result: nonzero means handled;
// a colour slot returns the brush that paints the background; 1 from
// OnInitDialog lets the dialog manager focus the first control.
#include <windows.h>

#include "common/framework/win/Wnd.h"

namespace klv {

class Dlg : public Wnd {
public:
    Dlg() = default;
    virtual ~Dlg() = default;
    Dlg(const Dlg&) = delete;
    Dlg& operator=(const Dlg&) = delete;

    virtual INT_PTR OnActivate(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnClose(WPARAM wParam) { return 0; }
    virtual INT_PTR OnCtlColorDlg(HDC dc, HWND window) { return 0; }
    virtual INT_PTR OnCtlColorBtn(HDC dc, HWND window) { return 0; }
    virtual INT_PTR OnCtlColorEdit(HDC dc, HWND window) { return 0; }
    virtual INT_PTR OnCtlColorListBox(HDC dc, HWND window) { return 0; }
    virtual INT_PTR OnCtlColorStatic(HDC dc, HWND window) { return 0; }
    virtual INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) { return 0; }
    virtual INT_PTR OnHScroll(WPARAM wParam, LPARAM lParam) { return 0; }
    // lParam: the object for DialogProcedure, the PROPSHEETPAGEW for pages.
    virtual INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) { return 1; }
    virtual INT_PTR OnMeasureItem(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnMove(int x, int y) { return 0; }
    virtual INT_PTR OnNcPaint() { return 0; }
    virtual INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnPaint() { return 0; }
    virtual INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

private:
    friend INT_PTR CALLBACK DialogProcedure(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK PageDialogProcedure(HWND, UINT, WPARAM, LPARAM);
    void Bind(HWND window);
};

// The dialog procedure to pass with the object as creation parameter. Before
// WM_INITDIALOG (and for a WM_INITDIALOG without an object) every message
// gets the default handling.
INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog procedure once bound; messages for a window whose user data is
// not an object bound to that very window get the default handling.
INT_PTR CALLBACK BoundDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog procedure of property pages: the object comes from the lParam
// of the PROPSHEETPAGEW that WM_INITDIALOG carries.
INT_PTR CALLBACK PageDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The message-to-slot map used by the three procedures.
INT_PTR DispatchToSlot(Dlg* object, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace klv
