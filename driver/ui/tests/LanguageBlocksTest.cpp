/*
 * Checks that a driver language index selects a block of text ids, 1000 apart, and that help file
 * paths are built with or without the version folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/LanguageBlocks.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

TEST(LanguageBlocks, OffsetsAndIds) {
    EngraverDevMode r = test::RecordFor(u"Model 12");
    const struct {
        int index;
        int32_t offset;
    } cases[] = {{0, 0}, {1, 1000}, {3, 3000}, {7, 7000}, {8, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SetDriverLanguage(r, c.index);
        EXPECT_EQ(r.LanguageOffset, c.offset) << c.index;
    }
    EXPECT_EQ(LocalizedTextId(20016, 3000), 23016u);
    EXPECT_EQ(DriverLanguageIndex(7000), 7);
    EXPECT_EQ(DriverLanguageIndex(8000), 0);
    // 1500 lies inside a block instead of at its start, so it reads as language 0 and is not
    // rounded down to 1.
    EXPECT_EQ(DriverLanguageIndex(1500), 0);
    EXPECT_EQ(std::u16string(DriverLanguageName(7)), u"POLSKI");
    EXPECT_EQ(std::u16string(DriverLanguageName(0)), u"ENGLISH");
}

TEST(LanguageBlocks, HelpIsLookedForInTheDriverDirectoryThenItsVersionFolder) {
    char16_t path[64];
    ASSERT_TRUE(HelpFilePath(u"C:\\drivers\\w32x86", u"KLV_ENG.CHM", false, path, 64));
    EXPECT_EQ(std::u16string(path), u"C:\\drivers\\w32x86\\KLV_ENG.CHM");
    ASSERT_TRUE(HelpFilePath(u"C:\\drivers\\w32x86\\", u"KLV_ENG.CHM", true, path, 64));
    EXPECT_EQ(std::u16string(path), u"C:\\drivers\\w32x86\\3\\KLV_ENG.CHM");
    // The directory has 17 characters, the version folder with its separators adds 3 and the file
    // name 11, so 31 characters and the terminator cannot fit in 20.
    EXPECT_FALSE(HelpFilePath(u"C:\\drivers\\w32x86", u"KLV_ENG.CHM", true, path, 20));
}

}  // namespace
}  // namespace klv
