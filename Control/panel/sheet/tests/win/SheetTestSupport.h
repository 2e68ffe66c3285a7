#pragma once
// What the sheet's windowed tests share: the program's languages, the shared
// brushes, a hidden owner window and a pump with a bound.
#include <windows.h>

#include <functional>
#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv::test {

inline void InitSheetTestLanguages() {
    static bool done = false;
    if (done) return;
    InitLanguages(GetModuleHandleW(nullptr), nullptr);
    ProcessLocalisation().SetStandardLanguageBases();
    SetFrameworkBuild(ControlPanelBuild(GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
    done = true;
}

// A hidden top-level window of this program: the owner of sheets and screens.
class OwnerWindow {
public:
    OwnerWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND Get() const { return window_; }

private:
    HWND window_ = nullptr;
};

inline void PumpOnce() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps until `done` or `timeoutMs` have passed; whether `done` came true.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        PumpOnce();
        Sleep(5);
    }
    return true;
}

inline void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        PumpOnce();
        Sleep(5);
    }
}

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

}  // namespace klv::test
