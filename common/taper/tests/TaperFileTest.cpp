/*
 * Checks that taper profiles survive the trip between entry strings and ini text, using an ini
 * file held in memory. Entries go into WriteTaperProfiles as a name followed by tab-separated
 * count,value steps, come back from ReadTaperProfiles as counts and values, and are expanded by
 * ParseProfileEntry into a shoulder with one value per position. A TaperFileForm supplies the key
 * words and the number form; several tests run under both the library's and the driver's form,
 * since a file written under one has to read the same under the other.
 */
#include "common/taper/TaperFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/base/Utf16.h"
#include "common/taper/tests/MemoryTaperIni.h"

namespace klv {
namespace {

using test::MemoryTaperIni;

// Steps 1..15 of a profile that has only its first step.
const char16_t kRestOff[] =
    u"Step01=0 1000\r\nStep02=0 1000\r\nStep03=0 1000\r\nStep04=0 1000\r\nStep05=0 1000\r\n"
    u"Step06=0 1000\r\nStep07=0 1000\r\nStep08=0 1000\r\nStep09=0 1000\r\nStep10=0 1000\r\n"
    u"Step11=0 1000\r\nStep12=0 1000\r\nStep13=0 1000\r\nStep14=0 1000\r\nStep15=0 1000\r\n";

// The count promises two profiles, but the second name is empty, so one is found. The text ends
// inside [Deep] so that kRestOff, which has no section line of its own, continues that section.
const char16_t kDeepFile[] =
    u"[General]\r\nHowMany=2\r\nName00=Deep\r\nName01=\r\n[Deep]\r\nStep00=2 500\r\n";

TaperFileForm Driver() { return DriverTaperFileForm(u"General", u"HowMany", u"Name", u"Step"); }

TEST(TaperFileTest, TheDeepFileGivesOneEntryWhoseShoulderEndsAtWidthThree) {
    for (const TaperFileForm& form : {LibraryTaperFileForm(), Driver()}) {
        const MemoryTaperIni file(std::u16string(kDeepFile) + kRestOff);
        const std::vector<TaperProfile> profiles = ReadTaperProfiles(file, form);
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0].name, u"Deep");
        ShoulderSettings applied{};
        TaperCounts counts{};
        ASSERT_TRUE(ParseProfileEntry(TaperProfileEntry(profiles[0]), form.numbers, applied, counts));
        // Step 0 covers two positions at 500: position 0 stays 0, positions 1 and 2 hold 500, and
        // 1000 starts at position 3, which is also the width (2 + 1).
        EXPECT_EQ(applied.ShoulderMils, 3);
        EXPECT_EQ(applied.ShoulderProfile[0], 0);
        EXPECT_EQ(applied.ShoulderProfile[1], 500);
        EXPECT_EQ(applied.ShoulderProfile[2], 500);
        for (int p = 3; p < kShoulderProfileLength; ++p) ASSERT_EQ(applied.ShoulderProfile[p], 1000) << p;
    }
}

// Numbers out of range end at the upper limits, 4 positions and 1000: "7 1200" gives 4 and 1000,
// and so does "-1 -5", because a negative number does not go to the lower limit. A missing step
// has its 8 cut to 4. A step that is present but incomplete or not a number costs the whole
// profile, not just that step.
TEST(TaperFileTest, StepsAreClampedMissingOnesReadAsFourPositionsOfZeroAndAWordDropsTheProfile) {
    struct Case {
        const char16_t* steps;  // the section's lines besides Step00=1 100
        bool listed;
        int32_t step3Count;
        int32_t step3Value;
    };
    const Case cases[] = {
        {u"Step03=7 1200\r\n", true, 4, 1000},
        {u"Step03=-1 -5\r\n", true, 4, 1000},
        {u"", true, 4, 0},  // missing: "8 0"
        {u"Step03=2\r\n", false, 0, 0},
        {u"Step05=word\r\n", false, 0, 0},
    };
    for (const TaperFileForm& form : {LibraryTaperFileForm(), Driver()}) {
        for (const Case& c : cases) {
            const MemoryTaperIni file(
                std::u16string(u"[General]\r\nHowMany=1\r\nName00=P\r\n[P]\r\nStep00=1 100\r\n") + c.steps);
            const std::vector<TaperProfile> profiles = ReadTaperProfiles(file, form);
            ASSERT_EQ(profiles.size(), c.listed ? 1u : 0u) << ToUtf8(c.steps);
            if (!c.listed) continue;
            EXPECT_EQ(profiles[0].counts[3], c.step3Count);
            EXPECT_EQ(profiles[0].values[3], c.step3Value);
            EXPECT_EQ(profiles[0].counts[0], 1);
        }
    }
}

