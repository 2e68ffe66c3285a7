/*
 * Reads one text value from the local machine hive into a caller's string, which is left empty on
 * failure.
 */
#include "RegistryText.h"

#include <vector>

namespace klv {

bool ReadMachineString(const wchar_t* keyPath, const wchar_t* valueName, size_t maxChars,
                       std::wstring& out) {
    out.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> buffer(maxChars + 1, L'\0');
    DWORD type = 0;
    // A stored terminator counts against this limit: maxChars 8 offers 16 bytes, so eight
    // characters plus terminator, 18 bytes, fail.
    DWORD bytes = static_cast<DWORD>(maxChars * sizeof(wchar_t));
    const LONG status = RegQueryValueExW(key, valueName, nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The stored value need not be terminated: use only the bytes it returned.
    size_t chars = bytes / sizeof(wchar_t);
    // Stops at the first null, so an empty value succeeds.
    size_t used = 0;
    while (used < chars && buffer[used] != L'\0') ++used;
    out.assign(buffer.data(), used);
    return true;
}

}  // namespace klv
