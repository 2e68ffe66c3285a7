/*
 * Builds the path from the ProgramFiles variable and turns the product version in the library's
 * version resource into text; each failure on the way gives an empty string.
 */
#include "settingsui/win/LibraryVersion.h"

#include <windows.h>

#include <memory>
#include <new>

#include "settingsui/core/VersionWords.h"

namespace klv::zrvgui {
namespace {

constexpr DWORD kPathChars = MAX_PATH;
constexpr wchar_t kLibraryBesideDatabase[] = L"\\KLVDB\\ZRVGUI.DLL";

}  // namespace

std::wstring InstalledLibraryVersion() {
    wchar_t folder[kPathChars] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"ProgramFiles", folder, kPathChars);
    // When the buffer is too small the call answers the size it needs, so a length of kPathChars
    // or more means that folder holds no usable path.
    if (length == 0 || length >= kPathChars) return {};
    const std::wstring path = std::wstring(folder) + kLibraryBesideDatabase;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return {};
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[size]);
    if (!data || !::GetFileVersionInfoW(path.c_str(), 0, size, data.get())) return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block is not copied: fixed points into data, which must outlive its use.
    if (!::VerQueryValueW(data.get(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixed == nullptr || fixedSize < sizeof *fixed)
        return {};
    const std::u16string text =
        VersionTextOfProductWords(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    return std::wstring(text.begin(), text.end());
}

}  // namespace klv::zrvgui
