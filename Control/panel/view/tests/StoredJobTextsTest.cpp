/*
 * Checks the texts and mappings of the stored-jobs dialog as plain functions, without a window or
 * a database. They cover the order of the rows, the fixture name, the box that shows either a
 * diameter or a thickness, and the job file behind a chosen thumbnail. Lengths go in as stored
 * integers and come out as text in inches or millimetres.
 */
#include <gtest/gtest.h>

#include "Control/panel/view/StoredJobTexts.h"

namespace klv {
namespace {

// Row r shows queue index count - 1 - r, so row 0 of three jobs is index 2. The number in the text
// counts rows from 1 and is not the queue index.
TEST(StoredJobTexts, RowsShowTheQueueFromItsLastIndex) {
    EXPECT_EQ(StoredJobIndexOfRow(3, 0), 2);
    EXPECT_EQ(StoredJobIndexOfRow(3, 2), 0);
    EXPECT_EQ(StoredJobIndexOfRow(3, 3), -1);
    EXPECT_EQ(StoredJobIndexOfRow(3, -1), -1);
    EXPECT_EQ(StoredJobIndexOfRow(0, 0), -1);
    EXPECT_EQ(StoredJobRowText(0, u"Plaque"), u"1. Plaque");
    EXPECT_EQ(StoredJobRowText(2, u""), u"3. ");
}

// Any code other than 0 and 1, negative ones included, gets the unknown text.
TEST(StoredJobTexts, FixtureTexts) {
    EXPECT_EQ(FixtureTextId(0), kStrStandardTable);
    EXPECT_EQ(FixtureTextId(1), kStrRotary);
    EXPECT_EQ(FixtureTextId(2), kStrUnknownFixture);
    EXPECT_EQ(FixtureTextId(-1), kStrUnknownFixture);
}

// RotaryCircumf is in 0.1 mm: 12370 is a 1237 mm circumference, a 393.75 mm
// (15.502") cylinder.
TEST(StoredJobTexts, RotaryDiameterComesFromTheCircumferenceInTenthsOfAMillimetre) {
    struct Case {
        int32_t circumference, diameterMils;
    };
    // The result is rounded: 1237 mm / pi / 0.0254 is about 15501.9, giving 15502, and 0.1 mm
    // gives about 1.25, so 1.
    const Case cases[] = {{12370, 15502}, {798, 1000}, {0, 0}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(RotaryDiameterMils(c.circumference), c.diameterMils) << c.circumference;
}

TEST(StoredJobTexts, ThirdParticularShowsDiameterOrThickness) {
    struct Case {
        const char* what;
        int32_t fixture, circumference, material, thickness;
        bool metric;
        uint32_t label;
        std::u16string text;
    };
    // The fixture is looked at first: a rotary shows its diameter whatever the material. Otherwise
    // the thickness needs both a material and a value that is not negative, or the text stays
    // empty under the thickness label. 125 mils are 3.175 mm, shown as 3.2mm.
    const Case cases[] = {
        {"rotary, inches", 1, 12370, 0, 0, false, kStrDiameter, u"15.502\""},
        {"rotary, millimetres", 1, 12370, 0, 0, true, kStrDiameter, u"393.8mm"},
        {"material thickness", 0, 0, 812, 125, false, kStrThickness, u"0.125\""},
        {"material thickness, mm", 0, 0, 812, 125, true, kStrThickness, u"3.2mm"},
        {"no material, not rotary", 0, 12370, 0, 125, false, kStrThickness, u""},
        {"negative thickness", 0, 0, 812, -5, false, kStrThickness, u""},
        {"custom fixture with material", 2, 0, 812, 1500, false, kStrThickness, u"1.500\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThicknessBox box =
            StoredJobThickness(c.fixture, c.circumference, c.material, c.thickness, c.metric);
        EXPECT_EQ(box.labelId, c.label);
        EXPECT_EQ(box.text, c.text);
    }
}

// The ending is matched in either case and cut off, leaving the job file's full name. The shortest
// name that is cut has 6 characters.
TEST(StoredJobTexts, ASavedThumbnailStandsForItsJobFile) {
    EXPECT_EQ(JobFileOfChosenName(u"C:\\jobs\\x.emf.BMP"), u"C:\\jobs\\x.emf");
    EXPECT_EQ(JobFileOfChosenName(u"C:\\jobs\\x.emf.bmp"), u"C:\\jobs\\x.emf");
    EXPECT_EQ(JobFileOfChosenName(u"C:\\jobs\\x.emf"), u"C:\\jobs\\x.emf");
    EXPECT_EQ(JobFileOfChosenName(u"a.BMP"), u"a.BMP") << "shorter than 6 characters";
    EXPECT_EQ(JobFileOfChosenName(u"ab.BMP"), u"ab");
}

}  // namespace
}  // namespace klv
