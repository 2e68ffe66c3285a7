#pragma once
// One registry value read or written at a time; every key handle is closed
// on every path.
#include <windows.h>

namespace klv {

// False when the key cannot be opened or the value cannot be read (missing,
// or larger than the buffer). The stored type goes to *type and the number of
// bytes read to *bytesRead when given.
bool ReadRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, void* data, DWORD size,
                       DWORD* type, DWORD* bytesRead = nullptr);

// Creates every missing key of the subkey path, then sets the value.
bool WriteRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, const void* data, DWORD size,
                        DWORD type);

}  // namespace klv
