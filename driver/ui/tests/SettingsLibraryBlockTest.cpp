// The driver's record sent to the printer settings library and taken back
// after a commit.
#include <gtest/gtest.h>

#include <cstring>

#include "common/settings/ShoulderSettings.h"
#include "driver/ui/ImageDensity.h"
#include "driver/ui/SettingsLibraryBlock.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

using test::FakeDevModeHost;
using test::RecordFor;
using test::SomePrinter;

// A model with a two-beam mode and a maximum speed of 10000, so a per mille speed in the block is
// a tenth of the record's value.
constexpr char16_t kTwoBeamLibraryModel[] = u"ZRV9.150D";

// A block as the library hands it back: the record's own values.
PrinterSettings Sent(const EngraverDevMode& record) {
    PrinterSettings block;
    FillPrinterSettings(record, block);
    return block;
}

// Copies the block over a copy of the record, so a field that the copy back skips keeps the
// record's value. The fake host is given the record's own model name as its driver name.
EngraverDevMode RoundTrip(const EngraverDevMode& record, const PrinterSettings& block) {
    FakeDevModeHost host;
    host.driverName = FieldView(record.Model.Name);
    EngraverDevMode back = record;
    CopyBackPrinterSettings(block, host, SomePrinter(), back);
    return back;
}

TEST(SettingsLibraryBlock, PenSpeedsCrossAsPerMilleOfTheModelsMaximum) {
    EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
    record.Model.MaxSpeed = 4000;
    record.Pens[0].Speed = 1234;
    record.Pens[1].Speed = 4000;
    const PrinterSettings block = Sent(record);
    // 1234 of 4000 is 308.5 per mille, cut to 308, which comes back as 1232. The trip can lose a
    // little speed, but the maximum itself returns exactly.
    EXPECT_EQ(block.Pens[0].Speed, 308u);
    EXPECT_EQ(block.Pens[1].Speed, 1000u);
    const EngraverDevMode back = RoundTrip(record, block);
    EXPECT_EQ(back.Pens[0].Speed, 1232u);
    EXPECT_EQ(back.Pens[1].Speed, 4000u);
}

TEST(SettingsLibraryBlock, ACommittedPenAndPrintModeLandInTheRecord) {
    const EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
    PrinterSettings block = Sent(record);
    block.PrintMode = 4;
    block.MaterialCode = 1001;
    // The values are given in the order of the block's fields. Speed 500 per mille becomes 5000,
    // while the others checked below cross unchanged, including the gas value, which packs 2 into
    // the upper 16 bits and 300 into the lower.
    block.Pens[2] = PrinterSettingsPen{500, 755, 400, 125, 2, 1, 2, 3, (2 << 16) | 300, 2};
    const EngraverDevMode back = RoundTrip(record, block);
    EXPECT_EQ(back.PrintMode, 4);
    EXPECT_EQ(back.MaterialCode, 1001u);
    const PenSettings& pen = back.Pens[2];
    EXPECT_EQ(pen.Speed, 5000u);
    EXPECT_EQ(pen.Power, 755);
    EXPECT_EQ(pen.Rate, 400);
    EXPECT_EQ(pen.ZDisp, 125);
    EXPECT_EQ(pen.Mode, 1);
    EXPECT_EQ(pen.ModeNormal, 2);
    EXPECT_EQ(pen.ModeSpecial, 3);
    EXPECT_EQ(pen.AirAssist, (2 << 16) | 300);
    EXPECT_EQ(pen.Laser, 2);
}

// The same row 1 has code 53 with one beam and 55 in two-beam mode, so a code has to be read with
// the SuperMode it was made for.
TEST(SettingsLibraryBlock, DensityRowsCrossAsCodesAndBack) {
    const struct {
        const char* what;
        int32_t superMode;
        uint32_t code;
    } cases[] = {{"one beam", 0, 53}, {"two-beam mode", 1, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
        record.SuperMode = c.superMode;
        SetImageDensityIndex(record, 1);
        const PrinterSettings block = Sent(record);
        EXPECT_EQ(block.ImageDensity, c.code);
        // The record is moved to row 3 before the copy back, so a result of 1 can only have come
        // from the block.
        EngraverDevMode moved = record;
        SetImageDensityIndex(moved, 3);
        EXPECT_EQ(GetImageDensityIndex(RoundTrip(moved, block)), 1);
    }
    // Without a record the code is the one that row 1 has with one beam.
    EXPECT_EQ(GetResolutionCode(nullptr), 53u);
}

TEST(SettingsLibraryBlock, TheFieldGoesInMilsUnderTheBlocksCrossedNames) {
    const EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);  // 9144 wide, 6096 high
    const PrinterSettings block = Sent(record);
    // Tenths of a millimetre are turned into mils by 1000 / 254, and adding 253 rounds up. The
    // width 9144 gives 36000 and lands in FieldHeightMils; the height 6096 gives 24000 and lands
    // in FieldWidthMils.
    EXPECT_EQ(block.FieldHeightMils, (9144u * 1000 + 253) / 254);
    EXPECT_EQ(block.FieldWidthMils, (6096u * 1000 + 253) / 254);
    EXPECT_EQ(block.Size, kPrinterSettingsSize);
    EXPECT_EQ(block.DriverMode, kSettingsCallerDriver);
    EXPECT_EQ(block.MachineID, 38u);
    EXPECT_EQ(block.MaxZMils, 12000u);
}

