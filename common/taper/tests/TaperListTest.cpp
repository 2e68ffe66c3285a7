/*
 * Exercises the editable profile list: built-ins first, whose names and steps are fixed, then
 * custom entries kept as entry strings. The tests fill a list with the five built-ins, add customs
 * from index 5 on, run one command and read the outcome back through the list's own accessors.
 * Commands that add or delete answer with the index to select next, and the edit commands answer
 * false when they refuse.
 */
#include "common/taper/TaperList.h"

#include <gtest/gtest.h>

#include "common/base/Utf16.h"

namespace klv {
namespace {

// The order must match the indexes of LoadShoulderProfile, since BuiltIns pairs the two by
// position, and there must be a name for each of the kBuiltInTaperCount profiles.
const char16_t* const kDriverNames[] = {u"Normal Rubber Stamp", u"Wide", u"Super Wide", u"Pre-Ink",
                                        u"Porous Rubber"};

TaperList BuiltIns(TaperNumberForm form = TaperNumberForm::Signed) {
    TaperList list(form);
    for (int i = 0; i < kBuiltInTaperCount; ++i) {
        ShoulderSettings block{};
        LoadShoulderProfile(&block, i);
        list.AddBuiltIn(kDriverNames[i], block);
    }
    return list;
}

// Makes an entry with a single step by parsing a short text and building it again, so the result
// has the form that BuildProfileEntry gives and can be compared with list entries as text. The
// parse result is not looked at, so callers must pass a valid name, count and value.
std::u16string OneStep(std::u16string_view name, int32_t count, int32_t value) {
    ShoulderSettings block{};
    TaperCounts counts{};
    ParseProfileEntry(std::u16string(name) + u"\t" + WidenAscii(std::to_string(count)) + u"," +
                          WidenAscii(std::to_string(value)),
                      TaperNumberForm::Signed, block, counts);
    return BuildProfileEntry(block, counts);
}

TEST(TaperListTest, NewFromABuiltInAppendsAndFromACustomOneInsertsAfterIt) {
    TaperList list = BuiltIns();
    list.AddCustom(OneStep(u"Deep", 2, 500));
    list.AddCustom(OneStep(u"Last", 1, 100));
    // Twice from "Wide": both at the end, the second numbered.
    EXPECT_EQ(list.New(1, u"Custom Shoulder"), 7);
    EXPECT_EQ(list.New(1, u"Custom Shoulder"), 8);
    EXPECT_EQ(list.Name(7), u"Custom Shoulder");
    EXPECT_EQ(list.Name(8), u"Custom Shoulder2");
    // The copy of a built-in has its shoulder as steps.
    ShoulderSettings wide{}, copy{};
    TaperCounts wideCounts{}, copyCounts{};
    list.Steps(1, wide, wideCounts);
    list.Steps(7, copy, copyCounts);
    EXPECT_EQ(wideCounts, copyCounts);
    EXPECT_EQ(copy.ShoulderMils, 31);  // 1 + Wide's 30 positions
    // Position 31 is included on purpose: it is the one after Wide's last, where the stepped
    // shoulder ends.
    for (int p = 0; p <= 31; ++p) EXPECT_EQ(copy.ShoulderProfile[p], wide.ShoulderProfile[p]) << p;
    // From "Deep": right after it, with its steps.
    EXPECT_EQ(list.New(5, u"Custom Shoulder"), 6);
    EXPECT_EQ(list.Name(6), u"Custom Shoulder3");
    // Cutting off the names (4 is the length of "Deep") leaves the step text, which must be
    // identical.
    EXPECT_EQ(list.Entry(6).substr(list.Name(6).size()), list.Entry(5).substr(4));
    EXPECT_EQ(list.Name(7), u"Last");
    EXPECT_EQ(list.New(-1, u"Custom Shoulder"), -1);
}

TEST(TaperListTest, ARenameToANameThatExistsInAnyCaseIsRefused) {
    TaperList list = BuiltIns();
    list.AddCustom(OneStep(u"Deep", 2, 500));
    list.AddCustom(OneStep(u"Flat", 1, 100));
    EXPECT_FALSE(list.Rename(5, u"FLAT"));
    EXPECT_FALSE(list.Rename(5, u"wide"));
    EXPECT_FALSE(list.Rename(5, u"deep"));  // itself in another case: refused too
    EXPECT_FALSE(list.Rename(5, u""));
    EXPECT_FALSE(list.Rename(5, std::u16string(32, u'n')));
    EXPECT_FALSE(list.Rename(1, u"Broad"));  // a built-in keeps its name
    // None of the refused renames may have altered the entry. After the accepted one below, with
    // 31 characters the longest name allowed, the steps are still the old ones.
    EXPECT_EQ(list.Entry(5), OneStep(u"Deep", 2, 500));
    EXPECT_TRUE(list.Rename(5, std::u16string(31, u'n')));
    EXPECT_EQ(list.Entry(5), OneStep(std::u16string(31, u'n'), 2, 500));
}

TEST(TaperListTest, StepCommandsKeepTheStepWithinItsRange) {
    struct Case {
        const char* what;
        bool (*command)(TaperList&, int index);
        int32_t count;  // of step 4 afterwards
        int32_t value;
    };
    // Step 4 starts switched off, so the percent and count cases switch it on first. A percentage
    // is stored times ten and held to 1..99: 55 gives 550, 0 gives 10 and 100 gives 990. A count
    // is held to 1..4, so 0 becomes 1 and 9 becomes 4. A step that is off reads as count 0 and
    // value 1000.
    const Case cases[] = {
        {"switched on", [](TaperList& l, int i) { return l.SwitchStep(i, 4, true); }, 1, 990},
        {"switched off",
         [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SwitchStep(i, 4, false); }, 0, 1000},
        {"scrolled to the bottom",
         [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SetStepPercent(i, 4, 0); }, 1, 10},
        {"scrolled to the top",
         [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SetStepPercent(i, 4, 100); }, 1, 990},
        {"typed 55",
         [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SetStepPercent(i, 4, 55); }, 1, 550},
        {"count 9", [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SetStepCount(i, 4, 9); },
         4, 990},
        {"count 0", [](TaperList& l, int i) { return l.SwitchStep(i, 4, true) && l.SetStepCount(i, 4, 0); },
         1, 990},
    };
    for (const Case& c : cases) {
        TaperList list = BuiltIns();
        list.AddCustom(OneStep(u"Deep", 2, 500));
        ASSERT_TRUE(c.command(list, 5)) << c.what;
        ShoulderSettings block{};
        TaperCounts counts{};
        list.Steps(5, block, counts);
        EXPECT_EQ(counts[4], c.count) << c.what;
        EXPECT_EQ(TaperStepValue(block, counts, 4), c.value) << c.what;
        // Changing step 4 must leave step 0 with its two positions at 500.
        EXPECT_EQ(counts[0], 2) << c.what;
        EXPECT_EQ(block.ShoulderProfile[1], 500) << c.what;
    }
    TaperList list = BuiltIns();
    EXPECT_FALSE(list.SwitchStep(1, 4, true));  // a built-in's steps are fixed
    list.AddCustom(OneStep(u"Deep", 2, 500));
    EXPECT_FALSE(list.SetStepCount(5, 4, 2));  // a step that is off has no count
}

TEST(TaperListTest, DeleteSelectsTheNextEntryOrTheOneBefore) {
    TaperList list = BuiltIns();
    list.AddCustom(OneStep(u"A", 1, 100));
    list.AddCustom(OneStep(u"B", 1, 200));
    // B moves up into A's place, so the index stays 5. Once B is deleted too, nothing follows and
    // the selection falls back to 4.
    EXPECT_EQ(list.Delete(5), 5);
    EXPECT_EQ(list.Name(5), u"B");
    EXPECT_EQ(list.Delete(5), 4);
    EXPECT_EQ(list.Delete(2), 2);  // built-in: stays
    EXPECT_EQ(list.Count(), 5);
}

TEST(TaperListTest, TheRecordsProfileIsFoundByPrefixOrAddedAtTheEnd) {
    TaperList list = BuiltIns();
    list.AddCustom(OneStep(u"Deep", 2, 500));
    // Case is ignored, and the match is at the start of the name, so Super Wide does not count.
    EXPECT_EQ(list.FindPrefix(u"WIDE"), 1);
    EXPECT_EQ(list.FindPrefix(u"deep"), 5);
    EXPECT_EQ(list.FindPrefix(u"Gone"), -1);
    // A record's built-in block has zeros past its width: they are no steps.
    ShoulderSettings record{};
    LoadShoulderProfile(&record, 0);
    CopyToField(record.ShoulderName, u"Gone");
    // With its own name and no resource id, the block now passes for a custom profile that the
    // list does not have.
    record.ShoulderResourceID = 0;
    const int at = list.AppendRecordProfile(record);
    EXPECT_EQ(at, 6);
    ShoulderSettings applied{};
    ASSERT_TRUE(list.Applied(at, applied));
    EXPECT_EQ(FieldView(applied.ShoulderName), u"Gone");
    // The first built-in has 12 positions, so the stepped copy gets width 13. Its values up to 12
    // are kept, and 1000 follows where the record had zeros.
    EXPECT_EQ(applied.ShoulderMils, 13);
    for (int p = 0; p <= 12; ++p) EXPECT_EQ(applied.ShoulderProfile[p], record.ShoulderProfile[p]) << p;
    EXPECT_EQ(applied.ShoulderProfile[13], 1000);
    EXPECT_EQ(list.CustomEntries().size(), 2u);
}

TEST(TaperListTest, ABuiltInIsAppliedAsItsOwnBlockUnderItsLocalisedName) {
    TaperList list = BuiltIns();
    ShoulderSettings applied{};
    // Unlike a copy made from it, the built-in keeps its stored width and its zeros; just the name
    // is replaced by the one given to AddBuiltIn.
    ASSERT_TRUE(list.Applied(2, applied));
    ShoulderSettings superWide{};
    LoadShoulderProfile(&superWide, 2);
    EXPECT_EQ(applied.ShoulderResourceID, 20110);
    EXPECT_EQ(applied.ShoulderMils, superWide.ShoulderMils);
    EXPECT_EQ(FieldView(applied.ShoulderName), u"Super Wide");
    EXPECT_EQ(applied.ShoulderProfile[superWide.ShoulderMils + 1], 0);  // its own block, as stored
}

}  // namespace
}  // namespace klv
