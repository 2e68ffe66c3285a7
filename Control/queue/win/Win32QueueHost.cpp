/*
 * Carries out the job queue's file, folder, registry and thread requests with Win32 calls and
 * reports most failures through results. QueueFolder decides where the queue lives; PrepareFolder
 * creates that folder, or renews the access rights of an existing one and clears its per-user
 * virtualised copy. StartThread hands a heap record to RunThread, which frees it.
 * ReportTakeFailure reads the thread's last error, so it has to run straight after the call that
 * failed.
 */
#include "Control/queue/win/Win32QueueHost.h"

#include <process.h>

#include <memory>
#include <new>

#include "common/framework/win/FileHelpers.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/jobs/pages/win/ProfileFile.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedFolder.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

namespace {

constexpr wchar_t kQueueSizeValue[] = L"QueueSize";
constexpr wchar_t kQueueFolderName[] = L"ZRV";  // "\KLV" + this: "KLVZRV"
constexpr UINT kErrorCaptionId = 2185;          // "Error"
constexpr int kErrorCaptionChars = 128;
constexpr DWORD kErrorTextChars = 260;
constexpr DWORD kEnvironmentChars = 261;

// The cast relies on wchar_t being 16 bits wide on Windows. The pointer is good only while the
// string lives and stays unchanged.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string Utf16(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// A folder that can be opened for reading exists (backup semantics open
// folders as well as files).
bool FolderExists(const wchar_t* path) {
    // False also covers a folder that exists but may not be read.
    UniqueHandle folder(CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return folder.Valid();
}

bool DeleteNormalFile(const wchar_t* path) {
    // DeleteFileW refuses a read-only file, so the attributes are reset first; they stay reset if
    // the deletion then fails.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != FALSE;
}

// The narrow form of a path in the system code page, or false when a
// character has none.
bool ToCodePage(const std::wstring& path, std::string& narrow) {
    BOOL usedDefault = FALSE;
    // Measuring pass: the -1 makes the count include the closing null. Without best fit, a
    // character missing from the code page sets usedDefault instead of silently becoming a similar
    // letter, which would name another file.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0, nullptr,
                                          &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, text.data(), bytes, nullptr,
                        &usedDefault);
    if (usedDefault) return false;
    // Drops the null that was counted: for "abc" bytes is 4 and the text keeps 3.
    text.resize(static_cast<size_t>(bytes - 1));
    narrow = std::move(text);
    return true;
}

struct ThreadStart {
    void (*body)(void*);
    void* context;
};

unsigned __stdcall RunThread(void* start) {
    // The record is copied and freed before the body runs, so it is not held for the body's whole
    // life.
    const ThreadStart what = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    what.body(what.context);
    return 0;
}

}  // namespace

bool Win32QueueHost::Exists(const std::u16string& path) { return FileExists(W(path)); }

bool Win32QueueHost::Delete(const std::u16string& path) { return DeleteNormalFile(W(path)); }

bool Win32QueueHost::Rename(const std::u16string& from, const std::u16string& to) {
    return MoveFileW(W(from), W(to)) != FALSE;
}

// Unlike Rename, this overwrites an existing target. Without MOVEFILE_COPY_ALLOWED it fails when
// the target is on another volume.
bool Win32QueueHost::Replace(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool Win32QueueHost::Copy(const std::u16string& from, const std::u16string& to) {
    return CopyFileW(W(from), W(to), FALSE) != FALSE;
}

std::u16string Win32QueueHost::MakeUniqueFile(const std::u16string& folder, std::u16string_view prefix) {
    wchar_t path[MAX_PATH] = {};
    // The 0 makes Windows pick a number and create the empty file, which reserves the name until
    // the file is deleted. At most three characters of the prefix are used. An empty result means
    // failure.
    if (GetTempFileNameW(W(folder), Wide(prefix).c_str(), 0, path) == 0) return {};
    return Utf16(path);
}

bool Win32QueueHost::LastWriteTime(const std::u16string& path, DateTime& time) {
    // Only reading is shared, so the open fails, and the result is false, while another handle has
    // the file open for writing.
    UniqueHandle file(CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME written{}, local{};
    SYSTEMTIME t{};
    // time is set only when every step worked. The shift to local time uses the daylight saving
    // rule in force now, not that of the file's date.
    if (!file || !GetFileTime(file.Get(), nullptr, nullptr, &written) ||
        !FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &t))
        return false;
    time = DateTime{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    return true;
}

bool Win32QueueHost::CreateUnicodeFile(const std::u16string& path) {
    UniqueHandle file(
        CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // The byte-order mark: the profile functions keep such a file in UTF-16.
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    return WriteFile(file.Get(), kByteOrderMark, sizeof kByteOrderMark, &written, nullptr) && written == 2;
}

std::unique_ptr<ProfileSection> Win32QueueHost::OpenSection(const std::u16string& path,
                                                            std::u16string_view section) {
    return std::unique_ptr<ProfileSection>(new (std::nothrow) ProfileFile(Wide(path), Wide(section)));
}

bool Win32QueueHost::NarrowName(const std::u16string& path, std::string& narrow) {
    // The job processor opens files by narrow names. A path with characters
    // outside the system code page is tried by its short form.
    const std::wstring wide = Wide(path);
    if (ToCodePage(wide, narrow)) return true;
    // Without a buffer the call returns the size including the null; the second call returns the
    // length without it. A four-character short path gives 5, then 4, so written >= length means
    // the path grew in between.
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0) return false;
    std::wstring shortPath(length, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), shortPath.data(), length);
    if (written == 0 || written >= length) return false;
    shortPath.resize(written);
    return ToCodePage(shortPath, narrow);
}

bool Win32QueueHost::ReadQueueSize(uint32_t& size) {
    DWORD value = 0, type = 0;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, registryKey_.c_str(), kQueueSizeValue, &value, sizeof value,
                           &type))
        return false;
    size = value;
    return true;
}

