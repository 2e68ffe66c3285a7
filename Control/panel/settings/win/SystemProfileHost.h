#pragma once
// The settings file on Windows: the common application data folder from the
// registry and the system's private-profile (ini) functions.
#include "Control/panel/settings/ProfileHost.h"

namespace klv {

class SystemProfileHost : public ProfileHost {
public:
    bool CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) override;
    uint32_t ReadProfileInt(const std::u16string& path, const char16_t* section, const char16_t* key,
                            int32_t defaultValue) override;
    bool WriteProfileText(const std::u16string& path, const char16_t* section, const char16_t* key,
                          const std::u16string& text) override;
};

// The process's one system host.
SystemProfileHost& GetSystemProfileHost();

// Start-up: the process's settings file through the system host, in the
// folder of the product-line word ("ZRV" for the control panel).
void InitSettingsFile(const wchar_t* productLine);

}  // namespace klv
