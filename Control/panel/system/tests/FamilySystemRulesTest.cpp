/*
 * Checks the texts, edit fields and spinners of the system page's family options, and which option
 * groups a status brings up. Positions are held in mils and delays in milliseconds, whatever unit
 * is shown, so formatting and reading must undo each other within rounding. The reading functions
 * take the current value as well and fall back on it when the text holds no number.
 */
#include <gtest/gtest.h>

#include "Control/panel/system/FamilyDiagsRules.h"
#include "Control/panel/system/FamilySystemRules.h"

namespace klv {
namespace {

TEST(FamilySystemRulesTest, ManualFocusTexts) {
    // A mil is 0.0254 mm, so 1000 gives 25.40 mm and 1 rounds up to 0.03 mm.
    EXPECT_TRUE(FocusPositionText(1000, true, true) == u"25.40 mm");
    EXPECT_TRUE(FocusPositionText(1, true, true) == u"0.03 mm");
    EXPECT_TRUE(FocusPositionText(12345, false, true) == u"12.345\"");
    EXPECT_TRUE(FocusPositionText(7, false, true) == u"0.007\"");
    EXPECT_TRUE(FocusPositionText(7, false, false).empty());
}

TEST(FamilySystemRulesTest, ManualFocusReadsBackInMils) {
    constexpr int32_t kLimit = 24000, kCurrent = 500;
    struct Case {
        const char16_t* text;
        bool metric;
        int32_t mils;
    };
    // Zero is lifted to 1, and 99 inches (99000 mils) is cut to the limit. 0.0004 inch is 0.4 mil,
    // rounds to 0 and then also becomes 1; 0.0127 mm is half a mil and rounds up.
    const Case cases[] = {
        {u"0", false, 1},         {u"0 mm", true, 1},          {u"25.4", true, 1000},
        {u"25.4 mm", true, 1000}, {u"12.345\"", false, 12345}, {u"0.0005", false, 1},  // rounds to 1
        {u"0.0004", false, 1},    {u"99", false, kLimit},      {u"abc", false, kCurrent},
        {u"", true, kCurrent},    {u"0.0127", true, 1},        {u"-1", false, -1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFocusPosition(c.text, c.metric, kLimit, kCurrent), c.mils)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // What is shown reads back as itself in both units.
    for (int32_t mils : {1, 7, 999, 1000, 12345, 23999})
        for (bool metric : {false, true})
            EXPECT_NEAR(ReadFocusPosition(FocusPositionText(mils, metric, true), metric, kLimit, 0), mils,
                        metric ? 1 : 0);
    // The spinner may rest at 0, although a typed 0 reads as 1.
    EXPECT_EQ(SpinFocusPosition(0, false, kLimit), 0);
    EXPECT_EQ(SpinFocusPosition(kLimit, true, kLimit), kLimit);
    EXPECT_EQ(SpinFocusPosition(10, true, kLimit), 11);
}

TEST(FamilySystemRulesTest, Delays) {
    // Part seconds are dropped, not rounded: 2500 ms shows as 2 sec.
    EXPECT_TRUE(DelayText(2500, u"sec") == u"2 sec");
    // 7000 s would be 7000000 ms and is cut to the upper limit of 5000000.
    EXPECT_EQ(ReadDelay(u"7000", 1000), 5000000u);
    EXPECT_EQ(ReadDelay(u"12 sec", 1000), 12000u);
    EXPECT_EQ(ReadDelay(u"later", 3000), 3000u);
    EXPECT_EQ(ReadDelay(u"99999999999999999999", 0), 5000000u);
    EXPECT_EQ(SpinDelay(0, false), 0u);
    EXPECT_EQ(SpinDelay(5000000, true), 5000000u);
    // A step up from 2500 lands on the full second 3000, not on 3500.
    EXPECT_EQ(SpinDelay(2500, true), 3000u);
}

TEST(FamilySystemRulesTest, OptionGroupsFollowTheStatus) {
    struct Case {
        int32_t family;
        uint16_t presence;
        bool airflow, automation;
    };
    // The automation port follows its own bit in either family; only the airflow depends on the
    // family.
    const Case cases[] = {
        {3, kDevLeftExhaust, true, false},
        {3, kDevRightExhaust | kDevAutoPort, true, true},
        {5, 0x2000, false, false},  // lens code 2 on a Gxa
        {5, 0x3000 | kDevAutoPort, false, true},
        {5, 0x6000 | kDevRightExhaust, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowsExhaustAirflow(c.family, c.presence), c.airflow) << c.presence;
        EXPECT_EQ(ShowsAutomationPort(c.presence), c.automation) << c.presence;
    }
}

}  // namespace
}  // namespace klv
