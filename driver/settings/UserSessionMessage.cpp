/*
 * Shows a message box to the user at the console by starting a helper program under that user's
 * account, since the calling process may run in a session with no visible desktop.
 * ShowMessageInUserSession finds the Explorer process of the console session, takes its token,
 * builds the helper's command line and waits for the helper to end. When a step fails, it returns
 * without showing anything or reporting an error.
 */
#include "UserSessionMessage.h"

#include <psapi.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "MessageCommandLine.h"

namespace klv {
namespace {

// EnumProcesses does not say when the list was cut, so a completely filled buffer is taken as
// possibly incomplete. With 256 entries, 1024 returned bytes lead to another try with 512. A
// failed call gives an empty list, which the searches treat as no match.
std::vector<DWORD> ProcessIds() {
    std::vector<DWORD> ids(256);
    for (;;) {
        DWORD bytes = 0;
        if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
        if (bytes < ids.size() * sizeof(DWORD)) {
            ids.resize(bytes / sizeof(DWORD));
            return ids;
        }
        ids.resize(ids.size() + 256);  // the list may have been cut: grow and ask again
    }
}

// The first process whose base name passes `match`, opened; null when none.
template <typename Match>
HANDLE FindProcess(Match match) {
    // Processes that cannot be opened are skipped. The handle of a match passes to the caller, who
    // must close it; the others are closed here.
    for (DWORD id : ProcessIds()) {
        HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, id);
        if (process == nullptr) continue;
        wchar_t name[MAX_PATH] = {};
        if (GetModuleBaseNameW(process, nullptr, name, MAX_PATH) > 0 && match(id, name)) return process;
        CloseHandle(process);
    }
    return nullptr;
}

bool StartsWithNoCase(const wchar_t* name, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    // The length test comes first so that the comparison does not read past a short name. The
    // invariant locale keeps the result independent of the user's language.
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

// Explorer runs in the session of each logged-on desktop user, so the name alone is not enough and
// the session must match too. With no console session attached, the id is 0xFFFFFFFF and no
// process matches. The caller closes the handle.
HANDLE FindConsoleShell() {
    const DWORD console = WTSGetActiveConsoleSessionId();
    return FindProcess([console](DWORD id, const wchar_t* name) {
        DWORD session = 0;
        return lstrcmpiW(name, L"explorer.exe") == 0 && ProcessIdToSessionId(id, &session) &&
               session == console;
    });
}

// Blocks the calling thread until the helper exits, which can take as long as the user leaves the
// box open.
void ShowMessageInUserSession(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    HANDLE shell = FindConsoleShell();
    if (shell == nullptr) return;
    HANDLE token = nullptr;
    // These are the rights CreateProcessAsUserW requires of the token. The token does not depend
    // on the process handle, which is therefore closed at once, whether or not the call worked.
    const BOOL opened = OpenProcessToken(shell, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &token);
    CloseHandle(shell);
    if (!opened) return;

    wchar_t folder[MAX_PATH + 8] = {};
    DWORD needed = 0;
    // The size is given in bytes: 268 characters take 536, less 16 leaves 520, or MAX_PATH
    // characters.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                    sizeof(folder) - 8 * sizeof(wchar_t), &needed)) {
        CloseHandle(token);
        return;
    }
    std::wstring directory = std::wstring(folder) + L"\\3";
    std::wstring program = directory + L"\\KLVMSG.EXE";

    MessageRequest request;
    request.owner = static_cast<int64_t>(reinterpret_cast<INT_PTR>(owner));
    request.text = U16(text);
    request.caption = U16(caption);
    request.flags = flags;
    const std::u16string line16 = FormatMessageCommandLine(request);
    // CreateProcessAsUserW may write to its command line, so it gets a modifiable string of its
    // own.
    std::wstring line(line16.begin(), line16.end());

    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessAsUserW(token, program.c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, nullptr, directory.c_str(), &startup, &info)) {
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(token);
}

}  // namespace klv
