#pragma once
// The two device requests that no pipe can answer: the driver's configuration
// descriptor query and the re-enumeration of the device tree. The engraver
// simulator installs its own answers here.
#include <windows.h>

namespace klv {

class DeviceControl {
public:
    virtual ~DeviceControl() = default;
    // DeviceIoControl(handle, 0x220000) into `buffer`; false on failure.
    virtual bool QueryConfiguration(HANDLE pipe, BYTE* buffer, DWORD capacity, DWORD* returned) = 0;
    // CM_Locate_DevNodeW for the root node, then CM_Reenumerate_DevNode.
    virtual bool Reenumerate() = 0;
};

// The installed device control, the system's own unless replaced.
DeviceControl& CurrentDeviceControl();
// Installs a replacement; null restores the system's.
void SetDeviceControl(DeviceControl* control);

}  // namespace klv
