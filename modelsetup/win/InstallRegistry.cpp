/*
 * Keeps the mask of chosen models as one REG_DWORD under kInstallKey in HKEY_LOCAL_MACHINE; a
 * value of another type counts as missing, so reading it gives 0 instead of foreign bytes.
 */
#include "modelsetup/win/InstallRegistry.h"

#include "common/framework/win/Registry.h"

namespace klv::install {
namespace {
constexpr wchar_t kModelsValue[] = L"InstallModels";
}

uint32_t ReadInstallModels() {
    DWORD mask = 0;
    DWORD type = 0;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kInstallKey, kModelsValue, &mask, sizeof mask, &type) ||
        type != REG_DWORD)
        return 0;
    return mask;
}

bool WriteInstallModels(uint32_t mask) {
    const DWORD value = mask;
    return WriteRegistryValue(HKEY_LOCAL_MACHINE, kInstallKey, kModelsValue, &value, sizeof value, REG_DWORD);
}

}  // namespace klv::install
