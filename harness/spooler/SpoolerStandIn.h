#pragma once
// Test control of the spooler stand-in (the winspool.drv that tests place
// beside their program). The printer calls themselves are the platform's own
// names; these set up and inspect the stand-in's printers.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

extern "C" {

// Forgets every printer, stored record and count.
void KlvSpoolReset();

// Adds a printer with its driver (model) and port names.
BOOL KlvSpoolAddPrinter(const wchar_t* printer, const wchar_t* driver, const wchar_t* port);

// Puts a job into the printer's queue (EnumJobs lists it) with its JOB_STATUS_ bits.
void KlvSpoolSetJobState(const wchar_t* printer, DWORD jobId, DWORD state);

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

// Marks the caller as a user without administrator rights: opening a printer
// for administration (PRINTER_ALL_ACCESS, PRINTER_ACCESS_ADMINISTER) is then
// refused with ERROR_ACCESS_DENIED, as the spooler refuses it.
void KlvSpoolSetStandardUser(BOOL standard);

// The user-interface library of the printer's driver: document and printer
// properties load it and hand its sheets to compstui, as the spooler does.
BOOL KlvSpoolSetDriverUi(const wchar_t* printer, const wchar_t* library);

// The dwAction of the last PRINTER_INFO_7 the printer was given (0 when none).
DWORD KlvSpoolPublishAction(const wchar_t* printer);

// Loads a port monitor as the spooler does (InitializePrintMonitor2 with
// bLocal as given) and serves other processes' transceive calls for it until
// it is unloaded. The monitor's table, or null. It is installed under the
// name "KLV" (the name its ports report): ",XcvMonitor KLV" reaches it, and
// ",XcvPort <name>" for each port it enumerates.
LPMONITOR2 KlvSpoolLoadMonitor(const wchar_t* path, BOOL local, HANDLE* monitorHandle);

// Shuts the monitor down and unloads it.
void KlvSpoolUnloadMonitor();

// The SetJob commands a job received, in order (their count is returned).
DWORD KlvSpoolJobCommands(const wchar_t* printer, DWORD jobId, DWORD* commands, DWORD capacity);

// The status text set on a job (its length is returned).
DWORD KlvSpoolJobStatus(const wchar_t* printer, DWORD jobId, wchar_t* status, DWORD capacity);

// The XcvData calls this process made since the last reset, one line each:
// "<command> <status>" ("<command> failed" when the call itself failed).
// Copies what fits into `log`; returns the full length.
DWORD KlvSpoolXcvLog(wchar_t* log, DWORD capacity);
}
