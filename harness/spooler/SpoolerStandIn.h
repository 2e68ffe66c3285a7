#pragma once
// Test control of the spooler stand-in (the winspool.drv that tests place
// beside their program). The printer calls themselves are the platform's own
// names; these set up and inspect the stand-in's printers.
#include <windows.h>

extern "C" {

// Forgets every printer, stored record and count.
void KlvSpoolReset();

// Adds a printer with its driver (model) and port names.
BOOL KlvSpoolAddPrinter(const wchar_t* printer, const wchar_t* driver, const wchar_t* port);

// The folder GetPrinterDriverDirectory reports.
void KlvSpoolSetDriverDirectory(const wchar_t* folder);

// The device settings stored at level 2, 8 or 9 (null clears them).
BOOL KlvSpoolSetStored(const wchar_t* printer, DWORD level, const void* devMode, DWORD size);

// Copies the stored settings; returns their size (0 when none).
DWORD KlvSpoolGetStored(const wchar_t* printer, DWORD level, void* buffer, DWORD size);

// How often SetPrinter wrote the level.
DWORD KlvSpoolWriteCount(const wchar_t* printer, DWORD level);

// Makes GetPrinter at the level fail from now on (or work again).
void KlvSpoolFailLevel(DWORD level, BOOL fail);

}
