/*
 * Builds the log paths, appends plain text to a log file and keeps an ini file of the times each
 * error occurred. writeErrorLog settles the path and the time, and WriteErrorLogAt then reads the
 * error's old items, has NextErrorLogItems make the new list and rewrites the section. Nothing is
 * remembered between calls: the history is in the file alone.
 */
#include "Control/session/win/MachineLogFiles.h"

#include <array>

#include "Control/session/MachineLogs.h"
#include "common/framework/win/SharedFolder.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

namespace {

constexpr wchar_t kLogFolderName[] = L"ZRV";  // "\KLV" + this: the shared data folder "KLVZRV"
constexpr size_t kLogFolderChars = 261;

// Copies unit by unit: wchar_t is 16 bits on Windows, so surrogate pairs stay intact.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A missing ini file is made with the UTF-16 byte-order mark first, so that
// the profile functions keep error texts of any language.
void EnsureUnicodeFile(const std::wstring& path) {
    // CREATE_NEW fails on an existing file, so a log with entries never gets a second mark.
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
}

}  // namespace

bool MachineLogPath(std::u16string_view name, std::wstring& path) {
    wchar_t folder[kLogFolderChars] = {};
    if (!GetCommonAppDataPath(folder, kLogFolderChars, kLogFolderName)) return false;
    path = std::wstring(folder) + L"\\" + Wide(name);
    return true;
}

std::wstring InitialInfoLogPath() {
    std::wstring path;
    return MachineLogPath(kInitialInfoLogName, path) ? path : Wide(kInitialInfoLogName);
}

bool AppendToLog(const std::wstring& path, const std::string& text) {
    // FILE_APPEND_DATA puts the text at the end without a seek; others may read the file
    // meanwhile, but not open it for writing.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // A short write counts as failure too, though part of the text may then be in the file.
    return WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

std::string LocalLogTimeText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LogTimeText(DateTime{now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute,
                                now.wSecond, now.wMilliseconds});
}

void writeErrorLog(std::u16string_view errorText) {
    std::wstring path;
    if (!MachineLogPath(kErrorLogName, path)) return;
    const std::string timeText = LocalLogTimeText();
    if (timeText.empty()) return;
    WriteErrorLogAt(path, errorText, timeText);
}

void WriteErrorLogAt(const std::wstring& path, std::u16string_view errorText, const std::string& timeText) {
    const std::wstring section = Wide(errorText);
    std::array<std::u16string, kErrorLogItems> items;
    for (size_t i = 0; i < kErrorLogItems; ++i) {
        wchar_t item[kErrorLogItemChars] = {};
        const DWORD length = GetPrivateProfileStringW(section.c_str(), Wide(ErrorLogItemKey(i)).c_str(), L"",
                                                      item, kErrorLogItemChars, path.c_str());
        // The length leaves out the terminating null; a missing key gives 0 and so an empty item.
        items[i].assign(item, item + length);
    }
    EnsureUnicodeFile(path);
    const std::vector<std::u16string> next =
        NextErrorLogItems(items, std::u16string(timeText.begin(), timeText.end()));
    // A null key deletes the whole section, so the old items must have been read by now.
    WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, path.c_str());
    for (size_t i = 0; i < next.size(); ++i)
        WritePrivateProfileStringW(section.c_str(), Wide(ErrorLogItemKey(i)).c_str(), Wide(next[i]).c_str(),
                                   path.c_str());
}

}  // namespace klv
