#pragma once
// The printer's device settings as the spooler keeps them: the printer's own
// (level 2), the global default (level 8) and the per-user default (level 9).
#include <windows.h>

#include "common/settings/EngraverDevMode.h"

namespace klv {

// A zero-filled GlobalAlloc block of printer information at level 1, 2, 3, 4,
// 5, 7, 8 or 9, or null. The caller frees it with GlobalFree.
void* GetPrinterInfo(HANDLE printer, DWORD level);

// 1 with the driver (model) name in 32 characters; 0 with "UNKNOWN DRIVERNAME".
int GetPrinterDriverName(HANDLE printer, wchar_t* name);

// 1 with the printer's name in `limit` characters; 0 with "UNKNOWN CONTROLPANELNAME".
int GetPrinterName(HANDLE printer, wchar_t* name, size_t limit);

// Stores the record (merged, so a named settings file applies) as the
// printer's own, the global and the per-user settings. 1 only when all three
// were written. When the printer's own settings cannot be fetched nothing is
// written: stored settings are never replaced by defaults here.
int SaveToRegistry(HANDLE printer, const EngraverDevMode* record);

// 1 when the printer's stored record was valid and copied; 0 when defaults
// were used. A record of another driver build is reset: the stored copies are
// deleted, the defaults stored, and with `showMessage` the user is told.
int GetPrinterDevMode(HANDLE printer, EngraverDevMode* record, bool showMessage);

// Deletes the registry copies of the printer's settings; 1 when every deletion succeeded.
int DeleteDevModeKeys(HANDLE printer);

// 1 when the value was read into buffer (size in bytes, updated). A value of
// another type than `type`, or one longer than the buffer, is not read.
int ReadRegistryValue(HKEY root, const wchar_t* subkey, const wchar_t* name, void* buffer, DWORD* size,
                      DWORD type);

}  // namespace klv
