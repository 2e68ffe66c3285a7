#include "common/framework/win/Registry.h"

namespace klv {

bool ReadRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, void* data, DWORD size,
                       DWORD* type, DWORD* bytesRead) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD bytes = size;
    const LONG status = RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    if (bytesRead) *bytesRead = bytes;
    return status == ERROR_SUCCESS;
}

bool WriteRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, const void* data, DWORD size,
                        DWORD type) {
    HKEY key = nullptr;
    wchar_t emptyClass[] = L"";
    if (RegCreateKeyExW(root, subkey, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace klv
