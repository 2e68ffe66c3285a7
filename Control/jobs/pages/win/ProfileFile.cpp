#include "Control/jobs/pages/win/ProfileFile.h"

#include <windows.h>

#include <vector>

namespace klv {

static std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

bool ProfileFile::WriteText(std::u16string_view key, std::u16string_view value) {
    return WritePrivateProfileStringW(section_.c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      file_.c_str()) != FALSE;
}

std::u16string ProfileFile::ReadText(std::u16string_view key, size_t capacity) {
    if (capacity == 0) return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetPrivateProfileStringW(section_.c_str(), Wide(key).c_str(), L"", buffer.data(),
                                                  static_cast<DWORD>(capacity), file_.c_str());
    return std::u16string(buffer.begin(), buffer.begin() + length);
}

int32_t ProfileFile::ReadInt(std::u16string_view key, int32_t defaultValue) {
    return static_cast<int32_t>(
        GetPrivateProfileIntW(section_.c_str(), Wide(key).c_str(), defaultValue, file_.c_str()));
}

}  // namespace klv
