#include "Control/panel/settings/win/SystemProfileHost.h"

#include <windows.h>

#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/win/SharedFolder.h"

namespace klv {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

bool SystemProfileHost::CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) {
    const std::wstring word(productLine.begin(), productLine.end());
    wchar_t path[MAX_PATH] = {};
    if (!GetCommonAppDataPath(path, MAX_PATH, word.c_str())) return false;
    folder.assign(reinterpret_cast<const char16_t*>(path));
    return true;
}

uint32_t SystemProfileHost::ReadProfileInt(const std::u16string& path, const char16_t* section,
                                           const char16_t* key, int32_t defaultValue) {
    return GetPrivateProfileIntW(Wide(section), Wide(key), defaultValue, Wide(path.c_str()));
}

bool SystemProfileHost::WriteProfileText(const std::u16string& path, const char16_t* section,
                                         const char16_t* key, const std::u16string& text) {
    return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(text.c_str()), Wide(path.c_str())) !=
           FALSE;
}

SystemProfileHost& GetSystemProfileHost() {
    static SystemProfileHost host;
    return host;
}

void InitSettingsFile(const wchar_t* productLine) {
    InitSettingsFile(GetSystemProfileHost(), reinterpret_cast<const char16_t*>(productLine));
}

}  // namespace klv
