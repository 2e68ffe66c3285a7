/*
 * Checks the lookups that turn a machine's model code into its family, page size, names and
 * twinbeam abilities, and the mapping between the two sets of density codes. The tables are read
 * through plain functions with no shared state, so the order of calls does not matter. Unknown
 * codes have to give usable defaults instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "settingsui/core/ModelTables.h"

namespace klv::zrvgui {
namespace {

TEST(ModelTables, EachCodeHasItsFamilyPrefixPageLetterAndName) {
    // Neighbouring codes such as 12 and 13 share one model's values. Code 99 has no entry of its
    // own: it gives family 0, empty names and the default page of 6096 by 3048.
    const struct {
        int32_t code;
        int32_t family;
        const char16_t* prefix;
        int32_t height;
        int32_t width;
        char16_t letter;
        const char16_t* name;
    } cases[] = {
        {12, 1, u"NRQ", 6096, 3048, u'C', u"Model 12"},
        {13, 1, u"NRQ", 6096, 3048, u'C', u"Model 12"},
        {21, 1, u"NRQ", 6096, 4572, u'C', u"Model 21"},
        {22, 1, u"NRQ", 6096, 4572, u'C', u"Model 21"},
        {23, 1, u"NRQ", 8128, 4572, u'C', u"Model 23"},
        {24, 1, u"NRQ", 8128, 4572, u'C', u"Model 23"},
        {25, 1, u"NRQ", 8128, 4572, u'C', u"Model 25"},
        {26, 1, u"NRQ", 8128, 4572, u'C', u"Model 25"},
        {38, 3, u"ZRV", 9144, 6096, u'C', u"Model 38"},
        {39, 3, u"ZRV", 9144, 6096, u'C', u"Model 38"},
        {40, 3, u"ZRV", 12192, 6096, u'C', u"Model 40"},
        {41, 3, u"ZRV", 12192, 6096, u'C', u"Model 40"},
        {50, 2, u"NRQ", 4064, 3048, u'A', u"Model 50"},
        {51, 2, u"NRQ", 6096, 3048, u'A', u"Model 51"},
        {60, 5, u"ZRV", 6096, 3048, u'A', u"Model 60"},
        {62, 5, u"ZRV", 6096, 4572, u'A', u"Model 62"},
        {64, 5, u"ZRV", 8128, 4572, u'A', u"Model 64"},
        {65, 6, u"ZRV", 6096, 3048, u'A', u"Model 65"},
        {99, 0, u"", 6096, 3048, u'A', u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ModelFamily(c.code), c.family);
        EXPECT_EQ(std::u16string(ProductLinePrefix(c.code)), c.prefix);
        EXPECT_EQ(DefaultPageHeight(c.code), c.height);
        EXPECT_EQ(DefaultPageWidth(c.code), c.width);
        EXPECT_EQ(PowerSettingsModelLetter(c.code), c.letter);
        EXPECT_EQ(std::u16string(ModelName(c.code)), c.name);
    }
}

TEST(ModelTables, TwinbeamDensityMapsBetweenTheTwoSets) {
    // Both tables are indexed by density - 48. Switching twinbeam on turns 53 into 54 and 54 into
    // 56; switching it off turns them back, so a density survives both changes. Codes outside the
    // source set need a result too, such as 55, which gives 49 with twinbeam on.
    const uint32_t on[] = {49, 49, 50, 51, 52, 54, 56, 49, 49};
    const uint32_t off[] = {49, 49, 50, 51, 52, 53, 53, 54, 54};
    for (uint32_t density = 48; density <= 56; ++density) {
        SCOPED_TRACE(density);
        EXPECT_EQ(TwinbeamDensity(true, density), on[density - 48]);
        EXPECT_EQ(TwinbeamDensity(false, density), off[density - 48]);
    }
    // Beyond the last known code the result is 49, the lowest density in both sets.
    EXPECT_EQ(TwinbeamDensity(false, 57), 49u);
}

TEST(ModelTables, OnlyTheZrvFamilyIsTwinbeam) {
    // Both conditions are needed: a model of family 3 and a second argument other than 0.
    EXPECT_TRUE(IsTwinbeamModel(38, 1));
    EXPECT_TRUE(IsTwinbeamModel(41, 1));
    EXPECT_FALSE(IsTwinbeamModel(38, 0));
    EXPECT_FALSE(IsTwinbeamModel(12, 1));
}

// The driver names a file's section after its model table row, so the library
// does too: a file moves between the two without the mismatch question, and
// the models the library knows have sections of their own (99 is the
// driver's code of the dual-head BRX6.60).
TEST(ModelTables, SettingsFileSectionsAreTheDriversModelNames) {
    // A section name is not the ModelName() text: code 50 is "Model 50" there but "GXA3.60" here.
    // Codes without a row, such as 77 and 0, share the section "Unknown".
    const struct {
        int32_t code;
        const char16_t* section;
    } cases[] = {
        {12, u"BRX3.60"},    {13, u"BRX3.60"},    {21, u"BRX4.60"},   {22, u"BRX4.60"},   {23, u"BRX6.60"},
        {24, u"BRX6.60"},    {25, u"BRX6.120D"},  {26, u"BRX6.120D"}, {38, u"ZRV9.150D"}, {39, u"ZRV9.150D"},
        {40, u"ZRV12.150D"}, {41, u"ZRV12.150D"}, {50, u"GXA3.60"},   {51, u"GXA4.60"},   {60, u"Model 60"},
        {62, u"TBR3.50"},    {64, u"Model 64"},   {65, u"TBR2.30"},   {99, u"BRX6.60"},   {77, u"Unknown"},
        {0, u"Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsFileSectionName(c.code), c.section) << c.code;
}

}  // namespace
}  // namespace klv::zrvgui
