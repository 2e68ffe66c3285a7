/*
 * Runs stored port values through parsing, describing and formatting, checks that an accepted
 * value is written back unchanged, and then checks the terminator rule of the network id.
 */
#include <gtest/gtest.h>

#include "PortMon/mon/PortConfig.h"
#include "common/base/Utf16.h"

namespace klv {
namespace {

TEST(PortConfig, StoredValueTable) {
    struct Case {
        const char16_t* value;
        bool ok;
        uint8_t type;
        uint32_t ip;
        const char16_t* id;
        const char16_t* description;
    };
    // The limits follow the field widths: 4294967295 is the largest 32-bit address and 4294967296
    // is refused, and 256 does not fit the 8-bit type. Type 7 fits and parses, but DescribePort
    // then returns the caller's fallback text.
    const Case cases[] = {
        {u"0,4294967295,ZRV", true, 0, 0xFFFFFFFF, u"ZRV", u"USB"},
        {u"2,16820416,ZRV", true, 2, 16820416, u"ZRV", u"FTP: 192.168.0.1"},
        {u"1,0,ZRV07", true, 1, 0, u"ZRV07", u"FTP: ZRV07"},
        {u"0,4294967295,", true, 0, 0xFFFFFFFF, u"", u"USB"},  // an empty id keeps the port
        {u"7,0,ZRV", true, 7, 0, u"ZRV", u"Unconfigured"},
        {u"1,0", false, 0, 0, u"", u""},
        {u"1,0,ZRV012", false, 0, 0, u"", u""},  // longer than the field
        {u"x,0,ZRV", false, 0, 0, u"", u""},
        {u"0,4294967296,ZRV", false, 0, 0, u"", u""},
        {u"256,0,ZRV", false, 0, 0, u"", u""},
        {u"", false, 0, 0, u"", u""},
    };
    for (const Case& c : cases) {
        PortConfig config{};
        ASSERT_EQ(ParsePortProfileValue(c.value, config), c.ok) << ToUtf8(c.value);
        if (!c.ok) continue;
        EXPECT_EQ(config.connectionType, c.type);
        EXPECT_EQ(config.ipAddress, c.ip);
        EXPECT_EQ(FieldView(config.networkId), c.id);
        EXPECT_EQ(DescribePort(config, u"Unconfigured"), c.description);
        EXPECT_EQ(FormatPortProfileValue(config), c.value) << "written back the same";
    }
}

TEST(PortConfig, NetworkIdMustEndInItsField) {
    PortConfig config{};
    // With all six places filled there is no terminator; a NUL in the last one, index 5, is
    // enough, which leaves five characters for the id.
    for (char16_t& c : config.networkId) c = u'Z';
    EXPECT_FALSE(HasTerminatedNetworkId(config));
    config.networkId[5] = u'\0';
    EXPECT_TRUE(HasTerminatedNetworkId(config));
}

}  // namespace
}  // namespace klv
