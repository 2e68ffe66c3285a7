// A library that only tells the process it was loaded, and from where: its
// attach sets the environment variable "KLV_LOADED_" + its file name to its
// full path. The test bed's database client (FBCLIENT.DLL), and the file a
// test plants where no library may be looked for.
#include <windows.h>

namespace {

constexpr DWORD kPathChars = 520;
constexpr wchar_t kPrefix[] = L"KLV_LOADED_";

void TellLoaded(HINSTANCE self) {
    wchar_t path[kPathChars] = {};
    const DWORD length = GetModuleFileNameW(self, path, kPathChars);
    if (length == 0 || length >= kPathChars) return;
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c != L'\0'; ++c) {
        if (*c == L'\\' || *c == L'/') name = c + 1;
    }
    wchar_t variable[kPathChars] = {};
    lstrcpyW(variable, kPrefix);
    lstrcatW(variable, name);
    CharUpperW(variable);
    SetEnvironmentVariableW(variable, path);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) TellLoaded(instance);
    return TRUE;
}
