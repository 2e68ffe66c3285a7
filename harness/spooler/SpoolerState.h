#pragma once
// The stand-in's printers, shared by its printer calls and its control calls.
#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace klv::spooler {

struct StoredPrinter {
    std::wstring driver;
    std::wstring port;
    std::map<DWORD, std::vector<BYTE>> devModes;  // level -> stored device settings
    std::map<DWORD, DWORD> writes;                // level -> SetPrinter calls
};

struct SpoolerState {
    std::mutex lock;
    std::map<std::wstring, StoredPrinter> printers;
    std::wstring driverDirectory = L"C:\\windows\\system32\\spool\\drivers\\x64";
    std::map<DWORD, bool> failingLevels;
};

SpoolerState& State();

}  // namespace klv::spooler
