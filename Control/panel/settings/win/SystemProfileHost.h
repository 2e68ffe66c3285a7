#pragma once
// The settings file on Windows: the common application data folder from the
// registry and the system's profile functions.
#include "Control/panel/settings/ProfileHost.h"

namespace klv {

class SystemProfileHost : public ProfileHost {
public:
    bool CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) override;
    std::unique_ptr<ProfileSection> OpenSection(const std::u16string& path,
                                                std::u16string_view section) override;
};

// The process's one system host.
SystemProfileHost& GetSystemProfileHost();

// Start-up: the process's settings file through the system host, in the
// folder of the product-line word ("ZRV" for the control panel).
void InitSettingsFile(const wchar_t* productLine);

}  // namespace klv
