#include "common/taper/win/ProfileTaperFile.h"

#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The new file is written beside the old one, so that the replacement is a
// rename within one folder.
constexpr wchar_t kNewFileSuffix[] = L".new";
// A file that starts with the UTF-16 byte-order mark is kept in UTF-16 by the
// profile functions, so names with letters outside the ANSI code page survive.
constexpr BYTE kUtf16ByteOrderMark[] = {0xFF, 0xFE};

bool CreateUnicodeProfileFile(const wchar_t* path) {
    UniqueHandle file(
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), kUtf16ByteOrderMark, sizeof kUtf16ByteOrderMark, &written, nullptr) &&
           written == sizeof kUtf16ByteOrderMark;
}

}  // namespace

bool ProfileTaperFile::Read(std::u16string_view section, std::u16string_view key, size_t limit,
                            std::u16string& value) const {
    // A default that no real value can equal tells a missing key from an empty one.
    static const wchar_t kMissing[] = L"\x01missing\x01";
    std::wstring text(limit + 1, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), kMissing, text.data(),
                                 static_cast<DWORD>(text.size()), path_.c_str());
    text.resize(length);
    if (text == kMissing) return false;
    value.assign(text.begin(), text.end());
    return true;
}

bool ProfileTaperFile::Write(std::u16string_view section, std::u16string_view key,
                             std::u16string_view value) {
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      path_.c_str()) != FALSE;
}

std::vector<TaperProfile> ReadTaperProfileFile(const wchar_t* path, const TaperFileForm& form) {
    if (path == nullptr || *path == L'\0') return {};
    return ReadTaperProfiles(ProfileTaperFile(path), form);
}

bool ReplaceTaperFile(const wchar_t* path, const std::function<bool(TaperIniSink& file)>& fill) {
    if (path == nullptr || *path == L'\0') return false;
    const std::wstring newPath = std::wstring(path) + kNewFileSuffix;
    if (!CreateUnicodeProfileFile(newPath.c_str())) return false;
    ProfileTaperFile newFile(newPath);
    const bool written = fill(newFile);
    // The profile functions may keep what they wrote in a cache: flushed
    // before the file is moved (the flush's answer means nothing).
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, newPath.c_str());
    if (written && MoveFileExW(newPath.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);  // forget any cached old text
        return true;
    }
    DeleteFileW(newPath.c_str());
    return false;
}

bool SaveTaperProfileFile(const wchar_t* path, const std::vector<std::u16string>& customEntries,
                          const TaperFileForm& form) {
    return ReplaceTaperFile(
        path, [&](TaperIniSink& file) { return WriteTaperProfiles(customEntries, form, file); });
}

}  // namespace klv
