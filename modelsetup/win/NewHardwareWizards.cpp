#include "modelsetup/win/NewHardwareWizards.h"

#include <windows.h>

namespace klv::install {
namespace {

constexpr wchar_t kWizardTitle[] = L"Found New Hardware Wizard";
// More wizards than a plugged-in engraver ever opens; past this the rest
// (one that ignores WM_CLOSE) stay open.
constexpr int kMaxCloseRequests = 16;
// A wizard that does not answer its close within this is passed over.
constexpr UINT kCloseAnswerMs = 2000;

}  // namespace

int CloseNewHardwareWizards() {
    int asked = 0;
    HWND passed = nullptr;  // the last wizard that stayed open: the search goes on after it
    while (asked < kMaxCloseRequests) {
        HWND wizard = FindWindowExW(nullptr, passed, nullptr, kWizardTitle);
        if (wizard == nullptr) break;
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(wizard, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kCloseAnswerMs, &ignored);
        ++asked;
        if (IsWindow(wizard)) passed = wizard;
    }
    return asked;
}

}  // namespace klv::install