TEST(SettingsLibraryBlock, RotaryFollowsTheFixtureOnlyWithoutAMaterial) {
    const struct {
        uint32_t fixture, material;
        int32_t rotary;
    } cases[] = {{1, 1001, 0}, {1, 0, 1}, {0, 0, 0}, {2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << " " << c.material);
        EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
        // Starts from the opposite of the expected value, so the copy back has to write Rotary in
        // each case, also to clear it. Fixture 1 turns it on without a material; with material
        // 1001 the same fixture leaves it off.
        record.Rotary = 1 - c.rotary;
        PrinterSettings block = Sent(record);
        block.FixtureType = c.fixture;
        block.MaterialCode = c.material;
        EXPECT_EQ(RoundTrip(record, block).Rotary, c.rotary);
    }
}

TEST(SettingsLibraryBlock, ACommitAlwaysLeavesLandscape) {
    EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
    // 1 is portrait and 2 landscape; the block is sent from a portrait record and the copy back
    // still sets landscape.
    record.dm.dmOrientation = 1;
    EXPECT_EQ(RoundTrip(record, Sent(record)).dm.dmOrientation, 2);
}

// The second row of this model is its dual-head row, half as wide.
TEST(SettingsLibraryBlock, TurningTheDualHeadOffGivesTheSingleHeadFieldWidth) {
    FakeDevModeHost host;
    host.driverName = u"TBR2.30";
    EngraverDevMode record = RecordFor(u"TBR2.30");
    // The dual head must be installed first, since the test is about leaving that state; the
    // assertion stops the test if the narrow width was not loaded.
    SetDualHeadInstalled(host, SomePrinter(), record, true);
    ASSERT_EQ(record.Model.FieldWidth, 3048);
    record.dm.dmPaperLength = 3000;
    PrinterSettings block = Sent(record);
    block.DualHeadInstalled = 0;
    const EngraverDevMode back = RoundTrip(record, block);
    EXPECT_EQ(back.DualHeadInstalled, 0);
    EXPECT_EQ(back.Model.FieldWidth, 6096);
    // The paper length of 3000 was chosen for the narrow field and is replaced by the full
    // single-head width.
    EXPECT_EQ(back.dm.dmPaperLength, 6096);
}

// What only the driver owns never comes back, whatever the library wrote.
TEST(SettingsLibraryBlock, TheDriversOwnFieldsAreNeverCopiedBack) {
    const EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
    PrinterSettings block = Sent(record);
    block.MachineID = 99;
    block.MaxSpeed = 1;
    block.MinSpeed = 1;
    block.MaxZMils = 1;
    block.FieldHeightMils = 1;
    block.FieldWidthMils = 1;
    block.Version = 1;
    block.JobName = 1;
    block.DriverMode = 0;
    block.FromMaterial = 1;
    for (int32_t& d : block.Deflections) d = 77;
    for (PrinterSettingsPen& pen : block.Pens) pen.Color = 5;
    const EngraverDevMode back = RoundTrip(record, block);
    // The model is compared as a whole, so one check covers the speed limits and field size
    // altered in the block along with its other fields.
    EXPECT_EQ(std::memcmp(&back.Model, &record.Model, sizeof record.Model), 0);
    EXPECT_EQ(std::memcmp(back.VersionStamp, record.VersionStamp, sizeof record.VersionStamp), 0);
    EXPECT_EQ(std::memcmp(back.Deflections, record.Deflections, sizeof record.Deflections), 0);
    for (int n = 0; n < kPenCount; ++n) {
        EXPECT_EQ(back.Pens[n].ColorValue, record.Pens[n].ColorValue);
        EXPECT_EQ(back.Pens[n].PixelColor, record.Pens[n].PixelColor);
    }
}

// The fault: the library's id of a built-in profile came back unchanged, and
// the driver's tables know no such string.
TEST(SettingsLibraryBlock, EachBuiltInShoulderCrossesBothWaysWithTheRightId) {
    // In profile order, the driver's ids follow no sequence while the block's run from 2104 to
    // 2108, so the translation needs a table and not an offset: profile 2 is 20110 here and 2106
    // in the block.
    const int32_t driverIds[] = {20079, 20059, 20110, 20080, 20149};
    ASSERT_EQ(GetShoulderProfileCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
        ASSERT_EQ(LoadShoulderProfile(&record.Shoulder, i), 1);
        ASSERT_EQ(record.Shoulder.ShoulderResourceID, driverIds[i]);
        const PrinterSettings block = Sent(record);
        EXPECT_EQ(block.Shoulder.ShoulderResourceID, 2104 + i);
        EXPECT_EQ(block.Shoulder.ShoulderMils, record.Shoulder.ShoulderMils);
        EXPECT_EQ(RoundTrip(record, block).Shoulder.ShoulderResourceID, driverIds[i]);
    }
    EngraverDevMode custom = RecordFor(kTwoBeamLibraryModel);
    // Id 0 belongs to none of the five profiles and has to stay 0 both ways, or a custom shoulder
    // would turn into a built-in one.
    custom.Shoulder.ShoulderResourceID = 0;
    EXPECT_EQ(Sent(custom).Shoulder.ShoulderResourceID, 0);
    EXPECT_EQ(RoundTrip(custom, Sent(custom)).Shoulder.ShoulderResourceID, 0);
}

// The block carries the driver's own list index each way (the library maps
// its database's list to it by name).
TEST(SettingsLibraryBlock, LanguageCrossesAsTheDriversListIndex) {
    EngraverDevMode record = RecordFor(kTwoBeamLibraryModel);
    // Offsets are 1000 apart for each language, so 4000 goes out as index 4, and index 2 comes
    // back as 2000.
    record.LanguageOffset = 4000;
    PrinterSettings block = Sent(record);
    EXPECT_EQ(block.Language, 4u);
    block.Language = 2;
    EXPECT_EQ(RoundTrip(record, block).LanguageOffset, 2000);
}

}  // namespace
}  // namespace klv
