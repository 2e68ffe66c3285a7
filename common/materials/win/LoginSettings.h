#pragma once
// The materials database login of the installation, kept in the registry:
// "DatabaseUser" (text) and "DatabasePassword" (the password's bytes
// protected for the machine with CryptProtectData, so that every user of the
// machine can use it but the registry never holds it in the clear).
#include <windows.h>

#include "common/materials/MaterialDatabaseHost.h"

namespace klv {

inline constexpr wchar_t kLoginSettingsKey[] = L"Software\\KLV\\NRQ";  // under HKEY_LOCAL_MACHINE
inline constexpr wchar_t kDatabaseUserValue[] = L"DatabaseUser";
inline constexpr wchar_t kDatabasePasswordValue[] = L"DatabasePassword";

// Missing values leave the defaults (the default user, no password). False
// when a value exists but cannot be read: wrong type, not unprotectable, or
// not convertible to the process code page.
bool ReadDatabaseLogin(HKEY root, const wchar_t* key, DatabaseLogin& login);

}  // namespace klv
