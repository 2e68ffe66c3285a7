#include "driver/render/win/MaterialResultFile.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "common/base/win/UniqueHandle.h"
#include "driver/render/MaterialResult.h"
#include "driver/render/ResultFileTrust.h"

namespace klv {
namespace {

static_assert(kAttributeDirectory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(kAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);

// The folder: the system and the administrators may do anything (and their
// rights pass to what is made in it); everyone may list and pass through it,
// nothing more, so no other user can make an entry in it. Protected, so that
// the looser rights of the common application data folder do not reach it.
constexpr DWORD kReadAndPass = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
static_assert(kReadAndPass == 0x1200A9);
constexpr wchar_t kFolderAccess[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200a9;;;WD)";
// The file: the system and the administrators may do anything; the run's user
// may read and write it, but not delete it, rename it or change who may.
constexpr DWORD kReadAndWrite = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
static_assert(kReadAndWrite == 0x12019F);
constexpr wchar_t kFileAccessHead[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x12019f;;;";
constexpr wchar_t kFileAccessTail[] = L")";
// Every entry is opened as itself, never followed if it is a link.
constexpr DWORD kOpenFolder = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kOpenFile = FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A security descriptor made from its text, freed with LocalFree.
struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::LocalFree(h); }
};
using UniqueLocalMemory = UniqueResource<LocalMemoryTraits>;

std::u16string_view Text16(const std::wstring& text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    const UniqueLocalMemory owned(text);
    return text;
}

// The owner of an open entry as SID text; empty when it cannot be read.
std::wstring OwnerOf(HANDLE entry) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return {};
    const UniqueLocalMemory owned(descriptor);
    return SidText(owner);
}

// Whether the volume of `path` keeps owners and access lists; assumed so
// when it cannot be told, so that the checks apply.
bool OwnersKept(const wchar_t* path) {
    wchar_t root[MAX_PATH] = {};
    DWORD flags = 0;
    if (!GetVolumePathNameW(path, root, MAX_PATH) ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The open entry's attributes, names, size and owner. The path's own
// attributes are added: some file systems report a link only there.
bool FactsOf(HANDLE entry, const wchar_t* path, ResultEntryFacts& facts, std::wstring& owner) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(entry, &info)) return false;
    facts.attributes = info.dwFileAttributes;
    const DWORD byPath = GetFileAttributesW(path);
    if (byPath != INVALID_FILE_ATTRIBUTES) facts.attributes |= byPath & FILE_ATTRIBUTE_REPARSE_POINT;
    facts.names = info.nNumberOfLinks;
    facts.bytes = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    owner = OwnerOf(entry);
    facts.owner = Text16(owner);
    facts.ownersKept = OwnersKept(path);
    return true;
}

bool DescriptorOf(const std::wstring& text, UniqueLocalMemory& descriptor) {
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &made, nullptr))
        return false;
    descriptor.Reset(made);
    return true;
}

std::wstring FolderOf(const wchar_t* path) {
    std::wstring folder(path);
    const size_t last = folder.find_last_of(L'\\');
    folder.resize(last == std::wstring::npos ? 0 : last);
    return folder;
}

// The folder made, or found and judged; then its access set (again), which
// also closes an older folder that let users make entries.
ResultFileState SecureFolder(const std::wstring& folder, const std::wstring& account) {
    UniqueLocalMemory descriptor;
    if (!DescriptorOf(kFolderAccess, descriptor)) return ResultFileState::Failed;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    const bool made = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
    if (!made && GetLastError() != ERROR_ALREADY_EXISTS) return ResultFileState::Failed;
    const UniqueHandle entry(CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC | FILE_READ_ATTRIBUTES,
                                         kShareAll, nullptr, OPEN_EXISTING, kOpenFolder, nullptr));
    if (!entry) return made ? ResultFileState::Failed : ResultFileState::Refused;
    ResultEntryFacts facts;
    std::wstring owner;
    if (!FactsOf(entry.Get(), folder.c_str(), facts, owner)) return ResultFileState::Failed;
    if (JudgeResultFolder(facts, Text16(account)) != ResultEntryVerdict::Trusted)
        return ResultFileState::Refused;
    PACL access = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (!GetSecurityDescriptorDacl(descriptor.Get(), &present, &access, &defaulted) || !present)
        return ResultFileState::Failed;
    if (SetSecurityInfo(entry.Get(), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        access, nullptr) != ERROR_SUCCESS)
        return ResultFileState::Refused;
    return ResultFileState::Ready;
}

