// modelsetup: asks which engraver models to install drivers for. The chosen
// models go to the registry ("InstallModels") and are the exit code; 0 after
// a cancel, -1 on a Windows older than XP, -2 when the dialog cannot be shown.
#include <windows.h>

#include <commctrl.h>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "modelsetup/InstallRules.h"
#include "modelsetup/win/InstallStrings.h"
#include "modelsetup/win/ModelSetupIds.h"
#include "modelsetup/win/NewHardwareWizards.h"
#include "modelsetup/win/PromptIdDialog.h"

namespace klv::install {
namespace {

constexpr wchar_t kOwnerClass[] = L"GetID";
constexpr int kOwnerWidth = 480;
constexpr int kOwnerHeight = 360;
// Buffer sizes of the "no model" box's text and caption, in characters.
constexpr int kNoModelTextChars = 256;
constexpr int kNoModelCaptionChars = 32;

HWND CreateHiddenOwner(HINSTANCE module) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszMenuName = L"MAIN_MENU";
    wc.lpszClassName = kOwnerClass;
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(WS_EX_APPWINDOW, kOwnerClass, kOwnerClass, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, kOwnerWidth, kOwnerHeight, nullptr, nullptr, module, nullptr);
    if (window != nullptr) ShowWindow(window, SW_HIDE);
    return window;
}

// The installer's window from the command line, when it names a window;
// any other number would leave the dialog without an owner it can show over.
HWND ChooseOwner(const wchar_t* commandLine, HWND hidden) {
    int32_t number = 0;
    if (!ParseOwnerNumber(reinterpret_cast<const char16_t*>(commandLine), number)) return hidden;
    const HWND named = reinterpret_cast<HWND>(static_cast<intptr_t>(number));
    return IsWindow(named) ? named : hidden;
}

bool RunsOnThisWindows() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return WindowsVersionAccepted(version.dwPlatformId == VER_PLATFORM_WIN32_NT, version.dwMajorVersion,
                                  version.dwMinorVersion);
}

int RunInstallHelper(HINSTANCE module, const wchar_t* commandLine) {
    InitCommonControls();
    SharedBrushes brushes;
    const InstallStrings strings(module, ReadLanguageIndex());
    SetFrameworkBuild(InstallHelperBuild(module, &strings));
    const HWND owner = ChooseOwner(commandLine, CreateHiddenOwner(module));
    CloseNewHardwareWizards();
    if (!RunsOnThisWindows()) {
        ShowMessageBox(owner, L"The KLV Engraver Application requires Windows XP or higher.",
                       L"Cannot Install", MB_ICONERROR);
        return kExitWindowsTooOld;
    }
    const int result = ExitCodeForDialog(RunPromptIdDialog(module, owner));
    if (result == kExitCancelled) {
        wchar_t text[kNoModelTextChars] = {};
        wchar_t caption[kNoModelCaptionChars] = {};
        LoadFrameworkString(IDS_NO_MODEL_TEXT, text, kNoModelTextChars);
        LoadFrameworkString(IDS_NO_MODEL_CAPTION, caption, kNoModelCaptionChars);
        ShowMessageBox(owner, text, caption, MB_ICONINFORMATION);
    }
    return result;
}

}  // namespace
}  // namespace klv::install

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    return klv::install::RunInstallHelper(instance, commandLine);
}
