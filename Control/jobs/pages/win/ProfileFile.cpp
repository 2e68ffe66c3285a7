/*
 * Implements the profile section on the Windows private-profile calls. Each method names the
 * stored section and file again, so no file handle is held between calls and a value written by
 * one call can be read by the next.
 */
#include "Control/jobs/pages/win/ProfileFile.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace klv {

// Copies unit by unit; wchar_t is 16 bits here, so surrogate pairs pass through unchanged.
static std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

bool ProfileFile::WriteText(std::u16string_view key, std::u16string_view value) {
    return WritePrivateProfileStringW(section_.c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      file_.c_str()) != FALSE;
}

std::u16string ProfileFile::ReadText(std::u16string_view key, size_t capacity) {
    if (capacity == 0) return {};
    // The capacity includes the terminator: 32 returns at most 31 characters, and longer values
    // are cut.
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetPrivateProfileStringW(section_.c_str(), Wide(key).c_str(), L"", buffer.data(),
                                                  static_cast<DWORD>(capacity), file_.c_str());
    return std::u16string(buffer.begin(), buffer.begin() + length);
}

int32_t ProfileFile::ReadInt(std::u16string_view key, int32_t defaultValue) {
    // The system returns an unsigned value; the cast brings a stored -1 back as -1.
    return static_cast<int32_t>(
        GetPrivateProfileIntW(section_.c_str(), Wide(key).c_str(), defaultValue, file_.c_str()));
}

bool ProfileFile::WriteStruct(std::u16string_view key, const void* data, size_t size) {
    return WritePrivateProfileStructW(section_.c_str(), Wide(key).c_str(), const_cast<void*>(data),
                                      static_cast<UINT>(size), file_.c_str()) != FALSE;
}

bool ProfileFile::ReadStruct(std::u16string_view key, void* data, size_t size) {
    // The system decodes into the buffer before it checks the sum.
    std::vector<uint8_t> block(size);
    if (!GetPrivateProfileStructW(section_.c_str(), Wide(key).c_str(), block.data(), static_cast<UINT>(size),
                                  file_.c_str()))
        return false;
    // Reached only when the size and checksum matched, so a failed read leaves the caller's data
    // as it was.
    std::copy(block.begin(), block.end(), static_cast<uint8_t*>(data));
    return true;
}

}  // namespace klv
