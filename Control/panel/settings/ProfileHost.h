#pragma once
// What the settings file needs of the system: where the common application
// data folder is, and a section of an ini-format file. The Windows host
// (win/) uses the registry and the system's profile functions; tests use
// sections held in memory.
#include <memory>
#include <string>
#include <string_view>

#include "Control/jobs/pages/ProfileSection.h"

namespace klv {

class ProfileHost {
public:
    // The common application data folder + "\KLV" + the product-line word
    // ("...\KLVZRV" for "ZRV"); false when the folder cannot be read.
    virtual bool CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) = 0;
    // A section of the file, read and written key by key; null when none can be had.
    virtual std::unique_ptr<ProfileSection> OpenSection(const std::u16string& path,
                                                        std::u16string_view section) = 0;

protected:
    ~ProfileHost() = default;
};

}  // namespace klv
