#pragma once
// What the settings file needs of the system: where the common application
// data folder is, and the ini-file calls. The Windows host (win/) uses the
// registry and the private-profile functions; tests use an in-memory one.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

class ProfileHost {
public:
    // The common application data folder + "\KLV" + the product-line word
    // ("...\KLVZRV" for "ZRV"); false when the folder cannot be read.
    virtual bool CommonAppDataPath(std::u16string_view productLine, std::u16string& folder) = 0;
    // The key's value read as an integer, as the system's ini reader returns
    // it (a 32-bit unsigned word); defaultValue when the file or key is missing.
    virtual uint32_t ReadProfileInt(const std::u16string& path, const char16_t* section, const char16_t* key,
                                    int32_t defaultValue) = 0;
    virtual bool WriteProfileText(const std::u16string& path, const char16_t* section, const char16_t* key,
                                  const std::u16string& text) = 0;

protected:
    ~ProfileHost() = default;
};

}  // namespace klv
