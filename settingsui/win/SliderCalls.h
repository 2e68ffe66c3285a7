#pragma once
// The slider library (SLIDER.dll, window class "KLV_SLIDER") as the settings
// library reaches it: loaded at run time, from the settings library's own
// folder first, so that the library loads (and its materials page works)
// wherever its caller runs, and a missing slider library only costs the
// Manual Control page.
#include <windows.h>

namespace klv::zrvgui {

struct SliderCalls {
    BOOL(WINAPI* setRange)(HWND, int, int) = nullptr;
    BOOL(WINAPI* setPos)(HWND, int) = nullptr;
    int(WINAPI* getPos)(HWND) = nullptr;
    int(WINAPI* getLoPos)(HWND) = nullptr;
    int(WINAPI* getHiPos)(HWND) = nullptr;
    HWND(WINAPI* loButton)(HWND) = nullptr;
    HWND(WINAPI* hiButton)(HWND) = nullptr;
    HWND(WINAPI* thumbButton)(HWND) = nullptr;
    bool loaded = false;
};

// Loads the library once (user-interface thread) and keeps it; `module` is
// the settings library's own module. The calls are all set when loaded.
const SliderCalls& Sliders(HINSTANCE module);

}  // namespace klv::zrvgui
