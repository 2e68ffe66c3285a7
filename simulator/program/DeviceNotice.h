#pragma once
// What the system's USB stack does when an engraver is plugged in or pulled
// out, done for the stand-in engraver: its device interface gets a name,
// the windows that watch the USB device interface class are told with
// WM_DEVICECHANGE, and a removed device leaves no enumeration entry behind.
#include <windows.h>

#include <string>
#include <vector>

namespace klv::sim {

// The interface class of every USB device.
constexpr GUID kUsbDeviceInterfaceClass = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// "\\?\USB#Vid_<vendor>&Pid_<product>#<instance>#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"
std::wstring DeviceInterfaceName(const std::wstring& productId, const std::wstring& instanceId);

// Sends WM_DEVICECHANGE with DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE and
// a device interface broadcast of that name to every top-level window of the
// given classes. The system tells the windows that registered for the class;
// which windows those are is the system's secret, so the stand-in is given
// their classes. Each send waits at most `timeoutMs`. Returns how many
// windows answered.
int AnnounceDevice(bool arrival, const std::wstring& interfaceName, const std::vector<std::wstring>& classes,
                   DWORD timeoutMs);

// Removes what the simulator's start wrote: the driver's first device
// instance and the device's enumeration key. False when either stays.
bool RemoveDeviceRegistration(const std::wstring& productId, const std::wstring& instanceId);

}  // namespace klv::sim
