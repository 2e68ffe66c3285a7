/*
 * Hands callers the installed device control or, with none installed, a static one that passes
 * both requests to Windows. The installed pointer is borrowed and never deleted here, so a
 * replacement must outlive its use.
 */
#include "Control/link/win/DeviceControl.h"

#include <cfgmgr32.h>

namespace klv {

namespace {

constexpr DWORD kGetConfigurationIoctl = 0x220000;

class SystemDeviceControl final : public DeviceControl {
public:
    bool QueryConfiguration(HANDLE pipe, BYTE* buffer, DWORD capacity, DWORD* returned) override {
        return DeviceIoControl(pipe, kGetConfigurationIoctl, nullptr, 0, buffer, capacity, returned,
                               nullptr) != FALSE;
    }
    bool Reenumerate() override {
        DEVINST root = 0;
        // A null device ID selects the root node, so the re-enumeration starts at the top of the
        // tree.
        if (CM_Locate_DevNodeW(&root, nullptr, 0) != CR_SUCCESS) return false;
        return CM_Reenumerate_DevNode(root, 0) == CR_SUCCESS;
    }
};

SystemDeviceControl gSystemControl;
DeviceControl* gInstalled = nullptr;

}  // namespace

DeviceControl& CurrentDeviceControl() { return gInstalled != nullptr ? *gInstalled : gSystemControl; }

void SetDeviceControl(DeviceControl* control) { gInstalled = control; }

}  // namespace klv