TEST(TaperFileTest, ACountThatIsNotAboveZeroMeansNoProfiles) {
    for (const char16_t* count : {u"-1", u"word", u"0", u""}) {
        for (const TaperFileForm& form : {LibraryTaperFileForm(), Driver()}) {
            const MemoryTaperIni file(std::u16string(u"[General]\r\nHowMany=") + count +
                                      u"\r\nName00=Deep\r\n[Deep]\r\nStep00=2 500\r\n");
            EXPECT_TRUE(ReadTaperProfiles(file, form).empty()) << ToUtf8(count);
        }
    }
    // A source with no sections at all behaves like a count of zero.
    EXPECT_TRUE(ReadTaperProfiles(MemoryTaperIni(), LibraryTaperFileForm()).empty());
}

TEST(TaperFileTest, TheDriversWordsAreItsOwn) {
    // A Japanese system's driver spells the count's key "How Many".
    const TaperFileForm japanese = DriverTaperFileForm(u"General", u"How Many", u"Name", u"Step");
    const MemoryTaperIni file(
        std::u16string(u"[General]\r\nHow Many=1\r\nName00=Deep\r\n[Deep]\r\nStep00=2 500\r\n"));
    EXPECT_EQ(ReadTaperProfiles(file, japanese).size(), 1u);
    // The English form looks for HowMany, which this file lacks, so it sees no count and no
    // profiles although the section itself is intact.
    EXPECT_TRUE(ReadTaperProfiles(file, Driver()).empty());

    MemoryTaperIni written;
    ASSERT_TRUE(WriteTaperProfiles({u"Deep\t2,500"}, japanese, written));
    EXPECT_NE(written.Text().find(u"How Many=1"), std::u16string::npos);
}

TEST(TaperFileTest, AStepThatIsOffIsWrittenWithTheValueWhereTheNextStepStarts) {
    MemoryTaperIni file;
    // Step 1 is off and carries 123, which is not kept: the file gets "0 700", the value of step
    // 2. An off step with no later step switched on gets "0 1000".
    ASSERT_TRUE(WriteTaperProfiles({u"Deep\t2,500\t0,123\t3,700"}, LibraryTaperFileForm(), file));
    std::u16string value;
    const char16_t* expected[] = {u"2 500", u"0 700", u"3 700", u"0 1000", u"0 1000"};
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(file.Read(u"Deep", u"Step0" + WidenAscii(std::to_string(k)), 256, value));
        EXPECT_EQ(value, expected[k]) << k;
    }
    // The entry names three steps, yet the file is filled up to the sixteenth.
    ASSERT_TRUE(file.Read(u"Deep", u"Step15", 256, value));
    EXPECT_EQ(value, u"0 1000");
    ASSERT_TRUE(file.Read(u"General", u"HowMany", 256, value));
    EXPECT_EQ(value, u"1");
}

