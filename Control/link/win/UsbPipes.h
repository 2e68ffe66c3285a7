#pragma once
// The engraver's USB device: found through its driver's registry keys and
// reached through three pipes opened as files.
#include <windows.h>

#include "Control/link/DeviceDiscovery.h"
#include "Control/link/Packets.h"

namespace klv {

class UsbPipes {
public:
    UsbPipes() = default;
    ~UsbPipes() { Close(); }
    UsbPipes(const UsbPipes&) = delete;
    UsbPipes& operator=(const UsbPipes&) = delete;

    // The driver's first device instance id into `dest` (cut to `capacity`);
    // also takes the product id. False (and `dest` empty) when not found.
    bool FindDevice(wchar_t* dest, size_t capacity);
    // The device's link as a path CreateFileW opens.
    bool GetDevicePath(wchar_t* dest, size_t capacity);
    // Number 0..2; anything else gives INVALID_HANDLE_VALUE without opening.
    static HANDLE OpenPipe(const wchar_t* devicePath, int number);
    // True only when all three pipes are open; a pipe that failed stays
    // invalid while the others stay open.
    bool Open();
    void Close();

    HANDLE statusPipe = INVALID_HANDLE_VALUE;
    HANDLE movePipe = INVALID_HANDLE_VALUE;
    HANDLE commandPipe = INVALID_HANDLE_VALUE;
    wchar_t productId[kProductIdChars + 1] = {};
};

// Whether the device behind an open pipe is a high-speed device.
bool IsHighSpeedDevice(HANDLE pipe);
// Asks the system to enumerate its devices again.
bool RescanDevices();

}  // namespace klv
