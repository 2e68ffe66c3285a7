// The running control panel as a person sees it: zrvcontrol.exe in a desktop
// of its own with a task bar, its tray icon and its tray menu, saved as
// control-panel.png in the test's folder. The test program starts itself
// again inside that desktop (the desktop a Wine program runs on is chosen
// when it starts), and the control panel started from there shares it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Control/panel/AppMessages.h"
#include "common/base/win/UniqueHandle.h"
#include "harness/pictures/TaskBarDesktop.h"

namespace klv {
namespace {

constexpr wchar_t kInsideFlag[] = L"--inside-desktop";
constexpr wchar_t kDesktopSize[] = L"480x240";
constexpr DWORD kStartMs = 20000;  // the panel's window and icon appear within this
constexpr DWORD kSettleMs = 1500;  // the task bar draws the icon and the menu

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Inside the desktop: start the panel, open its tray menu, take the picture, close it.
int PictureInsideDesktop() {
    const std::wstring folder = Folder(ProgramPath());
    const std::wstring panel = folder + L"\\zrvcontrol.exe";
    std::wstring line = L"zrvcontrol.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(panel.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return 2;
    UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    HWND window = nullptr;
    for (DWORD waited = 0; waited < kStartMs && window == nullptr; waited += 50) {
        Sleep(50);
        window = FindWindowW(L"ZRVPANEL", nullptr);
    }
    if (window == nullptr) return 3;
    Sleep(kSettleMs);
    // The right click on the icon opens the tray menu at the cursor.
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);
    SetCursorPos(screen.right - 140, screen.bottom - 70);
    PostMessageW(window, kMsgTrayNotify, 0, WM_RBUTTONDOWN);
    Sleep(kSettleMs);
    const bool taken = test::SaveDesktopPicture(folder + L"\\control-panel.png");
    PostMessageW(window, WM_CANCELMODE, 0, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kStartMs) != WAIT_OBJECT_0) return 4;
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return taken && code == 0 ? 0 : 5;
}

TEST(PanelPicture, TheRunningPanelWithItsTrayIconAndMenu) {
    const std::wstring self = ProgramPath();
    const DWORD code = test::RunInsideTaskBarDesktop(kInsideFlag, kDesktopSize, 60000);
    EXPECT_EQ(code, 0u);
    EXPECT_NE(GetFileAttributesW((Folder(self) + L"\\control-panel.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace klv

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--inside-desktop") return klv::PictureInsideDesktop();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
