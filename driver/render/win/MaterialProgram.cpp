#include "driver/render/win/MaterialProgram.h"

#include <sddl.h>
#include <winspool.h>

#include <cwchar>
#include <vector>

#include "common/base/win/UniqueHandle.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/settings/win/SpoolerSettingsStore.h"
#include "driver/settings/win/UserSessionMessage.h"

namespace klv {
namespace {

constexpr wchar_t kProgramFolder[] = L"\\KLVDb";
constexpr wchar_t kProgramName[] = L"\\klvdb.exe";
constexpr wchar_t kResultFolder[] = L"\\KLVPL";
constexpr wchar_t kResultName[] = L"\\klvdb.ini";
constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kCommonAppData[] = L"Common AppData";
constexpr size_t kFolderCapacity = MAX_PATH;  // characters read for the common application data folder
constexpr wchar_t kUserDesktop[] = L"winsta0\\default";
// The rights the program's user token is opened with: assign as primary,
// duplicate, query, read control.
constexpr DWORD kTokenRights = TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY | READ_CONTROL;
static_assert(kTokenRights == 0x2000B);
// Every user may wait on and release the run lock; only the system and
// administrators may do more with it.
constexpr wchar_t kRunLockAccess[] = L"D:(A;;0x00100001;;;WD)(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr DWORD kEndedProgramWaitMs = 5000;
constexpr wchar_t kAbsent[] = L"\x01";  // what a key that is not in the file reads as
constexpr DWORD kJobsAsked = 64;

// A handle of the service control manager or of a service.
struct ServiceHandleTraits {
    using Handle = SC_HANDLE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::CloseServiceHandle(h); }
};
using UniqueServiceHandle = UniqueResource<ServiceHandleTraits>;

ConsoleShellFinder gShellFinder = nullptr;
JobCancelCheck gCancelCheck = nullptr;

const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The spooler service on its way down (a stopped service has no rendering
// thread left to wait; its state says nothing about this process).
bool SpoolerStopping() {
    const UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    const UniqueServiceHandle service(OpenServiceW(manager.Get(), L"Spooler", SERVICE_QUERY_STATUS));
    if (!service) return false;
    SERVICE_STATUS status{};
    return QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_STOP_PENDING;
}

bool Deleting(DWORD status) { return (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0; }

// The job of the device: by its id once the document has started, else the
// printer's job that is printing (a printer prints one job at a time).
bool JobBeingDeleted(const PDEV& p) {
    HANDLE printer = static_cast<HANDLE>(p.hDriver);
    if (!printer) return false;
    DWORD needed = 0, count = 0;
    if (p.dwJobId != 0) {
        GetJobW(printer, p.dwJobId, 1, nullptr, 0, &needed);
        if (needed < sizeof(JOB_INFO_1W)) return false;
        std::vector<BYTE> block(needed);
        if (!GetJobW(printer, p.dwJobId, 1, block.data(), needed, &needed)) return false;
        return Deleting(reinterpret_cast<const JOB_INFO_1W*>(block.data())->Status);
    }
    EnumJobsW(printer, 0, kJobsAsked, 1, nullptr, 0, &needed, &count);
    if (needed < sizeof(JOB_INFO_1W)) return false;
    std::vector<BYTE> block(needed);
    if (!EnumJobsW(printer, 0, kJobsAsked, 1, block.data(), needed, &needed, &count)) return false;
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(block.data());
    for (DWORD i = 0; i < count; ++i)
        if (jobs[i].Status & JOB_STATUS_PRINTING) return Deleting(jobs[i].Status);
    return false;
}

// The run lock, held for one job's whole run.
class RunLock {
public:
    bool Acquire(const PDEV& p) {
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kRunLockAccess, SDDL_REVISION_1, &descriptor,
                                                                 nullptr))
            attributes.lpSecurityDescriptor = descriptor;
        mutex_.Reset(CreateMutexW(&attributes, FALSE, kMaterialRunMutexName));
        if (descriptor) LocalFree(descriptor);
        if (!mutex_) mutex_.Reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMaterialRunMutexName));
        if (!mutex_) return false;
        for (;;) {
            const DWORD waited = WaitForSingleObject(mutex_.Get(), kMaterialProgramPollMs);
            if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return held_ = true;
            if (waited != WAIT_TIMEOUT || JobCancelled(p)) return false;
        }
    }
    ~RunLock() {
        if (held_) ReleaseMutex(mutex_.Get());
    }

private:
    UniqueHandle mutex_;
    bool held_ = false;
};

