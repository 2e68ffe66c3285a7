/*
 * Gives the settings code its Windows back end: the common application data folder for a product
 * line, and profile sections by path and name. Text crosses between char16_t and wchar_t here,
 * which are both 16 bits wide on Windows.
 */
#include "Control/panel/settings/win/SystemProfileHost.h"

#include <windows.h>

#include <new>

#include "Control/jobs/pages/win/ProfileFile.h"
#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/win/SharedFolder.h"

namespace klv {
namespace {

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool SystemProfileHost::CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) {
    wchar_t path[MAX_PATH] = {};
    if (!GetCommonAppDataPath(path, MAX_PATH, Wide(productLine).c_str())) return false;
    folder.assign(reinterpret_cast<const char16_t*>(path));
    return true;
}

std::unique_ptr<ProfileSection> SystemProfileHost::OpenSection(const std::u16string& path,
                                                               std::u16string_view section) {
    // With nothrow new, a failed allocation of the ProfileFile gives a null pointer instead of an
    // exception, so the caller has to test the result.
    return std::unique_ptr<ProfileSection>(new (std::nothrow) ProfileFile(Wide(path), Wide(section)));
}

SystemProfileHost& GetSystemProfileHost() {
    static SystemProfileHost host;
    return host;
}

void InitSettingsFile(const wchar_t* productLine) {
    InitSettingsFile(GetSystemProfileHost(), reinterpret_cast<const char16_t*>(productLine));
}

}  // namespace klv
