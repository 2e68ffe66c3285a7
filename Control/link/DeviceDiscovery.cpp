/*
 * Turns the device text Windows stores into names that can be opened, going by fixed character
 * positions. ParseDriverEnumValue cuts out the product and instance ids that DeviceParametersKey
 * joins into a registry key, and SymbolicNameToPath rewrites a device link as a path.
 * IsHighSpeedDescriptor stands apart and judges the bus speed from a packet size.
 */
#include "Control/link/DeviceDiscovery.h"

#include "Control/link/ByteOrder.h"

#ifndef KLV_USB_VENDOR_ID
#define KLV_USB_VENDOR_ID u"0000"
#endif

namespace klv {

const char16_t* UsbVendorId() { return KLV_USB_VENDOR_ID; }

bool ParseDriverEnumValue(const char16_t* value, size_t length, size_t instanceCapacity,
                          DeviceInstance& out) {
    out = DeviceInstance{};
    if (value == nullptr || instanceCapacity == 0) return false;
    size_t used = 0;
    while (used < length && value[used] != 0) ++used;
    // At least 23 characters are needed, so that positions 17-20 and one instance character exist;
    // the text before them is not compared.
    if (used <= kInstanceIdAt) return false;
    for (size_t i = 0; i < kProductIdChars; ++i) out.productId[i] = value[kProductIdAt + i];
    size_t take = used - kInstanceIdAt;
    if (take > instanceCapacity - 1) take = instanceCapacity - 1;
    out.instanceId.assign(value + kInstanceIdAt, take);
    return true;
}

std::u16string DeviceParametersKey(const std::u16string& vendorId, const char16_t* productId,
                                   const std::u16string& instanceId) {
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_";
    key += vendorId;
    key += u"&Pid_";
    key += productId;
    key += u"\\";
    key += instanceId;
    key += u"\\Device Parameters";
    return key;
}

bool SymbolicNameToPath(const char16_t* link, size_t length, std::u16string& path) {
    path.clear();
    size_t used = 0;
    while (link != nullptr && used < length && link[used] != 0) ++used;
    if (used < 4 || link[0] != u'\\' || link[1] != u'?' || link[2] != u'?' || link[3] != u'\\') return false;
    path = u"\\\\.\\";
    path.append(link + 4, used - 4);
    return true;
}

bool IsHighSpeedDescriptor(const uint8_t* bytes, size_t returned) {
    if (bytes == nullptr || returned == 0) return false;
    // With 9-byte configuration and interface descriptors and 7-byte endpoints, 2 * 9 = 18 is the
    // first endpoint and 18 + 7 + 4 = 29 the second one's packet size, so 31 bytes must have been
    // returned.
    const size_t endpoint = 2 * size_t(bytes[0]);
    if (endpoint >= returned) return false;
    const size_t packetSize = endpoint + bytes[endpoint] + 4;
    if (packetSize + 2 > returned) return false;
    return GetLe16(bytes + packetSize) > 64;
}

}  // namespace klv
