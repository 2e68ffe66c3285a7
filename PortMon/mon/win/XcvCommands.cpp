// The administration commands that reach the monitor through the spooler's
// transceive channel, and the monitor's remaining entry points.
#include <cstring>
#include <set>
#include <string>

#include "PortMon/mon/XcvRequest.h"
#include "PortMon/mon/win/PortTable.h"
// After windows.h: the parallel-port query codes need its types.
#include <winioctl.h>
#include <ntddpar.h>
#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {
namespace {

// XcvDataPort hands the parser's result back as its own return value, so these codes must equal
// the Windows ones; the build stops if they drift apart.
static_assert(kXcvSuccess == ERROR_SUCCESS && kXcvInvalidParameter == ERROR_INVALID_PARAMETER &&
              kXcvInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);

// Each transceive handle carries the access its client was granted, so one
// client's rights never pass to another.
struct XcvHandle {
    ACCESS_MASK granted;
};
// A handle is looked up here before it is dereferenced, so a value that was never opened, or is
// already closed, is turned away without reading its memory.
std::set<const XcvHandle*> g_xcvHandles;  // guarded by the port-table lock

// Room for six 16-bit characters: a name such as "ZRV-1" is five, plus the terminating null, which
// makes 12 bytes.
constexpr DWORD kPortNameBytes = 12;
constexpr wchar_t kMonitorUi[] = L"ZRVUI.dll";

std::u16string NameOf(const PortEntry& entry) { return reinterpret_cast<const char16_t*>(entry.portName); }

// Takes the first free slot, fills it with defaults (network id "ZRV", all address bits set) and
// returns its name; slot 1 becomes port number 2. The output is zeroed first because a full table
// also returns ERROR_SUCCESS: the caller has to recognise an empty name as "no port added".
DWORD AddPort(BYTE* output, DWORD outputSize, DWORD* needed) {
    *needed = kPortNameBytes;
    if (output == nullptr || outputSize < kPortNameBytes) return ERROR_INSUFFICIENT_BUFFER;
    std::memset(output, 0, kPortNameBytes);
    for (int slot = 0; slot < kPortSlots; ++slot) {
        PortEntry& entry = g_ports[slot];
        if (InUse(entry)) continue;
        std::memset(&entry, 0, sizeof entry);
        entry.spoolFile = INVALID_HANDLE_VALUE;
        if (LoadStringW(g_module, kMonitorNameString, entry.monitorName, 4) == 0) return ERROR_SUCCESS;
        const std::u16string name = protocol::PortName(slot + 1);
        CopyToField(reinterpret_cast<char16_t*>(entry.portName), 6, name);
        entry.config.cbSize = kPortConfigSize;
        entry.config.index = static_cast<uint8_t>(slot);
        entry.config.ipAddress = 0xFFFFFFFF;
        CopyToField(entry.config.networkId, u"ZRV");
        // The name goes out only once the profile holds the port, so a failed write shows as an
        // empty name too.
        if (WritePortProfile(entry.config, entry.portName))
            std::memcpy(output, entry.portName, kPortNameBytes);
        return ERROR_SUCCESS;
    }
    return ERROR_SUCCESS;
}

// Removes the port from the profile and then from the table. The profile write comes first because
// it needs entry.portName, which the memset clears. A name that matches no port changes nothing
// and still gives ERROR_SUCCESS.
DWORD DeletePort(const std::u16string& name) {
    bool anyLeft = false;
    for (PortEntry& entry : g_ports) {
        if (InUse(entry) && NameOf(entry) == name) {
            WriteProfileStringW(kProfileSection, entry.portName, nullptr);
            std::memset(&entry, 0, sizeof entry);
        }
        // Tested after the clearing above, so the deleted slot does not count as a port that is
        // left.
        anyLeft = anyLeft || InUse(entry);
    }
    if (!anyLeft) RemoveEmptyProfileSection();
    return ERROR_SUCCESS;
}

// The size includes the terminating null: nine characters and the null make 20 bytes.
DWORD MonitorUi(BYTE* output, DWORD outputSize, DWORD* needed) {
    *needed = sizeof kMonitorUi;
    if (output == nullptr || outputSize < sizeof kMonitorUi) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(output, kMonitorUi, sizeof kMonitorUi);
    return ERROR_SUCCESS;
}

// The needed size is set once the port is found, so an unknown name returns
// ERROR_INVALID_PARAMETER with `needed` untouched.
DWORD GetPort(const std::u16string& name, BYTE* output, DWORD outputSize, DWORD* needed) {
    for (const PortEntry& entry : g_ports) {
        if (!InUse(entry) || NameOf(entry) != name) continue;
        *needed = sizeof(PortConfig);
        if (output == nullptr || outputSize < sizeof(PortConfig)) return ERROR_INSUFFICIENT_BUFFER;
        std::memcpy(output, &entry.config, sizeof(PortConfig));
        return ERROR_SUCCESS;
    }
    return ERROR_INVALID_PARAMETER;
}

DWORD SetPort(PortConfig config) {
    if (!InUse(g_ports[config.index])) return ERROR_INVALID_PARAMETER;
    PortEntry& entry = g_ports[config.index];
    // Written over in place: a failed write leaves the stored value as it was.
    if (!WritePortProfile(config, entry.portName)) return ERROR_INVALID_PARAMETER;
    config.acknowledged = entry.config.acknowledged;  // only "Acknowledge" sets it
    entry.config = config;
    // Runs after the new record is in the entry, since it is given nothing but the entry to work
    // from.
    UpdatePortDescription(entry);
    return ERROR_SUCCESS;
}

// Port numbers count from 1 and slots from 0: port 3 is slot 2. The flag is set before the wake-up
// so that whoever is woken finds it set.
DWORD Acknowledge(int portNumber) {
    const int slot = portNumber - 1;
    if (!InUse(g_ports[slot])) return ERROR_INVALID_PARAMETER;
    g_ports[slot].config.acknowledged = 1;
    WakeHandOver(slot);
    return ERROR_SUCCESS;
}

// The device queries the spooler itself sends to a port; nothing else reaches
// DeviceIoControl.
bool IsSpoolerQuery(DWORD controlId) {
    return controlId == IOCTL_PAR_QUERY_DEVICE_ID || controlId == IOCTL_PAR_QUERY_RAW_DEVICE_ID;
}

}  // namespace

