#pragma once
// The job path's helpers: spool file names and the start of the signal
// program in the control panel's session.
#include <windows.h>

#include "common/base/win/UniqueHandle.h"

namespace klv {

// "\\?\<common app data>\KLVZRV\KLVPRINTFILE-<port>.TMP" into `size` characters.
BOOL BuildSpoolFileName(wchar_t* buffer, size_t size, unsigned port);

// The common application data folder from the shell-folders registry value.
BOOL GetCommonAppDataDir(wchar_t* buffer, DWORD size);

// Starts `program` as the user of the running control panel; its process,
// for the caller to wait on, or an empty handle when the control panel is not
// running or the start failed.
UniqueHandle StartInUserSession(const wchar_t* program, const wchar_t* folder, const wchar_t* commandLine);

BOOL FileExists(const wchar_t* path);

}  // namespace klv