TEST(TaperFileTest, WhatIsWrittenReadsBackAsTheSameListInBothPrograms) {
    const std::u16string name31(31, u'L');
    ShoulderSettings wide{};
    LoadShoulderProfile(&wide, 1);
    // The shoulder is ended at its width before CompressProfile turns it into step counts, and the
    // same ended block goes into the entry.
    EndShoulderAtWidth(wide);
    const std::vector<std::u16string> entries = {
        BuildProfileEntry(u"Custom Shoulder", wide, CompressProfile(wide)),
        name31 + u"\t4,10\t1,990\t0,1000\t2,20",
        u"Łódź\t1,500",
    };
    MemoryTaperIni file;
    ASSERT_TRUE(WriteTaperProfiles(entries, LibraryTaperFileForm(), file));
    for (const TaperFileForm& form : {LibraryTaperFileForm(), Driver()}) {
        std::vector<std::u16string> read;
        for (const TaperProfile& p : ReadTaperProfiles(file, form)) read.push_back(TaperProfileEntry(p));
        ASSERT_EQ(read.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // The texts cannot be compared directly: an entry may stop after its last step, while
            // the one read back spells out sixteen. Both are parsed and their blocks and counts
            // compared instead.
            ShoulderSettings a{}, b{};
            TaperCounts ca{}, cb{};
            ASSERT_TRUE(ParseProfileEntry(entries[i], form.numbers, a, ca));
            ASSERT_TRUE(ParseProfileEntry(read[i], form.numbers, b, cb));
            EXPECT_EQ(ca, cb) << i;
            EXPECT_EQ(FieldView(a.ShoulderName), FieldView(b.ShoulderName));
            EXPECT_EQ(a.ShoulderMils, b.ShoulderMils);
            for (int p = 0; p < kShoulderProfileLength; ++p)
                ASSERT_EQ(a.ShoulderProfile[p], b.ShoulderProfile[p]) << i;
        }
    }
}

TEST(TaperFileTest, AFailedWriteIsTold) {
    // Two profiles need at least 35 writes (one count, two names, sixteen steps each), so these
    // points fall at the start and well inside the list.
    for (int failAt : {0, 1, 5, 20}) {
        MemoryTaperIni file;
        file.FailWritesFrom(failAt);
        EXPECT_FALSE(WriteTaperProfiles({u"A\t1,500", u"B\t2,600"}, LibraryTaperFileForm(), file)) << failAt;
    }
}

TEST(TaperFileTest, LoadingByIndexGivesBuiltInsThenTheFilesProfilesWithTheirWidth) {
    // With five built-ins at 0 to 4, First has index 5 and Deep index 6. ReadTaperProfiles drops a
    // profile with an unreadable step, but loading by index keeps it.
    const MemoryTaperIni file(std::u16string(u"[General]\r\nHowMany=2\r\nName00=First\r\nName01=Deep\r\n"
                                             u"[Deep]\r\nStep00=2 500\r\nStep01=x\r\n") +
                              kRestOff);
    ShoulderSettings block{};
    for (int index = 0; index < kBuiltInTaperCount; ++index) {
        ASSERT_TRUE(LoadTaperProfile(file, LibraryTaperFileForm(), index, block));
        EXPECT_EQ(block.ShoulderResourceID, kLibraryShoulderNameFirstId + index);
    }
    ASSERT_TRUE(LoadTaperProfile(file, LibraryTaperFileForm(), 6, block));
    // The block still holds the last built-in's id from the loop, so loading a file profile has to
    // reset it.
    EXPECT_EQ(block.ShoulderResourceID, 0);
    EXPECT_EQ(FieldView(block.ShoulderName), u"Deep");
    EXPECT_EQ(block.ShoulderMils, 3);  // the step that does not scan is skipped
    EXPECT_EQ(block.ShoulderProfile[2], 500);
    EXPECT_EQ(block.ShoulderProfile[3], 1000);

    // Index 7 lies past the file's second name, and the other source has an empty name at index 6.
    // Both loads must fail without touching the caller's block, hence the comparison of its bytes.
    const ShoulderSettings before = block;
    EXPECT_FALSE(LoadTaperProfile(file, LibraryTaperFileForm(), 7, block));
    EXPECT_FALSE(
        LoadTaperProfile(MemoryTaperIni(u"[General]\r\nName01=\r\n"), LibraryTaperFileForm(), 6, block));
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
}

}  // namespace
}  // namespace klv