// The previous file's text, when there is a file and it is the driver's own.
ResultFileState TakePreviousText(const wchar_t* path, const std::wstring& account, std::string& text) {
    const UniqueHandle entry(CreateFileW(path, GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, kOpenFile, nullptr));
    if (!entry) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ResultFileState::Ready : ResultFileState::Refused;
    }
    ResultEntryFacts facts;
    std::wstring owner;
    if (!FactsOf(entry.Get(), path, facts, owner)) return ResultFileState::Failed;
    if (JudgeResultFile(facts, Text16(account)) != ResultEntryVerdict::Trusted)
        return ResultFileState::Refused;
    text.resize(static_cast<size_t>(facts.bytes));
    DWORD got = 0;
    if (!text.empty() && !ReadFile(entry.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        return ResultFileState::Failed;
    text.resize(got);
    return ResultFileState::Ready;
}

}  // namespace

ActingAsProcess::ActingAsProcess() {
    if (OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, &impersonation_)) {
        RevertToSelf();
    } else {
        impersonation_ = nullptr;
    }
}

ActingAsProcess::~ActingAsProcess() {
    if (!impersonation_) return;
    SetThreadToken(nullptr, impersonation_);
    CloseHandle(impersonation_);
}

std::wstring ProcessAccount() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
    DWORD needed = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    if (needed < sizeof(TOKEN_USER)) return {};
    std::vector<BYTE> user(needed);
    if (!GetTokenInformation(token.Get(), TokenUser, user.data(), needed, &needed)) return {};
    return SidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

ResultFileState PrepareResultFile(const wchar_t* path, PSID runUser) {
    const std::wstring account = ProcessAccount();
    const std::wstring user = SidText(runUser);
    if (user.empty()) return ResultFileState::Failed;
    if (const ResultFileState folder = SecureFolder(FolderOf(path), account);
        folder != ResultFileState::Ready)
        return folder;
    std::string previous;
    if (const ResultFileState taken = TakePreviousText(path, account, previous);
        taken != ResultFileState::Ready)
        return taken;
    // A new file each run: a handle the previous run's user kept open writes
    // into the old one, which no run reads again.
    if (!DeleteFileW(path) && GetLastError() != ERROR_FILE_NOT_FOUND) return ResultFileState::Refused;
    UniqueLocalMemory descriptor;
    if (!DescriptorOf(std::wstring(kFileAccessHead) + user + kFileAccessTail, descriptor))
        return ResultFileState::Failed;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    {
        const UniqueHandle file(CreateFileW(path, GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL | kOpenFile, nullptr));
        if (!file) return ResultFileState::Refused;  // made again by another in between
        DWORD written = 0;
        if (!previous.empty() && (!WriteFile(file.Get(), previous.data(), static_cast<DWORD>(previous.size()),
                                             &written, nullptr) ||
                                  written != previous.size()))
            return ResultFileState::Failed;
    }
    const std::u16string_view section = kMaterialResultSection;
    const std::wstring sectionName(section.begin(), section.end());
    return WritePrivateProfileStringW(sectionName.c_str(), L"ExitCode", L"-1", path)
               ? ResultFileState::Ready
               : ResultFileState::Failed;
}

ResultFileState CheckResultFile(const wchar_t* path) {
    const std::wstring account = ProcessAccount();
    const std::wstring folder = FolderOf(path);
    {
        const UniqueHandle entry(CreateFileW(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                                             nullptr, OPEN_EXISTING, kOpenFolder, nullptr));
        ResultEntryFacts facts;
        std::wstring owner;
        if (!entry || !FactsOf(entry.Get(), folder.c_str(), facts, owner) ||
            JudgeResultFolder(facts, Text16(account)) != ResultEntryVerdict::Trusted)
            return ResultFileState::Refused;
    }
    const UniqueHandle entry(CreateFileW(path, READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                         OPEN_EXISTING, kOpenFile, nullptr));
    if (!entry)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ResultFileState::Ready : ResultFileState::Refused;
    ResultEntryFacts facts;
    std::wstring owner;
    if (!FactsOf(entry.Get(), path, facts, owner)) return ResultFileState::Failed;
    return JudgeResultFile(facts, Text16(account)) == ResultEntryVerdict::Trusted ? ResultFileState::Ready
                                                                                  : ResultFileState::Refused;
}

}  // namespace klv
