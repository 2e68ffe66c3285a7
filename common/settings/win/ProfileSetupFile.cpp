#include "common/settings/win/ProfileSetupFile.h"

#include <string>

#include "common/base/Utf16.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

const char16_t* U(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

constexpr DWORD kValueBuffer = 1025;  // a value is read as at most 1024 characters

// The profile reader drops one pair of quotes round a whole value, so a value
// that starts and ends with the same quote gets an outer pair to lose.
bool NeedsOuterQuotes(std::u16string_view value) {
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
           value.back() == value.front();
}

}  // namespace

bool ProfileSetupFile::FirstSection(std::u16string& name) const {
    wchar_t names[4096];
    const DWORD n = GetPrivateProfileSectionNamesW(names, ARRAYSIZE(names), path_);
    name.clear();
    if (n == 0) return false;
    name = U(names);
    return true;
}

bool ProfileSetupFile::ReadValue(std::u16string_view section, std::u16string_view key,
                                 std::u16string& value) const {
    // A default that no real value can equal tells a missing key from an empty one.
    static const wchar_t kMissing[] = L"\x01missing\x01";
    wchar_t text[kValueBuffer];
    GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), kMissing, text, kValueBuffer, path_);
    if (wcscmp(text, kMissing) == 0) return false;
    value = U(text);
    return true;
}

bool ProfileSetupFile::WriteValue(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view value) {
    std::wstring text = Wide(value);
    if (NeedsOuterQuotes(value)) text = L"\"" + text + L"\"";
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), text.c_str(), path_) != FALSE;
}

int LoadDevModeFile(const wchar_t* path, EngraverDevMode& record, wchar_t* section) {
    if (path == nullptr) return kSetupCannotOpen;
    // Only whether the file opens is asked: the profile calls read it.
    if (!UniqueHandle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)))
        return kSetupCannotOpen;
    const ProfileSetupFile setup(path);
    std::u16string foreign;
    const int result = LoadDevModeFile(setup, record, &foreign);
    if (result == kSetupOtherModel && section != nullptr)
        CopyToField(reinterpret_cast<char16_t*>(section), 32, foreign);
    return result;
}

int SaveDevModeFile(const wchar_t* path, const EngraverDevMode& record) {
    if (path == nullptr) return 0;
    // Emptied first, so that no section of an earlier file stays behind.
    if (!UniqueHandle(
            CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)))
        return 0;
    ProfileSetupFile setup(path);
    return SaveDevModeFile(setup, record) ? 1 : 0;
}

}  // namespace klv
