#pragma once
// The control panel's icon in the task bar's notification area: icon id 1,
// callback message WM_APP+2, the program's icon 2 at 16 x 16 and its tip.
#include <windows.h>

namespace klv {

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // False when the shell does not take it.
    bool Add(HWND owner, HINSTANCE instance, const wchar_t* tip);
    void Remove();
    bool Shown() const { return owner_ != nullptr; }

private:
    HWND owner_ = nullptr;
    HICON icon_ = nullptr;
};

}  // namespace klv
