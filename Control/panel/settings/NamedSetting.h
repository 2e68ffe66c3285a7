#pragma once
// One integer of the settings file together with its key: read at
// construction (the default when the file or key is missing), written at
// once by Set.
#include <cstdint>

namespace klv {

class NamedSetting {
public:
    // The key must outlive the setting (the keys are constants of SettingsFile.h).
    NamedSetting(const char16_t* key, int32_t defaultValue);

    // Stores the value and writes it; the write's result.
    bool Set(int32_t newValue);
    const char16_t* Key() const { return key_; }

    int32_t value;  // the owner reads and changes it directly

private:
    const char16_t* key_;
};

}  // namespace klv
