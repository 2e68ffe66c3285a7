#pragma once
// SLIDER.DLL: the slider control of the house dialogs, window class
// "KLV_SLIDER". A slider is a track between two arrow buttons with a thumb,
// or, after SliderSpinner, a spinner: two arrow buttons and no thumb.
//
// Its parts are painted by the slider's parent: the slider sends WM_DRAWITEM
// with wParam = the slider's control id and a DRAWITEMSTRUCT whose CtlID (and
// itemID) names the part: 0 the body (the slider window), 1 the low-end arrow
// button, 2 the high-end arrow button, 3 the thumb; hwndItem is that part's
// window, itemAction ODA_DRAWENTIRE, itemState ODS_SELECTED while the part is
// pressed, ODS_DISABLED while the slider is disabled, ODS_HOTLIGHT while the
// cursor is over the part. A parent that answers 0 gets the library's own
// plain look.
//
// The slider tells its parent of every move with WM_HSCROLL (horizontal) or
// WM_VSCROLL (vertical, and every spinner): the low word of wParam is the
// scroll code (0 line up/left: the low arrow; 1 line down/right: the high
// arrow; 2 page up and 3 page down: a press on the track before or after the
// thumb; 4 thumb position: the thumb was let go; 5 thumb track: the thumb is
// being dragged), the high word the position after the move, lParam the
// slider window. Arrows and track presses repeat while held. The low arrow
// is left or at the top: vertical sliders count positions from the top, so a
// page shows the upper end minus the position.
//
// A slider is horizontal when its window is wider than high at creation,
// vertical otherwise. The range starts as 0 to 100 and the position at 0;
// positions are kept within the range. Every function takes the slider window
// first, must be called on the thread that owns it, and answers 0 (or none)
// for a window that is not a slider.
#include <windows.h>

#ifdef KLV_SLIDER_BUILD
#define KLV_SLIDER_API extern "C" __declspec(dllexport)
#else
#define KLV_SLIDER_API extern "C" __declspec(dllimport)
#endif

#define KLV_SLIDER_CLASS L"KLV_SLIDER"

KLV_SLIDER_API BOOL WINAPI SliderSetRange(HWND slider, int low, int high);
KLV_SLIDER_API BOOL WINAPI SliderSetPos(HWND slider, int position);
KLV_SLIDER_API int WINAPI SliderGetPos(HWND slider);
KLV_SLIDER_API int WINAPI SliderGetLoPos(HWND slider);
KLV_SLIDER_API int WINAPI SliderGetHiPos(HWND slider);
KLV_SLIDER_API BOOL WINAPI SliderIsHorizontal(HWND slider);
KLV_SLIDER_API BOOL WINAPI SliderSpinner(HWND slider);
KLV_SLIDER_API HWND WINAPI SliderGetLoButton(HWND slider);
KLV_SLIDER_API HWND WINAPI SliderGetHiButton(HWND slider);
KLV_SLIDER_API HWND WINAPI SliderGetThumbButton(HWND slider);
