/*
 * Checks the five built-in shoulder profiles and how they are loaded and read. LoadShoulderProfile
 * fills a whole ShoulderSettings block by index, with a name id that depends on who uses it, and
 * refuses an index outside the table without touching the block. ShoulderWidthMils and
 * ShoulderProfileAt then read such a block and must stay inside the profile even when the stored
 * width is wrong.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/base/Utf16.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {
namespace {

TEST(ShoulderProfiles, BuiltInProfilesHoldTheirValues) {
    struct Expected {
        int resourceId;
        const char16_t* name;
        int mils;
        int32_t first, second, last;
    };
    const Expected expected[] = {
        {20079, u"NORMAL", 12, 0, 80, 590},         {20059, u"WIDE", 30, 0, 80, 920},
        {20110, u"SUPER WIDE", 45, 0, 60, 920},     {20080, u"PRE-INK", 27, 0, 70, 930},
        {20149, u"POROUS RUBBER", 17, 0, 150, 945},
    };
    ASSERT_EQ(GetShoulderProfileCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        ShoulderSettings s;
        // Fills the block with a nonzero pattern, so the zeros expected behind the name and the
        // profile must have been written by the load.
        std::memset(&s, 0x5A, sizeof s);
        ASSERT_EQ(LoadShoulderProfile(&s, i), 1);
        EXPECT_EQ(s.ShoulderResourceID, e.resourceId);
        EXPECT_EQ(FieldView(s.ShoulderName), std::u16string_view(e.name));
        EXPECT_EQ(s.ShoulderMils, e.mils);
        EXPECT_EQ(s.ShoulderProfile[0], e.first);
        EXPECT_EQ(s.ShoulderProfile[1], e.second);
        // The width is also the index of the last value in use: WIDE is 30 mils, so its values run
        // from 0 to 30 and end with 920.
        EXPECT_EQ(s.ShoulderProfile[e.mils], e.last);
        for (int k = 1; k <= e.mils; ++k)
            EXPECT_GE(s.ShoulderProfile[k], s.ShoulderProfile[k - 1]) << "rises at " << k;
        for (int k = e.mils + 1; k < kShoulderProfileLength; ++k) ASSERT_EQ(s.ShoulderProfile[k], 0) << k;
        for (size_t k = FieldView(s.ShoulderName).size(); k < 32; ++k) ASSERT_EQ(s.ShoulderName[k], 0);

        // The settings library's copy: the same block under its own name id.
        ShoulderSettings library;
        ASSERT_EQ(LoadShoulderProfile(&library, i, ShoulderNameIds::SettingsLibrary), 1);
        EXPECT_EQ(library.ShoulderResourceID, 2104 + i);
        // Compares from the name to the end of the block, which relies on the id being the first
        // member. The id is the one part that may differ between the two loads.
        EXPECT_EQ(std::memcmp(&library.ShoulderName, &s.ShoulderName, sizeof s - sizeof s.ShoulderResourceID),
                  0);
        EXPECT_EQ(ShoulderProfileNameId(i, ShoulderNameIds::Driver), e.resourceId);
        EXPECT_EQ(ShoulderProfileNameId(i, ShoulderNameIds::SettingsLibrary), 2104 + i);
    }
    // 0 means no name, for an index on either side of the table.
    EXPECT_EQ(ShoulderProfileNameId(5, ShoulderNameIds::SettingsLibrary), 0);
    EXPECT_EQ(ShoulderProfileNameId(-1, ShoulderNameIds::Driver), 0);
}

TEST(ShoulderProfiles, IndexOutsideTheTableLeavesTheBlockAlone) {
    ShoulderSettings s;
    std::memset(&s, 0x5A, sizeof s);
    ShoulderSettings before = s;
    for (int index : {5, -1, 1000}) {
        EXPECT_EQ(LoadShoulderProfile(&s, index), 0);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
    EXPECT_EQ(LoadShoulderProfile(nullptr, 0), 0);
}

// A damaged record or file may carry any width; reads stay inside the profile.
TEST(ShoulderProfiles, WidthOutsideTheProfileIsClamped) {
    ShoulderSettings s{};
    s.ShoulderProfile[255] = 777;
    struct Case {
        int32_t mils;
        int width;
    };
    // 255 is the last index of the profile, so a width of 256 already has to come back as 255.
    for (const Case c : {Case{-7, 0}, Case{0, 0}, Case{255, 255}, Case{256, 255}, Case{100000, 255}}) {
        s.ShoulderMils = c.mils;
        EXPECT_EQ(ShoulderWidthMils(s), c.width) << c.mils;
    }
    s.ShoulderMils = 100000;
    // The last entry can still be read under an oversized width; the index after it and a negative
    // one give 0 instead of reading outside the array.
    EXPECT_EQ(ShoulderProfileAt(s, 255), 777);
    EXPECT_EQ(ShoulderProfileAt(s, 256), 0);
    EXPECT_EQ(ShoulderProfileAt(s, -1), 0);
    s.ShoulderMils = -3;
    EXPECT_EQ(ShoulderProfileAt(s, 1), 0);
}

}  // namespace
}  // namespace klv
