// HTML Help as the tests see it: an hhctrl.ocx of our own that records what
// the pages ask of it (the help files are outside the system). Strict: only
// the two commands the pages use, with a file name, are answered.
#include <windows.h>

#include <string>

namespace {

constexpr UINT kDisplayTopic = 0x0000;  // HH_DISPLAY_TOPIC
constexpr UINT kCloseAll = 0x0012;      // HH_CLOSE_ALL

std::wstring gCalls;  // one line per call: "<command> <file>"
CRITICAL_SECTION gLock;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gLock);
    if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&gLock);
    return TRUE;
}

HWND WINAPI HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR) {
    const bool known = command == kDisplayTopic || command == kCloseAll;
    EnterCriticalSection(&gLock);
    gCalls += (known ? std::to_wstring(command) : L"refused " + std::to_wstring(command)) + L" " +
              (file ? file : L"(none)") + L"\n";
    LeaveCriticalSection(&gLock);
    if (!known || file == nullptr) return nullptr;
    return command == kDisplayTopic ? caller : nullptr;
}

// The calls since the last time, one line each; copies what fits and returns
// the full length, then forgets them.
DWORD KlvHelpCalls(wchar_t* text, DWORD capacity) {
    EnterCriticalSection(&gLock);
    const DWORD length = static_cast<DWORD>(gCalls.size());
    if (text != nullptr && capacity > 0) {
        const size_t n = gCalls.size() < capacity - 1 ? gCalls.size() : capacity - 1;
        wmemcpy(text, gCalls.c_str(), n);
        text[n] = L'\0';
    }
    gCalls.clear();
    LeaveCriticalSection(&gLock);
    return length;
}
}
