/*
 * The value is set to the default before the read, because ReadSetting takes its current content
 * as the fallback.
 */
#include "Control/panel/settings/NamedSetting.h"

#include "Control/panel/settings/SettingsFile.h"

namespace klv {

NamedSetting::NamedSetting(const char16_t* key, int32_t defaultValue) : value(defaultValue), key_(key) {
    ReadSetting(key_, value);
}

bool NamedSetting::Set(int32_t newValue) {
    value = newValue;
    return WriteSetting(key_, value);
}

}  // namespace klv
