/*
 * Builds the names and host an FTP upload uses and reads the code from a server's reply text; the
 * functions share no state.
 */
#include "PortMon/mon/FtpNames.h"

#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {

std::u16string RemoteJobName(unsigned number) { return u"NEWFILE" + protocol::Decimal(number) + u".TMP"; }

unsigned FtpReplyCode(std::u16string_view reply) {
    constexpr size_t kCodeDigits = 3;
    if (reply.size() < kCodeDigits) return 0;
    unsigned code = 0;
    for (size_t i = 0; i < kCodeDigits; ++i) {
        if (reply[i] < u'0' || reply[i] > u'9') return 0;
        // "550 No such file." grows the code 5, 55, 550; the length check above keeps these three
        // reads inside the text.
        code = code * 10 + (reply[i] - u'0');
    }
    // A fourth digit would make it some other number.
    if (reply.size() > kCodeDigits && reply[kCodeDigits] >= u'0' && reply[kCodeDigits] <= u'9') return 0;
    return code;
}

std::u16string UploadHost(const PortConfig& config) {
    switch (config.connectionType) {
    case ConnectionNetworkId: return std::u16string(FieldView(config.networkId));
    case ConnectionFixedIp: return FormatIpAddress(config.ipAddress);
    default: return std::u16string();
    }
}

}  // namespace klv