void Win32QueueHost::WriteQueueSize(uint32_t size) {
    const DWORD value = size;
    WriteRegistryValue(HKEY_LOCAL_MACHINE, registryKey_.c_str(), kQueueSizeValue, &value, sizeof value,
                       REG_DWORD);
}

bool Win32QueueHost::QueueFolder(std::u16string& folder) {
    if (!folderOverride_.empty()) {
        folder = std::u16string(folderOverride_.begin(), folderOverride_.end());
        return true;
    }
    wchar_t path[MAX_PATH + 8] = {};
    if (!GetCommonAppDataPath(path, MAX_PATH + 8, kQueueFolderName)) return false;
    folder = Utf16(path);
    return true;
}

void Win32QueueHost::PrepareFolder(const std::u16string& folder) {
    if (!FolderExists(W(folder))) {
        SECURITY_ATTRIBUTES attributes{};
        InitSharedFolderAttributes(attributes);
        CreateDirectoryW(W(folder), &attributes);
        // CreateDirectoryW has already applied the descriptor to the folder, so this copy can go.
        LocalFree(attributes.lpSecurityDescriptor);
        return;
    }
    SetSharedFolderAcl(W(folder));
    CleanVirtualStore();
}

void Win32QueueHost::ReportTakeFailure() {
    // Read first, because later calls may overwrite the thread's last error.
    const DWORD error = GetLastError();
    ++takeFailures_;
    if (quiet_) return;
    wchar_t caption[kErrorCaptionChars] = {};
    LoadLocalizedString(kErrorCaptionId, caption, kErrorCaptionChars);
    wchar_t text[kErrorTextChars] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, kErrorTextChars, nullptr);
    MessageBoxW(GetFocus(), text, caption, MB_OK | MB_ICONERROR);
}

bool Win32QueueHost::StartThread(void (*body)(void*), void* context) {
    auto* start = new (std::nothrow) ThreadStart{body, context};
    if (start == nullptr) return false;
    UniqueHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunThread, start, 0, nullptr)));
    // From here on the new thread owns start, and deleting it here too would free it twice. Only a
    // thread that failed to start leaves the record to this function.
    if (thread) return true;
    delete start;
    return false;
}

void CleanVirtualStore() {
    wchar_t local[kEnvironmentChars] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, kEnvironmentChars);
    // An unset variable gives 0 and one that is too long gives the size needed, so both are ruled
    // out before local is used.
    if (length == 0 || length >= kEnvironmentChars) return;
    const std::wstring folder = std::wstring(local) + L"\\VirtualStore\\ProgramData\\KLV" + kQueueFolderName;
    if (!FolderExists(folder.c_str())) return;
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (search) {
        do {
            // continue in a do-while loop still runs FindNextFileW, so the search moves on. The
            // test matches only entries with no attribute but the directory bit; others go on to
            // FileExists.
            if (entry.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::wstring path = folder + L"\\" + entry.cFileName;
            if (FileExists(path.c_str())) DeleteNormalFile(path.c_str());
        } while (FindNextFileW(search.Get(), &entry));
    }
    // Fails, and keeps the folder, while it still holds sub-folders.
    RemoveDirectoryW(folder.c_str());
}

}  // namespace klv
