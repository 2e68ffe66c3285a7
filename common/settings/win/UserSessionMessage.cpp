#include "common/settings/win/UserSessionMessage.h"

#include <tlhelp32.h>
#include <winspool.h>

#include <cwchar>
#include <string>

#include "common/base/win/UniqueHandle.h"
#include "common/settings/MessageCommandLine.h"

namespace klv {
namespace {

// The base name of an image path: the snapshot gives a bare file name on NT
// systems, but the documented form allows a path.
const wchar_t* BaseName(const wchar_t* image) {
    const wchar_t* slash = wcsrchr(image, L'\\');
    return slash ? slash + 1 : image;
}

// The first process whose image name passes `match(id, name)`, opened; null
// when none. The names come from a process snapshot, which lists every
// process whatever its bitness: asking another process for its module name
// fails when the two differ (a 32-bit caller and a 64-bit shell).
template <typename Match>
HANDLE FindProcess(Match match) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        if (!match(entry.th32ProcessID, BaseName(entry.szExeFile))) continue;
        HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, entry.th32ProcessID);
        if (process != nullptr) return process;
    }
    return nullptr;
}

// The session of the physical console. XP brought WTSGetActiveConsoleSessionId;
// the driver also loads on Windows 2000, so it is looked up at run time, and
// where it is missing the console is session 0 (Windows 2000 never moves it).
DWORD ActiveConsoleSession() {
    using Query = DWORD(WINAPI*)();
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WTSGetActiveConsoleSessionId");
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(found));
    return query ? query() : 0;
}

bool StartsWithNoCase(const wchar_t* name, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    return wcslen(name) >= n && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, static_cast<int>(n),
                                               prefix, static_cast<int>(n)) == CSTR_EQUAL;
}

std::u16string U16(const wchar_t* text) {
    const auto* p = reinterpret_cast<const char16_t*>(text);
    return text ? std::u16string(p) : std::u16string();
}

}  // namespace

HANDLE FindProcessByName(const wchar_t* prefix) {
    if (prefix == nullptr) return nullptr;
    return FindProcess([prefix](DWORD, const wchar_t* name) { return StartsWithNoCase(name, prefix); });
}

HANDLE FindConsoleShell() {
    const DWORD console = ActiveConsoleSession();
    return FindProcess([console](DWORD id, const wchar_t* name) {
        DWORD session = 0;
        return lstrcmpiW(name, L"explorer.exe") == 0 && ProcessIdToSessionId(id, &session) &&
               session == console;
    });
}

void ShowMessageInUserSession(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    UniqueHandle token;
    {
        const UniqueHandle shell(FindConsoleShell());
        if (!shell) return;
        if (!OpenProcessToken(shell.Get(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, token.Put()))
            return;
    }

    wchar_t folder[MAX_PATH + 8] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                    sizeof(folder) - 8 * sizeof(wchar_t), &needed))
        return;
    std::wstring directory = std::wstring(folder) + L"\\3";
    std::wstring program = directory + L"\\KLVMSG.EXE";

    MessageRequest request;
    request.owner = static_cast<int64_t>(reinterpret_cast<INT_PTR>(owner));
    request.text = U16(text);
    request.caption = U16(caption);
    request.flags = flags;
    const std::u16string line16 = FormatMessageCommandLine(request);
    std::wstring line(line16.begin(), line16.end());

    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessAsUserW(token.Get(), program.c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, nullptr, directory.c_str(), &startup, &info)) {
        const UniqueHandle thread(info.hThread), process(info.hProcess);
        WaitForSingleObject(process.Get(), INFINITE);
    }
}

}  // namespace klv
