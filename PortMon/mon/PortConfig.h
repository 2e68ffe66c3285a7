#pragma once
// The configuration record of one port, exchanged byte for byte with the
// monitor's user interface ("GetPort" / "SetPort").
#include <cstdint>
#include <string>
#include <string_view>

#include "common/base/StorageLayout.h"

namespace klv {

enum ConnectionType : uint8_t { ConnectionUsb = 0, ConnectionNetworkId = 1, ConnectionFixedIp = 2 };

constexpr uint16_t kPortConfigSize = 24;
constexpr size_t kNetworkIdChars = 6;  // five characters and the NUL

#pragma pack(push, 4)
struct PortConfig {
    uint16_t cbSize;  // kPortConfigSize when the port is in use
    uint8_t index;    // port number - 1
    uint8_t connectionType;
    uint8_t acknowledged;  // the control panel has taken the current job
    uint8_t reserved[3];
    uint32_t ipAddress;  // first octet in the low byte
    char16_t networkId[kNetworkIdChars];
};
#pragma pack(pop)

KLV_ASSERT_SIZE(PortConfig, 24);
KLV_ASSERT_OFFSET(PortConfig, index, 2);
KLV_ASSERT_OFFSET(PortConfig, connectionType, 3);
KLV_ASSERT_OFFSET(PortConfig, acknowledged, 4);
KLV_ASSERT_OFFSET(PortConfig, ipAddress, 8);
KLV_ASSERT_OFFSET(PortConfig, networkId, 12);

// The stored form "type,address,id" of a port's configuration.
std::u16string FormatPortProfileValue(const PortConfig& config);

// Reads a stored value into type, address and network id. The id may be
// empty; false for fewer than two numbers, numbers out of range or an id
// that does not fit its field.
bool ParsePortProfileValue(std::u16string_view value, PortConfig& config);

// "USB", "FTP: <id>", "FTP: a.b.c.d", or `unconfigured` for other types.
std::u16string DescribePort(const PortConfig& config, std::u16string_view unconfigured);

// "a.b.c.d" with the first octet from the low byte.
std::u16string FormatIpAddress(uint32_t address);

// true when the id holds a NUL within its field.
bool HasTerminatedNetworkId(const PortConfig& config);

}  // namespace klv
