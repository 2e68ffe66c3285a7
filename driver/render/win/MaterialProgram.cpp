#include "driver/render/win/MaterialProgram.h"

#include <sddl.h>
#include <winspool.h>

#include <cwchar>
#include <vector>

#include "common/base/win/UniqueHandle.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/win/MaterialResultFile.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "common/settings/win/UserSessionMessage.h"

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
DWORD gRunLockWaitMs = kMaterialRunLockWaitMs;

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
    enum class Taken { Held, Cancelled, Busy, Failed };

    Taken Acquire(const PDEV& p) {
        SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kRunLockAccess, SDDL_REVISION_1, &descriptor,
                                                                 nullptr))
            attributes.lpSecurityDescriptor = descriptor;
        mutex_.Reset(CreateMutexW(&attributes, FALSE, kMaterialRunMutexName));
        if (descriptor) LocalFree(descriptor);
        if (!mutex_) mutex_.Reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMaterialRunMutexName));
        if (!mutex_) return Taken::Failed;
        // Any user may take the lock and keep it: the wait is bounded.
        const DWORD started = GetTickCount();
        for (;;) {
            const DWORD waited = WaitForSingleObject(mutex_.Get(), kMaterialProgramPollMs);
            if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
                held_ = true;
                return Taken::Held;
            }
            if (JobCancelled(p)) return Taken::Cancelled;
            if (waited != WAIT_TIMEOUT) return Taken::Failed;
            if (GetTickCount() - started >= gRunLockWaitMs) return Taken::Busy;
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
void SetRunLockWait(DWORD ms) { gRunLockWaitMs = ms != 0 ? ms : kMaterialRunLockWaitMs; }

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
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kShellFolders, kCommonAppData, folder, &size, REG_SZ) ||
        folder[0] == 0)
        return false;
    const std::wstring path = std::wstring(folder) + kResultFolder + kResultName;
    if (path.size() + 1 > capacity) return false;
    lstrcpyW(buffer, path.c_str());
    return true;
}

namespace {

// The console user's token, opened to start the program with and to name the
// user the result file lets write; Finished when opened.
RunAsUserResult OpenRunUserToken(const PDEV& p, UniqueHandle& token) {
    UniqueHandle shell(gShellFinder ? gShellFinder() : FindConsoleShell());
    if (!shell) return RunAsUserResult::NoUser;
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
    return RunAsUserResult::Finished;
}

// The token's user, held in `buffer`; null when it cannot be read.
PSID TokenUserSid(HANDLE token, std::vector<BYTE>& buffer) {
    DWORD needed = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    if (needed < sizeof(TOKEN_USER)) return nullptr;
    buffer.resize(needed);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) return nullptr;
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

RunAsUserResult RunAsUser(const PDEV& p, HANDLE token, const wchar_t* program, const wchar_t* folder) {
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    startup.cb = sizeof(startup);
    // The spooler's own desktop is not the user's: the program is shown on the user's.
    wchar_t desktop[sizeof(kUserDesktop) / sizeof(wchar_t)];
    lstrcpyW(desktop, kUserDesktop);
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION info{};
    if (!CreateProcessAsUserW(token, program, nullptr, nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                              nullptr, folder, &startup, &info))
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

MaterialProgramRun ProgramRunOf(RunAsUserResult run) {
    switch (run) {
    case RunAsUserResult::Finished: return MaterialProgramRun::Answered;
    case RunAsUserResult::Cancelled: return MaterialProgramRun::Cancelled;
    case RunAsUserResult::NoUser:
    case RunAsUserResult::NotStarted: break;
    }
    return MaterialProgramRun::NotStarted;
}

MaterialProgramRun ProgramRunOf(ResultFileState state) {
    switch (state) {
    case ResultFileState::Ready: return MaterialProgramRun::Answered;
    case ResultFileState::Refused: return MaterialProgramRun::Refused;
    case ResultFileState::Failed: break;
    }
    return MaterialProgramRun::NotStarted;
}

}  // namespace

RunAsUserResult RunAsProcessUser(const PDEV& p, const wchar_t* program, const wchar_t* folder) {
    UniqueHandle token;
    const RunAsUserResult opened = OpenRunUserToken(p, token);
    if (opened != RunAsUserResult::Finished) return opened;
    return RunAsUser(p, token.Get(), program, folder);
}

MaterialProgramRun RunMaterialProgram(PDEV& p, MaterialResult& result) {
    std::wstring program, folder;
    if (!GetMaterialProgramPath(program, folder) || !ProgramReadable(program))
        return MaterialProgramRun::Missing;
    wchar_t path[MAX_PATH] = {};
    if (!GetDatabaseIniPath(path, MAX_PATH)) return MaterialProgramRun::NotStarted;
    RunLock lock;
    switch (lock.Acquire(p)) {
    case RunLock::Taken::Held: break;
    case RunLock::Taken::Cancelled: return MaterialProgramRun::Cancelled;
    case RunLock::Taken::Busy: return MaterialProgramRun::Busy;
    case RunLock::Taken::Failed: return MaterialProgramRun::NotStarted;
    }
    UniqueHandle token;
    if (const RunAsUserResult opened = OpenRunUserToken(p, token); opened != RunAsUserResult::Finished)
        return ProgramRunOf(opened);
    std::vector<BYTE> user;
    const PSID runUser = TokenUserSid(token.Get(), user);
    if (!runUser) return MaterialProgramRun::NotStarted;
    {
        const ActingAsProcess self;
        const MaterialProgramRun prepared = ProgramRunOf(PrepareResultFile(path, runUser));
        if (prepared != MaterialProgramRun::Answered) return prepared;
    }
    const MaterialProgramRun ran = ProgramRunOf(RunAsUser(p, token.Get(), program.c_str(), folder.c_str()));
    if (ran != MaterialProgramRun::Answered) return ran;
    const ActingAsProcess self;
    const MaterialProgramRun checked = ProgramRunOf(CheckResultFile(path));
    if (checked != MaterialProgramRun::Answered) return checked;
    ReadResult(path, result);
    return MaterialProgramRun::Answered;
}

}  // namespace klv
