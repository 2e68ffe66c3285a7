/*
 * Checks how a USB device's registry value is parsed and how the key and the device path are
 * formed from such parts, then how a configuration descriptor tells high speed. The parser must
 * respect both the value's length and the caller's capacity, and the descriptor walk must stay
 * inside the bytes returned. The inputs are literal strings and byte blocks, so neither a device
 * nor the registry is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "Control/link/DeviceDiscovery.h"

namespace klv {
namespace {

TEST(DeviceDiscoveryTest, EnumValueParsing) {
    struct Case {
        std::u16string value;
        size_t capacity;
        bool ok;
        std::u16string product;
        std::u16string instance;
    };
    // A capacity of 256 leaves 255 characters for the id, so 300 sevens are cut and still
    // accepted.
    const std::u16string longInstance(300, u'7');
    const Case cases[] = {
        {u"USB\\Vid_0000&Pid_0A12\\5&2c1a&0&2", 256, true, u"0A12", u"5&2c1a&0&2"},
        {u"USB\\Vid_0000&Pid_0A12\\X", 256, true, u"0A12", u"X"},
        {u"USB\\Vid_0000&Pid_0A12\\", 256, false, u"", u""},
        {u"USB\\Vid_0000", 256, false, u"", u""},
        {u"", 256, false, u"", u""},
        {u"USB\\Vid_0000&Pid_0A12\\" + longInstance, 256, true, u"0A12", std::u16string(255, u'7')},
    };
    for (const Case& c : cases) {
        DeviceInstance out;
        EXPECT_EQ(ParseDriverEnumValue(c.value.c_str(), c.value.size(), c.capacity, out), c.ok);
        EXPECT_EQ(std::u16string(out.productId), c.product);
        EXPECT_EQ(out.instanceId, c.instance);
    }
}

TEST(DeviceDiscoveryTest, ValueWithoutTerminatorIsReadOnlyToItsLength) {
    // The array holds exactly 23 characters with no zero after the Q, so reading on to a
    // terminator would run past its end.
    const char16_t value[23] = {u'U', u'S', u'B', u'\\', u'V', u'i', u'd', u'_', u'0', u'0',  u'0', u'0',
                                u'&', u'P', u'i', u'd',  u'_', u'0', u'A', u'1', u'2', u'\\', u'Q'};
    DeviceInstance out;
    ASSERT_TRUE(ParseDriverEnumValue(value, 23, 256, out));
    EXPECT_EQ(out.instanceId, u"Q");
}

TEST(DeviceDiscoveryTest, KeyAndPath) {
    EXPECT_EQ(DeviceParametersKey(u"ABCD", u"0A12", u"5&1"),
              u"SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_ABCD&Pid_0A12\\5&1\\Device Parameters");
    std::u16string path;
    const std::u16string link = u"\\??\\pipe\\sim";
    ASSERT_TRUE(SymbolicNameToPath(link.c_str(), link.size(), path));
    EXPECT_EQ(path, u"\\\\.\\pipe\\sim");
    EXPECT_FALSE(SymbolicNameToPath(u"\\??", 3, path));
    EXPECT_FALSE(SymbolicNameToPath(u"C:\\pipe", 7, path));
}

TEST(DeviceDiscoveryTest, HighSpeedDescriptorWalk) {
    // Configuration (9) + interface (9) + endpoint (7) + endpoint (7).
    auto descriptor = [](uint16_t secondPacketSize) {
        std::basic_string<uint8_t> d(32, 0);
        d[0] = 9;
        d[18] = 7;
        // The second endpoint starts at 18 + 7 = 25, and its packet size takes bytes 29 and 30,
        // low byte first. So 31 returned bytes are enough and 30 are not. The threshold lies
        // between 64 and 65.
        d[18 + 7 + 4] = uint8_t(secondPacketSize);
        d[18 + 7 + 5] = uint8_t(secondPacketSize >> 8);
        return d;
    };
    struct Case {
        std::basic_string<uint8_t> bytes;
        size_t returned;
        bool highSpeed;
    };
    const Case cases[] = {
        {descriptor(512), 32, true}, {descriptor(64), 32, false},  {descriptor(65), 32, true},
        {descriptor(512), 0, false}, {descriptor(512), 30, false},  // wMaxPacketSize cut off
        {descriptor(512), 31, true}, {descriptor(512), 18, false},  // endpoint offset outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHighSpeedDescriptor(c.bytes.data(), c.returned), c.highSpeed) << c.returned;
    std::basic_string<uint8_t> huge(256, 0xFF);  // offsets far beyond the block
    EXPECT_FALSE(IsHighSpeedDescriptor(huge.data(), huge.size()));
}

}  // namespace
}  // namespace klv
