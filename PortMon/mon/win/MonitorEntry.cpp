// KLVMON's entry points: the module's load and unload, and the spooler's
// monitor initialisation that hands over the table of port functions.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <cstddef>
#include <cstring>

#include "PortMon/mon/win/PortTable.h"

namespace klv {
namespace {

// The spooler keeps this pointer for as long as the monitor is loaded.
MONITOR2 g_monitor2;

// Windows 2000 is major version 5, minor 0; older systems cannot host the
// monitor at all.
constexpr DWORD kWindows2000Major = 5;
constexpr DWORD kWindows2000Minor = 0;

}  // namespace
}  // namespace klv

using namespace klv;

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        OpenPortTable(module);
        DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        ClosePortTable();
    }
    return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return DllEntryPoint(module, reason, reserved);
}

extern "C" LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
    if (init == nullptr || monitor == nullptr || !init->bLocal) return nullptr;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwMajorVersion < kWindows2000Major) return nullptr;
    LoadPortTable();
    {
        PortTableLock hold;
        MONITOR2& m = g_monitor2;
        std::memset(&m, 0, sizeof m);
        // The table ends before the bidirectional slot on Windows 2000.
        const bool windows2000 =
            version.dwMajorVersion == kWindows2000Major && version.dwMinorVersion == kWindows2000Minor;
        m.cbSize = windows2000 ? static_cast<DWORD>(offsetof(MONITOR2, pfnSendRecvBidiDataFromPort))
                               : static_cast<DWORD>(sizeof(MONITOR2));
        m.pfnEnumPorts = klv::EnumPorts;
        m.pfnOpenPort = klv::OpenPort;
        m.pfnStartDocPort = klv::StartDocPort;
        m.pfnWritePort = klv::WritePort;
        m.pfnReadPort = klv::ReadPort;
        m.pfnEndDocPort = klv::EndDocPort;
        m.pfnClosePort = klv::EndDocPort;
        m.pfnGetPrinterDataFromPort = klv::GetPrinterDataFromPort;
        m.pfnXcvOpenPort = klv::XcvOpenPort;
        m.pfnXcvDataPort = klv::XcvDataPort;
        m.pfnXcvClosePort = klv::XcvClosePort;
        m.pfnShutdown = klv::Shutdown;
    }
    *monitor = static_cast<HANDLE>(init);
    return &g_monitor2;
}
