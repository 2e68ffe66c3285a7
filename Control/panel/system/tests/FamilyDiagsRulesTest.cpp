/*
 * Checks the decisions behind the diagnostics rows of the different engraver families: which
 * devices count as present and which mark, text or string id a row gets. A test fills a
 * DisplayStatus by hand, passes it or single flag bytes to a rule function, and compares the
 * returned view or row list. No window is involved, so a failure points at the rule itself. In the
 * tables a string id of 0 means that the row shows no state.
 */
#include <gtest/gtest.h>

#include "Control/panel/system/FamilyDiagsRules.h"

namespace klv {
namespace {

// The status is value-initialised, so nothing carries over from one case to the next and a test
// sets just the fields its case depends on.
DisplayStatus Status(uint16_t presence) {
    DisplayStatus status{};
    status.presenceFlags = presence;
    return status;
}

// A tail of ":" comes out as "#:". labelId takes no part, so a check through this helper says
// nothing about which name the row carries.
std::u16string Label(const DetailRow& row) { return std::u16string(u"#") + row.labelTail; }

TEST(FamilyDiagsRulesTest, ExhaustSensorBitsByFamily) {
    struct Case {
        int32_t family;
        uint16_t presence;
        bool sensor;
    };
    // Family 3 counts either exhaust bit as a sensor. In family 5 the lens code must not be taken
    // for one: 0x6000 >> 12 is lens code 6 and gives false, and only adding the right exhaust bit
    // turns the same value to true.
    const Case cases[] = {
        {3, kDevRightExhaust, true},
        {3, kDevLeftExhaust, true},
        {3, 0, false},
        {5, kDevRightExhaust, true},
        // A Gxa keeps its lens code in bits 12..15: lens codes 2, 3 and 6 are no sensor.
        {5, 0x2000, false},
        {5, 0x3000, false},
        {5, 0x6000, false},
        {5, 0x6000 | kDevRightExhaust, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasExhaustSensor(c.family, c.presence), c.sensor) << c.family << " " << c.presence;
}

TEST(FamilyDiagsRulesTest, LaserRows) {
    // The first argument outranks the second: when it is false there is no mark, although the
    // second is true.
    EXPECT_EQ(LaserRow(false, true, false, 40, 3).mark, Mark::kNone);
    EXPECT_FALSE(LaserRow(true, false, false, 40, 3).labelEnabled);
    // The numbers go into the texts as they are: 40 becomes "40 W" and 3 becomes "v 3", not the
    // tenths form "v 0.3" that other version rows use.
    const LaserRowView fine = LaserRow(true, true, false, 40, 3);
    EXPECT_EQ(fine.mark, Mark::kYes);
    EXPECT_TRUE(fine.power == u"40 W");
    EXPECT_TRUE(fine.version == u"v 3");
    EXPECT_TRUE(fine.labelEnabled);
    // Only the third argument differs from the call for fine, and it alone turns the mark from
    // kYes to kNo.
    EXPECT_EQ(LaserRow(true, true, true, 40, 3).mark, Mark::kNo);
}

TEST(FamilyDiagsRulesTest, BrxAirAssistAndCompressorTruthTable) {
    // Each mask belongs to its own byte: no48V to faultFlags, lowAir to alarmFlags, compressorOn
    // to miscFlags. The position means nothing without the byte, since bit 5 of the alarms is the
    // top door in the interlock test.
    constexpr uint8_t no48V = 1u << 5, lowAir = 1u << 2, compressorOn = 1u << 0;
    struct Case {
        uint16_t presence;
        uint8_t faults, alarms, misc;
        Mark air, compressor, external;
        uint32_t airState, compressorState, externalState;
        bool airLabel, compressorLabel, externalLabel;
    };
    // X marks a fitted device with a fault, while an absent device gets N. Mixing up the two would
    // turn a missing option into a broken one.
    const Mark N = Mark::kNone, Y = Mark::kYes, X = Mark::kNo;
    // The external row is marked whenever the compressor bit is clear, and lowAir takes away its
    // kStrOn. For the air assist, no48V outranks lowAir: with both set the state is kStrNo48V and
    // the mark kNo, while lowAir alone gives kStrLow and keeps kYes. In the last row no48V also
    // outranks compressorOn, so the compressor reads kStrFault instead of kStrOn.
    const Case cases[] = {
        {0, 0, 0, 0, N, N, Y, 0, 0, kStrOn, false, false, true},
        {0, 0, lowAir, 0, N, N, Y, 0, 0, 0, false, false, true},
        {kDevAirAssist, 0, 0, 0, Y, N, Y, 0, 0, kStrOn, true, false, true},
        {kDevAirAssist, no48V, lowAir, 0, X, N, Y, kStrNo48V, 0, 0, true, false, true},
        {kDevAirAssist, 0, lowAir, 0, Y, N, Y, kStrLow, 0, 0, true, false, true},
        {kDevCompressor, 0, 0, compressorOn, N, Y, N, 0, kStrOn, 0, false, true, false},
        {kDevCompressor, 0, 0, 0, N, Y, N, 0, 0, 0, false, true, false},
        {kDevAirAssist | kDevCompressor, no48V, 0, compressorOn, X, X, N, kStrNo48V, kStrFault, 0, true, true,
         false},
    };
    for (const Case& c : cases) {
        DisplayStatus status = Status(c.presence);
        status.faultFlags = c.faults;
        status.alarmFlags = c.alarms;
        status.miscFlags = c.misc;
        // Both versions are filled in for every case, also where the device bit is clear. The
        // checks for an empty version text therefore prove that the presence bit decides, not a
        // version of zero.
        status.airAssistVersion = 12;
        status.compressorVersion = 7;
        const AirRowsView v = BrxAirRows(true, status);
        EXPECT_EQ(v.airMark, c.air) << c.presence << " " << int(c.faults) << " " << int(c.alarms);
        EXPECT_EQ(v.compressorMark, c.compressor);
        EXPECT_EQ(v.externalMark, c.external);
        EXPECT_EQ(v.airState, c.airState);
        EXPECT_EQ(v.compressorState, c.compressorState);
        EXPECT_EQ(v.externalState, c.externalState);
        EXPECT_EQ(v.airLabel, c.airLabel);
        EXPECT_EQ(v.compressorLabel, c.compressorLabel);
        EXPECT_EQ(v.externalLabel, c.externalLabel);
        // The version stays on show in the rows with no48V too, because a fault changes the mark
        // and state but not the version text.
        EXPECT_EQ(v.airVersion.empty(), (c.presence & kDevAirAssist) == 0);
        EXPECT_EQ(v.compressorVersion.empty(), (c.presence & kDevCompressor) == 0);
    }
    // Both device bits are set here, so the blank rows and disabled labels come from the first
    // argument alone, which overrides the presence bits.
    const AirRowsView off = BrxAirRows(false, Status(kDevAirAssist | kDevCompressor));
    EXPECT_EQ(off.airMark, Mark::kNone);
    EXPECT_FALSE(off.airLabel || off.compressorLabel || off.externalLabel);
    EXPECT_TRUE(off.airVersion.empty() && off.compressorVersion.empty());

    // The TBR and GXA compressor rows: no fault mark, "External" never shows a state.
    DisplayStatus status = Status(kDevCompressor);
    // The same bit turned the compressor mark to kNo in BrxAirRows. CompressorRows reports it
    // through the state id only.
    status.faultFlags = no48V;
    const AirRowsView tbr = CompressorRows(true, status);
    EXPECT_EQ(tbr.compressorMark, Mark::kYes);
    EXPECT_EQ(tbr.compressorState, kStrFault);
    EXPECT_EQ(CompressorRows(true, Status(0)).externalState, 0u);
    EXPECT_EQ(CompressorRows(true, Status(0)).externalMark, Mark::kYes);
}

TEST(FamilyDiagsRulesTest, DoorInterlocks) {
    constexpr uint8_t top = 1u << 5, front = 1u << 6, rear = 1u << 7;
    struct Case {
        uint8_t alarms;
        uint32_t top, front, rear;
    };
    // No row reads more than one door as open. Front wins over top, and top wins over rear: rear |
    // top is 0x80 | 0x20 = 0xA0 and opens only the top door, while rear | front opens only the
    // front one.
    const Case cases[] = {
        {0, kStrClosed, kStrClosed, kStrClosed},         {top, kStrOpen, kStrClosed, kStrClosed},
        {top | front, kStrClosed, kStrOpen, kStrClosed}, {rear, kStrClosed, kStrClosed, kStrOpen},
        {rear | top, kStrOpen, kStrClosed, kStrClosed},  {rear | front, kStrClosed, kStrOpen, kStrClosed},
    };
    for (const Case& c : cases) {
        const BrxDoorsView v = BrxDoors(true, c.alarms);
        EXPECT_EQ(v.top, c.top) << int(c.alarms);
        EXPECT_EQ(v.front, c.front) << int(c.alarms);
        EXPECT_EQ(v.rear, c.rear) << int(c.alarms);
    }
    // With the first argument false the id is 0, which is neither open nor closed, even though the
    // top bit is set.
    EXPECT_EQ(BrxDoors(false, top).top, 0u);
    EXPECT_EQ(TbrInterlock(true, top), kStrOpen);
    // Only the top bit opens this interlock; the front bit that matters to BrxDoors leaves it
    // closed.
    EXPECT_EQ(TbrInterlock(true, front), kStrClosed);
    EXPECT_EQ(TbrInterlock(false, top), 0u);
    // Two sources can open this interlock: bit 1 of the third argument or bit 7 of the second.
    // Either is enough, with the other byte at zero.
    EXPECT_EQ(ZrvInterlock(true, 0, 1u << 1), kStrOpen);
    EXPECT_EQ(ZrvInterlock(true, rear, 0), kStrOpen);
    // Bits 3 and 2 are set in place of the ones that count, so a rule that merely tested for a
    // nonzero byte would fail here.
    EXPECT_EQ(ZrvInterlock(true, 1u << 3, 1u << 2), kStrClosed);
    EXPECT_EQ(ZrvInterlock(false, rear, 0), 0u);
}

TEST(FamilyDiagsRulesTest, ZrvDevicesFollowTheirBits) {
    EXPECT_TRUE(ZrvDevicePresent(ZrvDevice::kCarriage, kDevCarriage));
    // The X home has no bit of its own in this test; it is present with the carriage. The Y home
    // is not, as the false case below shows.
    EXPECT_TRUE(ZrvDevicePresent(ZrvDevice::kXHome, kDevCarriage));
    EXPECT_TRUE(ZrvDevicePresent(ZrvDevice::kExhaust, kDevRightExhaust));
    EXPECT_TRUE(ZrvDevicePresent(ZrvDevice::kExhaust, kDevLeftExhaust));
    EXPECT_TRUE(ZrvDevicePresent(ZrvDevice::kClass4, kDevClass4));
    EXPECT_FALSE(ZrvDevicePresent(ZrvDevice::kYHome, kDevCarriage));
    // The ids are written as plain numbers, so a shifted numbering in the rules is caught instead
    // of moving along with the test.
    EXPECT_EQ(ZrvDeviceNameId(ZrvDevice::kKeypad), 2304u);
    EXPECT_EQ(ZrvDeviceNameId(ZrvDevice::kExhaust), 2305u);

    DisplayStatus status = Status(kDevCarriage);
    // One field feeds both rows: 23 is split into tenths as "v 2.3" for the carriage and for the X
    // home.
    status.carriageVersion = 23;
    EXPECT_TRUE(ZrvDetailRows(ZrvDevice::kCarriage, status, {})[0].valueText == u"v 2.3");
    EXPECT_TRUE(ZrvDetailRows(ZrvDevice::kXHome, status, {})[0].valueText == u"v 2.3");
}

TEST(FamilyDiagsRulesTest, AutomationPortPinRows) {
    DisplayStatus status = Status(kDevAutoPort);
    status.autoInputs = 0x05;   // pins 1 and 3 high (off)
    status.autoOutputs = 0x02;  // output pin 4 high
    const auto rows = ZrvDetailRows(ZrvDevice::kAutoPort, status, {});
    // Asserted rather than expected, because the loop below indexes up to row 10 and would read
    // past the end of a shorter list.
    ASSERT_EQ(rows.size(), kZrvDetailRows);
    // A set bit reads as off. autoInputs 0x05 has bits 0 and 2 set, so rows 1 and 3 are off and
    // row 2 is on. The outputs count from pin 3, so bit 1 of autoOutputs lands on row 10, pin 4.
    // Rows 4 and 8 stand between the pins and carry the text "0" with no string id.
    const struct {
        size_t row;
        uint32_t label;
        const char16_t* tail;
        uint32_t value;
        const char16_t* text;
    } expected[] = {
        {1, 2389, u" 1:", kStrOff, u""}, {2, 2389, u" 2:", kStrOn, u""},   {3, 2389, u" 3:", kStrOff, u""},
        {4, 2391, u" :", 0, u"0"},       {5, 2389, u" 5:", kStrOn, u""},   {8, 2391, u" :", 0, u"0"},
        {9, 2390, u" 3:", kStrOn, u""},  {10, 2390, u" 4:", kStrOff, u""},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(rows[e.row].labelId, e.label) << e.row;
        EXPECT_TRUE(rows[e.row].labelTail == e.tail) << e.row;
        EXPECT_EQ(rows[e.row].valueId, e.value) << e.row;
        EXPECT_TRUE(rows[e.row].valueText == e.text) << e.row;
    }
}

TEST(FamilyDiagsRulesTest, TwinbeamDeflectionOnlyWhileAJobRuns) {
    DisplayStatus status = Status(kDevTwinbeam);
    // Converting -1 to uint16_t gives 65535, and the row shows the field unsigned, so the text is
    // "65535 " and not "-1".
    status.twinbeamDeflection = static_cast<uint16_t>(-1);
    // Default facts have no job running, so only the first row is left although the device is
    // present.
    EXPECT_EQ(ZrvDetailRows(ZrvDevice::kTwinbeam, status, {}).size(), 1u);
    DetailFacts running;
    running.jobRunning = true;
    const auto rows = ZrvDetailRows(ZrvDevice::kTwinbeam, status, running);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].labelId, 2311u);
    EXPECT_TRUE(rows[1].labelTail.empty());
    EXPECT_TRUE(rows[1].valueText == u"65535 ");
    // This row carries a text and a string id together; the blank at the end of the text keeps the
    // two apart.
    EXPECT_EQ(rows[1].valueId, 2349u);
}

TEST(FamilyDiagsRulesTest, ExhaustRowsWithOnlyTheRightSensor) {
    DisplayStatus status = Status(kDevRightExhaust);
    status.rightExhaustVersion = 14;
    // The left version is a decoy: with the left bit clear it must not produce a row.
    status.leftExhaustVersion = 99;
    status.sensorFlags = 1u << 7;
    const auto rows = ZrvDetailRows(ZrvDevice::kExhaust, status, {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].valueText == u"v 1.4");
    EXPECT_EQ(rows[1].labelId, 2370u);
    EXPECT_EQ(rows[1].valueId, 2371u);
    // Each sensor brings two rows, a version and a state, so both bits give 2 * 2 = 4.
    EXPECT_EQ(ZrvDetailRows(ZrvDevice::kExhaust, Status(kDevLeftExhaust | kDevRightExhaust), {}).size(), 4u);
}

TEST(FamilyDiagsRulesTest, OtherDetailRowsAndTheHomingText) {
    // No presence bit is set, yet the rows below are still built. ZrvDetailRows does not ask
    // whether these devices are fitted; that question belongs to ZrvDevicePresent.
    DisplayStatus status = Status(0);
    status.conePsi = 30;
    status.opticsPsi = 12;
    status.alarmFlags = 1u << 2;
    const auto air = ZrvDetailRows(ZrvDevice::kAirAssist, status, {});
    ASSERT_EQ(air.size(), 4u);
    EXPECT_EQ(air[1].valueId, kStrLow);
    EXPECT_TRUE(air[2].valueText == u"30");
    EXPECT_TRUE(air[3].valueText == u"12");
    DetailFacts lens;
    // Type 2 is the 2.0 inch lens, and metric turns it into 2.0 * 25.4 = 50.8 mm.
    lens.lensType = 2;
    lens.metric = true;
    const auto carriage = ZrvDetailRows(ZrvDevice::kCarriage, status, lens);
    ASSERT_EQ(carriage.size(), 5u);
    EXPECT_TRUE(carriage[4].valueText == u"50.8 mm");
    EXPECT_EQ(ZrvDetailRows(ZrvDevice::kClass4, status, {})[1].valueId, kStrOff);
    EXPECT_EQ(ZrvDetailRows(ZrvDevice::kZHome, status, {}).size(), 3u);
    EXPECT_TRUE(Label(air[0]) == u"#:");

    // The flag is printed as 1 and not as its mask value 2, so the text depends on the bit being
    // set and not on its position.
    status.miscFlags = 1u << 1;
    status.xHome = 3;
    status.yHome = 250;
    EXPECT_TRUE(HomingText(status) == u"stopBit = 1\nxHome = 3\nyHome = 250");
}

}  // namespace
}  // namespace klv
