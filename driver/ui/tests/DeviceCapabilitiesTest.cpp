/*
 * Checks the answers AnswerDeviceCapability gives to numbered queries about a settings record.
 * Some codes answer through the return value alone and are asked with a null buffer; others fill
 * the buffer passed in and return a count. A code without an answer yields kCapabilityUnanswered,
 * which the table lists apart from an answer of 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/ui/DeviceCapabilities.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

TEST(DeviceCapabilities, EveryCodeIsAnswered) {
    EngraverDevMode r = test::RecordFor(u"Model 12");  // field 8128 x 4572
    // Set by hand, so that code 1 can be seen to return the record's own field.
    r.dm.dmFields = 0x1234;
    const struct {
        uint16_t code;
        uint32_t answer;
    } plain[] = {
        {0, kCapabilityUnanswered},
        {1, 0x1234},
        {4, 0x00510051},
        {5, (8128u << 16) | 8128u},
        {6, 0},
        {7, 0},
        {8, 220},
        {9, 3580},
        {10, 0x401},
        {11, 0x4000},
        {12, 0},
        {15, 1},
        {18, 1},
        {19, kCapabilityUnanswered},
        {20, kCapabilityUnanswered},
        {21, kCapabilityUnanswered},
        {22, 0},
        {23, kCapabilityUnanswered},
        {24, kCapabilityUnanswered},
        {25, 0},
        {28, 0},
        {31, 0},
        {32, 1},
        {33, 0},
        {34, kCapabilityUnanswered},
        {200, kCapabilityUnanswered},
    };
    // Code 4 packs the smallest page, 81 (0x51) each way, into two 16-bit halves. Code 5 puts the
    // larger field extent, 8128, into both halves, because either page dimension may reach it.
    for (const auto& c : plain) EXPECT_EQ(AnswerDeviceCapability(r, c.code, nullptr), c.answer) << c.code;

    uint16_t paper = 0;
    EXPECT_EQ(AnswerDeviceCapability(r, 2, &paper), 1u);
    EXPECT_EQ(paper, 256);
    int32_t size[2] = {};
    EXPECT_EQ(AnswerDeviceCapability(r, 3, &size), 1u);
    EXPECT_EQ(size[0], 8128) << "width first";
    EXPECT_EQ(size[1], 4572);
    // Six pairs are 12 numbers, so 16 leaves room to spare.
    int32_t pairs[16] = {};
    EXPECT_EQ(AnswerDeviceCapability(r, 13, pairs), 6u);
    EXPECT_EQ(pairs[0], 500);
    EXPECT_EQ(pairs[1], 1000);
    // Filled with letters first, so that the terminator is seen to be written although the count
    // is 0.
    char16_t dependency[2] = {u'x', u'y'};
    EXPECT_EQ(AnswerDeviceCapability(r, 14, dependency), 0u);
    EXPECT_EQ(dependency[0], u'\0');

    char16_t name[kPaperNameCapacity];
    r.dm.dmOrientation = 1;
    EXPECT_EQ(AnswerDeviceCapability(r, 16, name), 1u);
    EXPECT_EQ(std::u16string(name), u"User-Defined PORTRAIT");
    r.dm.dmOrientation = 2;
    AnswerDeviceCapability(r, 16, name);
    EXPECT_EQ(std::u16string(name), u"User-Defined LANDSCAPE");
}

TEST(DeviceCapabilities, OrientationTurns270OnlyForAMirroredStamp) {
    EngraverDevMode r = test::RecordFor(u"Model 12");
    const struct {
        int32_t mode, mirror;
        uint32_t degrees;
    } cases[] = {{PrintModeRubberStamp, 1, 270},
                 {PrintModeRubberStamp, 0, 90},
                 {PrintModeNormal, 1, 90},
                 {PrintMode3D, 1, 90}};
    // Both conditions are needed for 270: the second row lacks Mirror, and the last two have it
    // without the stamp mode.
    for (const auto& c : cases) {
        r.PrintMode = c.mode;
        r.Mirror = c.mirror;
        EXPECT_EQ(AnswerDeviceCapability(r, 17, nullptr), c.degrees) << c.mode << " " << c.mirror;
    }
}

}  // namespace
}  // namespace klv