BOOL WINAPI XcvOpenPort(HANDLE, LPCWSTR, ACCESS_MASK granted, PHANDLE handle) {
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* xcv = new XcvHandle{granted};
    PortTableLock hold;
    g_xcvHandles.insert(xcv);
    *handle = xcv;
    return TRUE;
}

DWORD WINAPI XcvDataPort(HANDLE handle, LPCWSTR command, PBYTE input, DWORD inputSize, PBYTE output,
                         DWORD outputSize, PDWORD needed) {
    // Held for the whole command, so two clients' commands cannot interleave on the table and the
    // handle cannot be closed while it is in use.
    PortTableLock hold;
    const auto* xcv = static_cast<const XcvHandle*>(handle);
    if (g_xcvHandles.count(xcv) == 0) return ERROR_INVALID_PARAMETER;
    // Applies to every command, the reading ones included: a client without administer access gets
    // nothing from this channel.
    if ((xcv->granted & SERVER_ACCESS_ADMINISTER) == 0) return ERROR_ACCESS_DENIED;
    if (command == nullptr || needed == nullptr) return ERROR_INVALID_PARAMETER;
    XcvRequest request;
    const DWORD parsed =
        ParseXcvRequest(reinterpret_cast<const char16_t*>(command), input, inputSize, request);
    if (parsed != kXcvSuccess) return parsed;
    switch (request.command) {
    case XcvCommand::Add: return AddPort(output, outputSize, needed);
    case XcvCommand::Delete: return DeletePort(request.portName);
    case XcvCommand::MonitorUi: return MonitorUi(output, outputSize, needed);
    case XcvCommand::Get: return GetPort(request.portName, output, outputSize, needed);
    case XcvCommand::Set: return SetPort(request.config);
    case XcvCommand::Acknowledge: return Acknowledge(request.portNumber);
    }
    return ERROR_INVALID_PARAMETER;
}

BOOL WINAPI XcvClosePort(HANDLE handle) {
    auto* xcv = static_cast<XcvHandle*>(handle);
    {
        PortTableLock hold;
        // Erasing under the lock decides who frees the handle: of two closes of the same handle
        // one finds it and the other returns FALSE. Once it is out of the set XcvDataPort refuses
        // it, so the delete can follow after the lock is released.
        if (g_xcvHandles.erase(xcv) == 0) return FALSE;
    }
    delete xcv;
    return TRUE;
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD controlId, LPWSTR, LPWSTR input, DWORD inputSize,
                                   LPWSTR output, DWORD outputSize, LPDWORD returned) {
    const int slot = PortSlot(port);
    if (slot < 0) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    const HANDLE file = g_ports[slot].spoolFile;
    // Both values mean that no file is open: a cleared entry holds null, a newly added one
    // INVALID_HANDLE_VALUE.
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsSpoolerQuery(controlId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return DeviceIoControl(file, controlId, input, inputSize, output, outputSize, returned, nullptr);
}

VOID WINAPI Shutdown(HANDLE) {
    PortTableLock hold;
    for (int slot = 0; slot < kPortSlots; ++slot) {
        // A job started and never ended would keep its file locked for good.
        PortEntry& entry = g_ports[slot];
        if (HasOpenJob(entry)) CloseHandle(entry.spoolFile);
        if (entry.printer != nullptr) ClosePrinter(entry.printer);
        std::memset(&entry, 0, sizeof entry);
        // Set after the memset, which would otherwise wipe it.
        g_ports[slot].config.acknowledged = 1;
    }
    CountShutdown();
    // The wake-ups come last, when every slot is cleared and acknowledged and the shutdown is
    // counted.
    for (int slot = 0; slot < kPortSlots; ++slot) WakeHandOver(slot);
}

}  // namespace klv
