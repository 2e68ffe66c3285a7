/*
 * Reads a registry string into a zeroed buffer and copies out the characters before the first
 * terminator.
 */
#include "Control/link/win/RegistryText.h"

#include "common/framework/win/Registry.h"

#include <vector>

namespace klv {

bool ReadMachineString(const wchar_t* keyPath, const wchar_t* valueName, size_t maxChars, std::wstring& out) {
    out.clear();
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    DWORD type = 0;
    DWORD bytes = 0;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, keyPath, valueName, buffer.data(),
                           static_cast<DWORD>(maxChars * sizeof(wchar_t)), &type, &bytes) ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The stored value need not be terminated: use only the bytes it returned.
    size_t chars = bytes / sizeof(wchar_t);
    // With 10 bytes returned, chars is 5: a terminator at index 3 leaves 3 characters, and without
    // one all 5 are taken.
    size_t used = 0;
    while (used < chars && buffer[used] != L'\0') ++used;
    out.assign(buffer.data(), used);
    return true;
}

}  // namespace klv
