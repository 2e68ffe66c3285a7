#pragma once
// The monitor's state: four port entries in one process-wide table under one
// lock, and the operations on the table itself.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include "PortMon/mon/PortConfig.h"

namespace klv {

struct PortEntry {
    wchar_t portName[6];
    wchar_t monitorName[4];
    wchar_t description[32];
    PortConfig config;
    HANDLE spoolFile;  // null or INVALID_HANDLE_VALUE when no job is open
    HANDLE printer;    // spooler printer of the open job
    DWORD jobId;
};

constexpr int kPortSlots = 4;
constexpr UINT kMonitorNameString = 1;
constexpr UINT kUnconfiguredString = 2;
constexpr wchar_t kProfileSection[] = L"ZRV";

extern PortEntry g_ports[kPortSlots];
extern HMODULE g_module;

// The table's life with the module: events and lock made when the module
// is loaded and released when it is unloaded; the stored ports read when the
// spooler starts the monitor (an empty profile section is removed then).
void OpenPortTable(HMODULE module);
void ClosePortTable();
void LoadPortTable();

void LockPortTable();
void UnlockPortTable();

// Scoped hold of the port-table lock.
struct PortTableLock {
    PortTableLock() { LockPortTable(); }
    ~PortTableLock() { UnlockPortTable(); }
    PortTableLock(const PortTableLock&) = delete;
    PortTableLock& operator=(const PortTableLock&) = delete;
};

// The slot of a port handle (the address of its entry), or -1.
int PortSlot(HANDLE port);

bool InUse(const PortEntry& entry);
bool HasOpenJob(const PortEntry& entry);

// Wakes a hand-over waiting on the slot (acknowledgement or shutdown).
void WakeHandOver(int slot);
HANDLE HandOverEvent(int slot);
// Counts shutdowns, so that a waiting hand-over can tell one happened.
LONG ShutdownCount();
void CountShutdown();

BOOL WritePortProfile(const PortConfig& config, const wchar_t* portName);
// Deletes the section of stored ports once no key is left in it.
void RemoveEmptyProfileSection();
void UpdatePortDescription(PortEntry& entry);

BOOL WINAPI EnumPorts(HANDLE monitor, LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                      LPDWORD returned);
BOOL WINAPI OpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle);

// The job path (SpoolJob.cpp).
BOOL WINAPI StartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL WINAPI WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL WINAPI ReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL WINAPI EndDocPort(HANDLE port);

// Administration (XcvCommands.cpp).
BOOL WINAPI XcvOpenPort(HANDLE monitor, LPCWSTR object, ACCESS_MASK granted, PHANDLE handle);
DWORD WINAPI XcvDataPort(HANDLE xcv, LPCWSTR command, PBYTE input, DWORD inputSize, PBYTE output,
                         DWORD outputSize, PDWORD needed);
BOOL WINAPI XcvClosePort(HANDLE xcv);
BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD controlId, LPWSTR valueName, LPWSTR input,
                                   DWORD inputSize, LPWSTR output, DWORD outputSize, LPDWORD returned);
VOID WINAPI Shutdown(HANDLE monitor);

}  // namespace klv
