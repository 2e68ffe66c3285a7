#pragma once
// The stand-in's printers, jobs and loaded monitor, shared by its printer
// calls, its monitor host and its control calls.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace klv::spooler {

struct StoredPrinter {
    std::wstring driver;
    std::wstring port;
    std::map<DWORD, std::vector<BYTE>> devModes;  // level -> stored device settings
    std::map<DWORD, DWORD> writes;                // level -> SetPrinter calls
};

struct JobRecord {
    std::vector<DWORD> commands;  // SetJob commands in order
    std::wstring status;          // the status text set at level 1
};

struct SpoolerState {
    std::mutex lock;
    std::map<std::wstring, StoredPrinter> printers;
    std::map<std::pair<std::wstring, DWORD>, JobRecord> jobs;
    std::wstring driverDirectory = L"C:\\windows\\system32\\spool\\drivers\\x64";
    std::map<DWORD, bool> failingLevels;
};

SpoolerState& State();

// A transceive channel to the monitor: in this process when it hosts the
// monitor, else through the host's pipe.
struct XcvChannel {
    std::wstring object;
    ACCESS_MASK access = 0;
    HANDLE monitorHandle = nullptr;  // the monitor's own handle when local
};

// true for ",XcvPort <name>" / ",XcvMonitor <name>" (after an optional server);
// the object is what follows the blank.
bool ParseXcvName(const wchar_t* name, std::wstring& object);
bool OpenXcvChannel(XcvChannel& channel);
BOOL XcvTransact(const XcvChannel& channel, const wchar_t* command, const BYTE* input, DWORD inputSize,
                 BYTE* output, DWORD outputSize, DWORD* needed, DWORD* status);
void CloseXcvChannel(XcvChannel& channel);

}  // namespace klv::spooler
