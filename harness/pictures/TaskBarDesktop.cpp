/*
 * Runs this program a second time inside Wine's task bar desktop and saves pictures of a desktop.
 * The desktop's size is written to the registry before the child starts, because Wine reads it
 * when it creates the desktop. The parent then waits for the child and passes on its exit code.
 */
#include "harness/pictures/TaskBarDesktop.h"

#include "common/base/win/UniqueHandle.h"
#include "harness/pictures/WindowPicture.h"

namespace klv::test {
namespace {

// Wine shows its task bar in a desktop named "shell".
constexpr wchar_t kDesktopName[] = L"shell";

bool SetDesktopSize(const wchar_t* size) {
    UniqueRegistryKey desktops;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, desktops.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    // A REG_SZ value's size is in bytes and includes the terminating zero: 16 for L"640x480".
    const DWORD bytes = static_cast<DWORD>((wcslen(size) + 1) * sizeof(wchar_t));
    return RegSetValueExW(desktops.Get(), kDesktopName, 0, REG_SZ, reinterpret_cast<const BYTE*>(size),
                          bytes) == ERROR_SUCCESS;
}

}  // namespace

DWORD RunInsideTaskBarDesktop(const std::wstring& arguments, const wchar_t* size, DWORD limitMs) {
    if (!SetDesktopSize(size)) return 0xDEAD;
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The quotes keep a program path with spaces in one piece; the arguments are appended as
    // given.
    std::wstring line = L"\"" + std::wstring(program) + L"\" " + arguments;
    std::wstring desktop = kDesktopName;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets a modifiable string. Handle
    // inheritance must be on for the standard handles to reach the child.
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0xDEAD;
    UniqueHandle processHandle(process.hProcess), thread(process.hThread);
    if (WaitForSingleObject(process.hProcess, limitMs) != WAIT_OBJECT_0) {
        // Ends the child, so that it does not outlive the wait.
        TerminateProcess(process.hProcess, 0xDEAD);
        return 0xDEAD;
    }
    DWORD code = 0xDEAD;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
}

bool SaveDesktopPicture(const std::wstring& path) {
    WindowPicture picture;
    // This is the calling process's own desktop, so the task bar shows only when called from the
    // program started inside it.
    return TakeWindowPicture(GetDesktopWindow(), picture) && SavePng(picture, path.c_str());
}

}  // namespace klv::test
