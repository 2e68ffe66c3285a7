#pragma once
// Fills the client call table from a Firebird client library loaded at run
// time (the Windows build links no import library of it).
#include <windows.h>

#include "common/materials/FirebirdClient.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

// The library the Windows build looks for, by the system's search order.
inline constexpr wchar_t kFirebirdClientLibrary[] = L"fbclient.dll";

// True when the library loaded and has every call of the table; the module
// then stays loaded in `module`. On false the table is left empty.
bool LoadFirebirdClient(const wchar_t* library, FirebirdClient& table, UniqueModule& module);

}  // namespace klv
