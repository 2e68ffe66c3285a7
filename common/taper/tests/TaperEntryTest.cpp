/*
 * Checks the entry functions against literal entry texts and the built-in profiles: parsing and
 * building back, the clamps of both number forms, the name limit, compression and name matching.
 * Expected blocks follow one layout, with position 0 at 0, the steps from position 1 on and full
 * power after them.
 */
#include "common/taper/TaperEntry.h"

#include <gtest/gtest.h>

#include "common/base/Utf16.h"

namespace klv {
namespace {

ShoulderSettings BuiltIn(int index) {
    ShoulderSettings block{};
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a block.
    EXPECT_EQ(LoadShoulderProfile(&block, index), 1);
    return block;
}

TEST(TaperEntryTest, AnEntryParsesIntoItsExpansionAndBuildsBackTheSameText) {
    // Steps that are off are spelled "0,1000", the form the builder gives them, so the text can be
    // compared whole.
    const std::u16string entry =
        u"Deep\t2,500\t0,1000\t3,700\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000"
        u"\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000";
    ShoulderSettings block{};
    TaperCounts counts{};
    ASSERT_TRUE(ParseProfileEntry(entry, TaperNumberForm::Unsigned, block, counts));
    EXPECT_EQ(block.ShoulderResourceID, 0);
    EXPECT_EQ(FieldView(block.ShoulderName), u"Deep");
    EXPECT_EQ(block.ShoulderMils, 6);  // 1 + 2 + 3
    // The first step fills positions 1 and 2, the second none, the third 3 to 5; full power starts
    // at 6.
    const int32_t expected[] = {0, 500, 500, 700, 700, 700, 1000, 1000};
    for (int p = 0; p < 8; ++p) EXPECT_EQ(block.ShoulderProfile[p], expected[p]) << p;
    EXPECT_EQ(block.ShoulderProfile[255], 1000);
    EXPECT_EQ((TaperCounts{2, 0, 3}), counts);
    EXPECT_EQ(BuildProfileEntry(block, counts), entry);
}

TEST(TaperEntryTest, ParsingClampsCountsAndValuesAsEachProgramScans) {
    struct Case {
        const char16_t* steps;
        TaperNumberForm form;
        int32_t count;
        int32_t value;  // at position 1, when the count is not 0
    };
    // Each text has one step; the other fifteen do not scan and stay off, so the width depends on
    // the first count alone.
    const Case cases[] = {
        {u"\t7,300", TaperNumberForm::Signed, 4, 300},
        {u"\t-2,300", TaperNumberForm::Signed, 0, 0},      // the driver's "%d" of a negative count: off
        {u"\t-2,300", TaperNumberForm::Unsigned, 4, 300},  // the library's "%u": a huge count, 4
        {u"\t1,1200", TaperNumberForm::Signed, 1, 1000},
        {u"\t1,-5", TaperNumberForm::Signed, 1, 1000},
        {u"\t1,-5", TaperNumberForm::Unsigned, 1, 1000},
        {u"\tx,300", TaperNumberForm::Signed, 0, 0},  // does not scan: the step stays off
        {u"\t2", TaperNumberForm::Unsigned, 0, 0},
    };
    for (const Case& c : cases) {
        ShoulderSettings block{};
        TaperCounts counts{};
        ASSERT_TRUE(ParseProfileEntry(std::u16string(u"P") + c.steps, c.form, block, counts));
        EXPECT_EQ(counts[0], c.count) << std::string(ToUtf8(c.steps));
        EXPECT_EQ(block.ShoulderMils, 1 + c.count);
        // With no position covered, position 1 already holds 1000 rather than the case's value.
        if (c.count != 0) {
            EXPECT_EQ(block.ShoulderProfile[1], c.value);
        }
    }
}

TEST(TaperEntryTest, ATextWithoutStepsGivesNothing) {
    ShoulderSettings block{};
    // An arbitrary mark that shows whether the failed parse touched the block.
    block.ShoulderMils = 77;
    TaperCounts counts{};
    EXPECT_FALSE(ParseProfileEntry(u"Wide", TaperNumberForm::Signed, block, counts));
    EXPECT_EQ(block.ShoulderMils, 77);
}

TEST(TaperEntryTest, NamesAreCutTo31Characters) {
    const std::u16string name32(32, u'n');
    ShoulderSettings block{};
    TaperCounts counts{};
    ASSERT_TRUE(ParseProfileEntry(name32 + u"\t1,500", TaperNumberForm::Signed, block, counts));
    EXPECT_EQ(FieldView(block.ShoulderName), name32.substr(0, 31));
}

TEST(TaperEntryTest, ABuiltInCompressesOnlyOverItsShoulder) {
    for (int index = 0; index < kBuiltInTaperCount; ++index) {
        ShoulderSettings block = BuiltIn(index);
        EndShoulderAtWidth(block);
        const TaperCounts counts = CompressProfile(block);
        int covered = 0;
        for (int32_t count : counts) covered += count;
        // Sixteen steps of at most four cover 64 positions; shorter shoulders are covered whole.
        EXPECT_EQ(covered, std::min(block.ShoulderMils, 64)) << index;
        ShoulderSettings parsed{};
        TaperCounts parsedCounts{};
        ASSERT_TRUE(ParseProfileEntry(BuildProfileEntry(block, counts), TaperNumberForm::Signed, parsed,
                                      parsedCounts));
        // Compared only over the covered positions, since sixteen steps cannot hold a shoulder
        // longer than 64.
        for (int p = 1; p <= covered; ++p)
            EXPECT_EQ(parsed.ShoulderProfile[p], block.ShoulderProfile[p]) << index;
    }
    // "NORMAL": 0, 80, 80, 200, 200, ... 590, 590: two positions per step.
    ShoulderSettings normal = BuiltIn(0);
    EndShoulderAtWidth(normal);
    // Six steps of two cover positions 1 to 12; the ten counts not listed are 0.
    EXPECT_EQ(CompressProfile(normal), (TaperCounts{2, 2, 2, 2, 2, 2}));
}

TEST(TaperEntryTest, NamesCompareWithoutRegardToCase) {
    const std::vector<std::u16string> entries = {u"Wide", u"Custom Shoulder\t1,990", u"Łódź\t1,500"};
    EXPECT_EQ(FindTaperEntry(entries, u"WIDE"), 0);
    EXPECT_EQ(FindTaperEntry(entries, u"custom shoulder"), 1);
    EXPECT_EQ(FindTaperEntry(entries, u"ŁÓDŹ"), 2);
    // The whole name has to match; a beginning is not enough.
    EXPECT_EQ(FindTaperEntry(entries, u"Custom"), -1);
    EXPECT_EQ(UniqueTaperName(entries, u"Custom Shoulder"), u"Custom Shoulder2");
    EXPECT_EQ(UniqueTaperName({u"Wide"}, u"Custom Shoulder"), u"Custom Shoulder");
    // A long base is cut so that the number fits within 31 characters.
    const std::u16string base(31, u'b');
    // Thirty characters and the digit make 31 again.
    EXPECT_EQ(UniqueTaperName({base}, base), base.substr(0, 30) + u"2");
}

}  // namespace
}  // namespace klv
