// Stands in for the control panel the session watcher starts: records, in
// "started.log" beside itself, the folder it was started in and its command
// line, then ends. The record appears whole (written aside, then renamed).
#include <windows.h>

#include <string>

namespace {
constexpr DWORD kPathChars = 1024;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    wchar_t self[kPathChars] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, kPathChars);
    if (n == 0 || n >= kPathChars) return 1;
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L'\\'));
    wchar_t current[kPathChars] = {};
    GetCurrentDirectoryW(kPathChars, current);
    const std::wstring record = std::wstring(current) + L"\n" + commandLine;
    const std::wstring aside = folder + L"\\started.tmp";
    HANDLE file =
        CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return MoveFileW(aside.c_str(), (folder + L"\\started.log").c_str()) ? 0 : 1;
}
