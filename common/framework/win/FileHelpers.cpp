/*
 * Small path helpers over the Windows file calls, independent of each other and without shared
 * state.
 */
#include "common/framework/win/FileHelpers.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>

namespace klv {

bool FileExists(const wchar_t* path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

std::wstring FormatNumberedPath(const std::wstring& folder, const wchar_t* pattern, uint32_t number) {
    wchar_t name[261] = {};
    // The buffer is zeroed and one character longer than the limit, so a name cut at 260
    // characters is still terminated.
    _snwprintf(name, 260, pattern, number);
    return folder + L"\\" + name;
}

bool FileTitleOf(const wchar_t* path, std::wstring& title) {
    wchar_t buffer[261] = {};
    // GetFileTitleW returns 0 on success; a positive or negative result is a failure.
    if (GetFileTitleW(path, buffer, 261) != 0) return false;
    title = buffer;
    return true;
}

}  // namespace klv
