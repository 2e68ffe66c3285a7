/*
 * Finds a text by trying the string ids for the chosen language in order, and reads that
 * language's index from the registry.
 */
#include "modelsetup/win/InstallStrings.h"

#include "common/framework/win/Registry.h"
#include "modelsetup/InstallRules.h"
#include "modelsetup/win/InstallRegistry.h"

namespace klv::install {

// A candidate whose string is missing or empty loads with length 0 and the next one is tried; 0
// means none was found.
int InstallStrings::Load(uint32_t id, char16_t* buffer, int capacity) const {
    if (buffer == nullptr || capacity <= 0) return 0;
    uint32_t ids[2] = {};
    const size_t n = LocalizedIdCandidates(language_, id, ids);
    for (size_t i = 0; i < n; ++i) {
        const int length = LoadStringW(module_, ids[i], reinterpret_cast<wchar_t*>(buffer), capacity);
        if (length > 0) return length;
    }
    return 0;
}

uint32_t ReadLanguageIndex() {
    DWORD value = 0;
    DWORD type = 0;
    const bool read =
        ReadRegistryValue(HKEY_LOCAL_MACHINE, kInstallKey, L"Language", &value, sizeof value, &type) &&
        type == REG_DWORD;
    return LanguageIndex(read, value);
}

}  // namespace klv::install
