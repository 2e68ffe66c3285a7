#pragma once
// Engraver settings files on disk for the library's pages: the file written
// from a block or read into one, another model's file imported only when the
// user says so.
#include <windows.h>

#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

// 1 written, 0 when the file cannot be created or a key not written.
int WriteEngraverSettingsFile(const wchar_t* path, const PrinterSettings& block);
// 1 read, 0 when the file cannot be opened or the user declined another
// model's file (the block then stays as it was).
int ReadEngraverSettingsFile(HWND owner, const wchar_t* path, PrinterSettings& block);

}  // namespace klv::zrvgui
