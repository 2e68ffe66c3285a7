/*
 * Pins down which 4-byte words of a settings block ApplyAdvancedDefaults writes for each of two
 * callers, and samples the values. A test marks a block, applies the defaults to a copy and
 * compares the changed offsets with an expected set, so a word written by mistake fails just as
 * one left out does. The driver's set is the control panel's set plus further fields.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

#include "settingsui/core/AdvancedDefaults.h"
#include "settingsui/core/EngravingFieldRules.h"
#include "settingsui/core/ModelTables.h"

namespace klv::zrvgui {
namespace advanced_defaults_test {

// A block whose every byte is 0xA5, so that each field Defaults writes shows.
PrinterSettings Marked(uint32_t driverMode) {
    PrinterSettings block;
    // The fill has to come first, as it would wipe the two fields set below. Neither of those is
    // in an expected set, so the tests also require that both survive.
    std::memset(&block, 0xA5, sizeof block);
    block.DriverMode = driverMode;
    block.MachineID = 38;
    return block;
}

// The offsets of the 4-byte words that differ.
std::set<size_t> ChangedWords(const PrinterSettings& a, const PrinterSettings& b) {
    std::set<size_t> changed;
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    // Offsets come out as multiples of 4, to be matched against offsetof. The block's size must be
    // a multiple of 4 too, or the last comparison would read past its end.
    for (size_t i = 0; i < sizeof a; i += 4)
        if (std::memcmp(x + i, y + i, 4) != 0) changed.insert(i);
    return changed;
}

// The words of an array field: 12 bytes from offset 100 give 100, 104 and 108.
std::set<size_t> Range(size_t from, size_t bytes) {
    std::set<size_t> words;
    for (size_t i = from; i < from + bytes; i += 4) words.insert(i);
    return words;
}

#undef FIELD
#define FIELD(name) offsetof(PrinterSettings, name)

// The words written for both callers. Only the first offset of a field goes in, so a field wider
// than one word needs Range instead.
std::set<size_t> AlwaysChanged() {
    std::set<size_t> words = {FIELD(Enhanced),   FIELD(Contrast),  FIELD(Definition), FIELD(Density),
                              FIELD(MetricPage), FIELD(MechTweak), FIELD(LLTweak)};
    for (int p = 0; p < kPrinterSettingsPens; ++p) {
        const size_t pen = FIELD(Pens) + p * sizeof(PrinterSettingsPen);
        for (size_t field : {offsetof(PrinterSettingsPen, Speed), offsetof(PrinterSettingsPen, Power),
                             offsetof(PrinterSettingsPen, Rate), offsetof(PrinterSettingsPen, ZDisp),
                             offsetof(PrinterSettingsPen, Mode), offsetof(PrinterSettingsPen, Mode2),
                             offsetof(PrinterSettingsPen, Mode3), offsetof(PrinterSettingsPen, AirAssist)})
            words.insert(pen + field);
    }
    return words;
}

TEST(AdvancedDefaults, TheControlPanelsCallerKeepsItsJobsPageModeAndFixture) {
    const PrinterSettings before = Marked(kSettingsCallerControlPanel);
    PrinterSettings after = before;
    ApplyAdvancedDefaults(after);
    // Set equality is what shows the page, mode and fixture words untouched: one of them written
    // would be an extra offset.
    EXPECT_EQ(ChangedWords(before, after), AlwaysChanged());
    EXPECT_EQ(after.Density, 1000);
    EXPECT_EQ(after.Pens[0].Mode3, 1u);
    EXPECT_EQ(after.Pens[1].Mode3, 0u);
    EXPECT_EQ(after.Pens[7].ZDisp, 4000u);
    EXPECT_EQ(after.Pens[3].Speed, 1000u);
}

TEST(AdvancedDefaults, TheDriversCallerGetsThePrintersDefaultsToo) {
    const PrinterSettings before = Marked(kSettingsCallerDriver);
    PrinterSettings after = before;
    ApplyAdvancedDefaults(after);
    std::set<size_t> expected = AlwaysChanged();
    for (size_t word : {FIELD(PageHeight), FIELD(PageWidth), FIELD(VectorXScale), FIELD(VectorYScale),
                        FIELD(RotorCircumference), FIELD(ImageDensity), FIELD(InvertColor), FIELD(Mirror),
                        FIELD(FixtureType), FIELD(PrintDir), FIELD(RasterDir), FIELD(RasterOptimizer),
                        FIELD(VectorOptimizer), FIELD(PrintMode), FIELD(Compress), FIELD(SavePreviewBitmaps),
                        FIELD(SaveBandBitmaps), FIELD(JobDataLogging)})
        expected.insert(word);
    for (size_t word : Range(FIELD(ThreeDPwrCalib), sizeof after.ThreeDPwrCalib)) expected.insert(word);
    for (size_t word : Range(FIELD(Shoulder), sizeof after.Shoulder)) expected.insert(word);
    for (size_t word : Range(FIELD(Deflections), sizeof after.Deflections)) expected.insert(word);
    EXPECT_EQ(ChangedWords(before, after), expected);
    EXPECT_EQ(after.PageHeight, static_cast<uint32_t>(DefaultPageHeight(38)));
    EXPECT_EQ(after.PageWidth, static_cast<uint32_t>(DefaultPageWidth(38)));
    EXPECT_EQ(after.RotorCircumference, kNoCircumference);
    // This field and the two directions hold character codes, so '5' is stored as 53.
    EXPECT_EQ(after.ImageDensity, uint32_t{'5'});
    EXPECT_EQ(after.PrintDir, uint32_t{'D'});
    EXPECT_EQ(after.RasterDir, uint32_t{'B'});
    EXPECT_EQ(after.VectorOptimizer, 3u);
    EXPECT_EQ(after.RasterOptimizer, 2u);
    EXPECT_EQ(after.Deflections[7], 200);
    EXPECT_EQ(after.Deflections[15], 156);
}

}  // namespace advanced_defaults_test
}  // namespace klv::zrvgui
#undef FIELD
