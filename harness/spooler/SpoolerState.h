#pragma once
// The stand-in's printers, jobs and loaded monitor, shared by its printer
// calls, its monitor host and its control calls.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/framework/CriticalSection.h"

namespace klv::spooler {

struct StoredPrinter {
    std::wstring driver;
    std::wstring port;
    std::map<DWORD, std::vector<BYTE>> devModes;  // level -> stored device settings
    std::map<DWORD, DWORD> writes;                // level -> SetPrinter calls
    DWORD publishAction = 0;                      // the last PRINTER_INFO_7 dwAction set
    std::wstring userInterface;                   // the driver's user-interface library
};

struct JobRecord {
    std::vector<DWORD> commands;  // SetJob commands in order
    std::wstring status;          // the status text set at level 1
    bool queued = false;          // in the printer's queue (EnumJobs lists it)
    DWORD state = 0;              // JOB_STATUS_ bits
};

struct SpoolerState {
    CriticalSection lock;
    std::map<std::wstring, StoredPrinter> printers;
    std::wstring xcvLog;  // "<command> <status>" lines of the XcvData calls made here
    std::map<std::pair<std::wstring, DWORD>, JobRecord> jobs;
    std::wstring driverDirectory = L"C:\\windows\\system32\\spool\\drivers\\x64";
    std::map<DWORD, bool> failingLevels;
    bool standardUser = false;  // the caller has no administrator rights
};

SpoolerState& State();

// The printer a handle of this stand-in names (false for another handle or a
// transceive channel).
bool PrinterName(HANDLE handle, std::wstring& name);

enum class XcvKind : DWORD { Monitor = 1, Port = 2 };

// A transceive channel to the monitor: in this process when it hosts the
// monitor, else through the host's pipe.
struct XcvChannel {
    XcvKind kind = XcvKind::Monitor;
    std::wstring object;
    ACCESS_MASK access = 0;
    HANDLE monitorHandle = nullptr;  // the monitor's own handle when local
};

// true for ",XcvPort <name>" / ",XcvMonitor <name>" (after an optional server);
// the object is what follows the blank.
bool ParseXcvName(const wchar_t* name, XcvKind& kind, std::wstring& object);
// Opens the channel as the spooler does: only for the installed monitor's
// name or one of its ports (names compared without regard to case), and
// only when the monitor's own XcvOpenPort agrees. false with the last error.
bool OpenXcvChannel(XcvChannel& channel);
BOOL XcvTransact(const XcvChannel& channel, const wchar_t* command, const BYTE* input, DWORD inputSize,
                 BYTE* output, DWORD outputSize, DWORD* needed, DWORD* status);
void CloseXcvChannel(XcvChannel& channel);

}  // namespace klv::spooler
