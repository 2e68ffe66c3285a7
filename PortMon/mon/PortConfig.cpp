/*
 * Converts a port's configuration between its record, its stored text and the text shown for it.
 * Formatting joins type, address and id with commas, and parsing splits at the first two commas
 * and checks each part before it touches the record. The address stays one number in the stored
 * text and becomes dotted only for display.
 */
#include "PortMon/mon/PortConfig.h"

#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {
namespace {

using protocol::Decimal;

bool ReadUnsigned(std::u16string_view text, uint32_t& value) {
    // UINT32_MAX has ten digits, so longer text is refused and the 64-bit sum cannot overflow;
    // 4294967296 passes here and fails the range check below.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    if (v > UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

std::u16string FormatPortProfileValue(const PortConfig& config) {
    return Decimal(config.connectionType) + u"," + Decimal(config.ipAddress) + u"," +
           std::u16string(FieldView(config.networkId));
}

bool ParsePortProfileValue(std::u16string_view value, PortConfig& config) {
    const size_t first = value.find(u',');
    if (first == std::u16string_view::npos) return false;
    const size_t second = value.find(u',', first + 1);
    if (second == std::u16string_view::npos) return false;
    uint32_t type = 0;
    uint32_t address = 0;
    if (!ReadUnsigned(value.substr(0, first), type) || type > UINT8_MAX ||
        !ReadUnsigned(value.substr(first + 1, second - first - 1), address))
        return false;
    // The id is all that follows the second comma, so "1,0,A,B" gives "A,B".
    const std::u16string_view id = value.substr(second + 1);
    if (id.size() >= kNetworkIdChars) return false;
    // Written only after every check, so a refused value leaves the record unchanged.
    config.connectionType = static_cast<uint8_t>(type);
    config.ipAddress = address;
    CopyToField(config.networkId, id);
    return true;
}

std::u16string FormatIpAddress(uint32_t address) {
    // 0x0100A8C0 gives 192.168.0.1.
    return Decimal(address & 0xFF) + u"." + Decimal((address >> 8) & 0xFF) + u"." +
           Decimal((address >> 16) & 0xFF) + u"." + Decimal(address >> 24);
}

std::u16string DescribePort(const PortConfig& config, std::u16string_view unconfigured) {
    switch (config.connectionType) {
    case ConnectionUsb: return u"USB";
    case ConnectionNetworkId: return u"FTP: " + std::u16string(FieldView(config.networkId));
    case ConnectionFixedIp: return u"FTP: " + FormatIpAddress(config.ipAddress);
    default: return std::u16string(unconfigured);
    }
}

bool HasTerminatedNetworkId(const PortConfig& config) {
    for (char16_t c : config.networkId)
        if (c == u'\0') return true;
    return false;
}

}  // namespace klv