bool ProgramReadable(const std::wstring& program) {
    UniqueHandle file(CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}

// "ExitCode" = "-1", so that a program that ends without answering leaves no answer.
bool ResetResult(const wchar_t* path) {
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    return WritePrivateProfileStringW(W(kMaterialResultSection), L"ExitCode", L"-1", path) != FALSE;
}

void ReadResult(const wchar_t* path, MaterialResult& result) {
    std::vector<wchar_t> value(kMaterialResultValueLength + 1);
    for (const std::string& key : MaterialResultKeys()) {
        const std::wstring name(key.begin(), key.end());
        GetPrivateProfileStringW(W(kMaterialResultSection), name.c_str(), kAbsent, value.data(),
                                 static_cast<DWORD>(value.size()), path);
        if (lstrcmpW(value.data(), kAbsent) == 0) continue;
        result.values[key] = reinterpret_cast<const char16_t*>(value.data());
    }
}

}  // namespace

void SetConsoleShellFinder(ConsoleShellFinder finder) { gShellFinder = finder; }
void SetJobCancelCheck(JobCancelCheck check) { gCancelCheck = check; }

bool JobCancelled(const PDEV& p) {
    if (gCancelCheck) return gCancelCheck(p);
    return SpoolerStopping() || JobBeingDeleted(p);
}

bool GetMaterialProgramPath(std::wstring& program, std::wstring& folder) {
    wchar_t root[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"PROGRAMFILES", root, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    folder = std::wstring(root) + kProgramFolder;
    program = folder + kProgramName;
    return true;
}

bool GetDatabaseIniPath(wchar_t* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return false;
    buffer[0] = L'\0';
    wchar_t folder[kFolderCapacity] = {};
    DWORD size = sizeof(folder) - sizeof(wchar_t);
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kShellFolders, kCommonAppData, folder, &size) ||
        folder[0] == 0)
        return false;
    const std::wstring path = std::wstring(folder) + kResultFolder + kResultName;
    if (path.size() + 1 > capacity) return false;
    lstrcpyW(buffer, path.c_str());
    return true;
}

RunAsUserResult RunAsProcessUser(const PDEV& p, const wchar_t* program, const wchar_t* folder) {
    UniqueHandle shell(gShellFinder ? gShellFinder() : FindConsoleShell());
    if (!shell) return RunAsUserResult::NoUser;
    UniqueHandle token;
    if (!OpenProcessToken(shell.Get(), kTokenRights, token.Put())) {
        const DWORD error = GetLastError();
        if (p.pHost) {
            wchar_t caption[32];
            std::swprintf(caption, 32, L"Error %lu", static_cast<unsigned long>(error));
            p.pHost->ShowMessageInUserSession(u"OpenProcessToken Fails",
                                              reinterpret_cast<const char16_t*>(caption),
                                              kMsgSystemModal | kMsgIconStop);
        }
        return RunAsUserResult::NotStarted;
    }
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    startup.cb = sizeof(startup);
    // The spooler's own desktop is not the user's: the program is shown on the user's.
    wchar_t desktop[sizeof(kUserDesktop) / sizeof(wchar_t)];
    lstrcpyW(desktop, kUserDesktop);
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION info{};
    if (!CreateProcessAsUserW(token.Get(), program, nullptr, nullptr, nullptr, FALSE,
                              CREATE_UNICODE_ENVIRONMENT, nullptr, folder, &startup, &info))
        return RunAsUserResult::NotStarted;
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    // The user may take a while to choose a material; the wait ends early
    // only when the job is cancelled or the spooler stops, and then the
    // program goes too, so that it cannot answer into a later job's run.
    for (;;) {
        const DWORD waited = WaitForSingleObject(process.Get(), kMaterialProgramPollMs);
        if (waited == WAIT_OBJECT_0) return RunAsUserResult::Finished;
        if (waited != WAIT_TIMEOUT || JobCancelled(p)) {
            TerminateProcess(process.Get(), 1);
            WaitForSingleObject(process.Get(), kEndedProgramWaitMs);
            return RunAsUserResult::Cancelled;
        }
    }
}

MaterialProgramRun RunMaterialProgram(PDEV& p, MaterialResult& result) {
    std::wstring program, folder;
    if (!GetMaterialProgramPath(program, folder) || !ProgramReadable(program))
        return MaterialProgramRun::Missing;
    wchar_t path[MAX_PATH] = {};
    if (!GetDatabaseIniPath(path, MAX_PATH)) return MaterialProgramRun::NotStarted;
    RunLock lock;
    if (!lock.Acquire(p))
        return JobCancelled(p) ? MaterialProgramRun::Cancelled : MaterialProgramRun::NotStarted;
    if (!ResetResult(path)) return MaterialProgramRun::NotStarted;
    switch (RunAsProcessUser(p, program.c_str(), folder.c_str())) {
    case RunAsUserResult::Finished: break;
    case RunAsUserResult::Cancelled: return MaterialProgramRun::Cancelled;
    case RunAsUserResult::NoUser:
    case RunAsUserResult::NotStarted: return MaterialProgramRun::NotStarted;
    }
    ReadResult(path, result);
    return MaterialProgramRun::Answered;
}

}  // namespace klv
