/*
 * Feeds command names and raw byte buffers to ParseXcvRequest and checks both its verdict and the
 * request it fills in. Two helpers build the buffers, zero-filled to a chosen size, so that a case
 * can be slightly too long or too short. The table covers which inputs the commands accept; the
 * second test checks the values that three of them carry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PortMon/mon/XcvRequest.h"

namespace klv {
namespace {

std::vector<uint8_t> Utf16Bytes(std::u16string_view text, size_t size) {
    // The zero fill supplies the terminator when size leaves room: u"ZRV" is 6 bytes, so a size of
    // 8 holds the name and one NUL. A smaller size cuts the text.
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text.data(), std::min(size, text.size() * sizeof(char16_t)));
    return bytes;
}

std::vector<uint8_t> ConfigBytes(uint16_t cbSize, uint8_t index, std::u16string_view id, size_t size = 24) {
    PortConfig config = {};
    config.cbSize = cbSize;
    config.index = index;
    // An id of six characters fills the field and leaves no terminator, which is how the ZRV012
    // case gets its unterminated record.
    for (size_t i = 0; i < id.size() && i < kNetworkIdChars; ++i) config.networkId[i] = id[i];
    std::vector<uint8_t> bytes(size, 0);
    // A size below that of the record cuts it short, as the 23-byte case needs.
    std::memcpy(bytes.data(), &config, std::min(size, sizeof config));
    return bytes;
}

TEST(XcvRequest, InputFormsByCommand) {
    struct Case {
        const char* name;
        const char16_t* command;
        std::vector<uint8_t> input;
        bool nullInput;
        uint32_t result;
        XcvCommand parsed = XcvCommand::MonitorUi;  // when the result is success
    };
    // Sizes must match exactly: AddPort takes 8 bytes (three characters and a NUL), DeletePort and
    // GetPort 12 (five and a NUL), SetPort 24 and Acknowledge 1. SetPort counts slots from 0 to 3,
    // while Acknowledge counts ports from 1 to 4.
    const Case cases[] = {
        {"add with zrv in any case", u"AddPort", Utf16Bytes(u"zRv", 8), false, kXcvSuccess, XcvCommand::Add},
        {"add with 10 bytes", u"AddPort", Utf16Bytes(u"ZRV", 10), false, kXcvInvalidParameter},
        {"add with another name", u"AddPort", Utf16Bytes(u"LPT", 8), false, kXcvInvalidParameter},
        {"add without input", u"AddPort", {}, true, kXcvInvalidParameter},
        {"delete with a short name", u"DeletePort", Utf16Bytes(u"ZRV-2", 12), false, kXcvSuccess,
         XcvCommand::Delete},
        {"delete with 14 bytes", u"DeletePort", Utf16Bytes(u"ZRV-2", 14), false, kXcvInvalidParameter},
        {"delete with an empty input", u"DeletePort", {}, false, kXcvInvalidParameter},
        {"get with 12 bytes", u"GetPort", Utf16Bytes(u"ZRV-1", 12), false, kXcvSuccess, XcvCommand::Get},
        {"get with 10 bytes", u"GetPort", Utf16Bytes(u"ZRV-1", 10), false, kXcvInvalidParameter},
        {"set a record", u"SetPort", ConfigBytes(24, 3, u"ZRV"), false, kXcvSuccess, XcvCommand::Set},
        {"set 23 bytes", u"SetPort", ConfigBytes(24, 0, u"ZRV", 23), false, kXcvInvalidParameter},
        {"set another size field", u"SetPort", ConfigBytes(25, 0, u"ZRV"), false, kXcvInvalidParameter},
        {"set slot 4", u"SetPort", ConfigBytes(24, 4, u"ZRV"), false, kXcvInvalidParameter},
        {"set an unterminated id", u"SetPort", ConfigBytes(24, 0, u"ZRV012"), false, kXcvInvalidParameter},
        {"acknowledge port 4", u"Acknowledge", {4}, false, kXcvSuccess, XcvCommand::Acknowledge},
        {"acknowledge port 0", u"Acknowledge", {0}, false, kXcvInvalidParameter},
        {"acknowledge port 5", u"Acknowledge", {5}, false, kXcvInvalidParameter},
        {"acknowledge with two bytes", u"Acknowledge", {1, 0}, false, kXcvInvalidParameter},
        {"monitor ui looks at nothing", u"MonitorUI", {}, true, kXcvSuccess, XcvCommand::MonitorUi},
        {"names are case-sensitive", u"addport", Utf16Bytes(u"ZRV", 8), false, kXcvInvalidParameter},
        {"unknown command", u"Reboot", {}, true, kXcvInvalidParameter},
    };
    for (const Case& c : cases) {
        XcvRequest request;
        EXPECT_EQ(ParseXcvRequest(c.command, c.nullInput ? nullptr : c.input.data(), c.input.size(), request),
                  c.result)
            << c.name;
        if (c.result == kXcvSuccess) {
            EXPECT_EQ(request.command, c.parsed) << c.name;
        }
    }
}

TEST(XcvRequest, CarriesWhatTheCommandNames) {
    XcvRequest request;
    // The input vector is a temporary that ends with this statement, so the next check relies on
    // the request holding the name by itself.
    ASSERT_EQ(ParseXcvRequest(u"GetPort", Utf16Bytes(u"ZRV-3", 12).data(), 12, request), kXcvSuccess);
    EXPECT_EQ(request.portName, u"ZRV-3");
    ASSERT_EQ(ParseXcvRequest(u"SetPort", ConfigBytes(24, 2, u"ZRV07").data(), 24, request), kXcvSuccess);
    EXPECT_EQ(request.config.index, 2);
    EXPECT_EQ(std::u16string(request.config.networkId), u"ZRV07");
    const uint8_t port = 3;
    ASSERT_EQ(ParseXcvRequest(u"Acknowledge", &port, 1, request), kXcvSuccess);
    EXPECT_EQ(request.portNumber, 3);
}

}  // namespace
}  // namespace klv
