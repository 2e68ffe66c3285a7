#pragma once
// The text rules of finding the engraver: the driver's first device instance
// "USB\Vid_xxxx&Pid_yyyy\<instance>", the key of its device parameters, and
// its symbolic link turned into a path CreateFileW opens. Every rule reads
// only the characters the value holds.
#include <cstddef>
#include <cstdint>
#include <string>

namespace klv {

constexpr size_t kProductIdChars = 4;
constexpr size_t kProductIdAt = 17;
constexpr size_t kInstanceIdAt = 22;
constexpr size_t kDevicePathChars = 256;

// The engraver's USB vendor id, four upper-case hexadecimal digits; a value
// of the installation, set when building (KLV_USB_VENDOR_ID).
const char16_t* UsbVendorId();

struct DeviceInstance {
    char16_t productId[kProductIdChars + 1] = {};
    std::u16string instanceId;  // cut to the caller's capacity less the terminator
};

// False when the value is too short to hold a product id and an instance id.
bool ParseDriverEnumValue(const char16_t* value, size_t length, size_t instanceCapacity, DeviceInstance& out);

// "SYSTEM\CurrentControlSet\Enum\USB\Vid_<vendor>&Pid_<product>\<instance>\Device Parameters"
std::u16string DeviceParametersKey(const std::u16string& vendorId, const char16_t* productId,
                                   const std::u16string& instanceId);

// Replaces the stored link's "\??\" prefix by "\\.\"; false when the link does
// not begin with it.
bool SymbolicNameToPath(const char16_t* link, size_t length, std::u16string& path);

// The configuration descriptor walk of the high-speed test: with L = byte 0,
// E = byte 2L, the 16-bit value at 2L + E + 4 must exceed 64. False whenever
// an offset falls outside the `returned` bytes.
bool IsHighSpeedDescriptor(const uint8_t* bytes, size_t returned);

}  // namespace klv
