/*
 * Handles one registry value per call: the key is opened or created, used once, and closed by its
 * UniqueRegistryKey on return.
 */
#include "common/framework/win/Registry.h"

#include "common/base/win/UniqueHandle.h"

namespace klv {

bool ReadRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, void* data, DWORD size,
                       DWORD* type, DWORD* bytesRead) {
    UniqueRegistryKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return false;
    DWORD bytes = size;
    const LONG status = RegQueryValueExW(key.Get(), name, nullptr, type, static_cast<BYTE*>(data), &bytes);
    // The size is passed on even when the read fails: an 8-byte buffer for a 20-byte value returns
    // false with 20 here. A key that cannot be opened leaves it unset.
    if (bytesRead) *bytesRead = bytes;
    return status == ERROR_SUCCESS;
}

bool WriteRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, const void* data, DWORD size,
                        DWORD type) {
    UniqueRegistryKey key;
    wchar_t emptyClass[] = L"";
    if (RegCreateKeyExW(root, subkey, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
    return status == ERROR_SUCCESS;
}

}  // namespace klv
