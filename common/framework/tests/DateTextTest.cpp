/*
 * Checks the date line and the day and month names against a small English string table. The At
 * helper supplies a fixed date, so that the cases vary just the clock, the language and
 * out-of-range names.
 */
#include <gtest/gtest.h>

#include "common/framework/DateText.h"
#include "common/framework/tests/FakeStrings.h"

namespace klv {
namespace {

// Ids run in order from 2011 for days, Sunday being 0, and from 2018 for months, so day 6 is 2017,
// "Sat".
const FakeStrings kEnglish = {
    {2011, u"Sun"}, {2012, u"Mon"}, {2013, u"Tue"}, {2014, u"Wed"}, {2015, u"Thu"},
    {2016, u"Fri"}, {2017, u"Sat"}, {2018, u"Jan"}, {2019, u"Feb"}, {2020, u"Mar"},
    {2021, u"Apr"}, {2022, u"May"}, {2023, u"Jun"}, {2024, u"Jul"}, {2025, u"Aug"},
    {2026, u"Sep"}, {2027, u"Oct"}, {2028, u"Nov"}, {2029, u"Dec"},
};

// The defaults describe Monday, 14 December 2026. The month counts from 1 here, but GetMonthName
// counts from 0.
DateTime At(uint16_t hour, uint16_t minute, uint16_t month = 12, uint16_t dayOfWeek = 1) {
    return DateTime{2026, month, dayOfWeek, 14, hour, minute, 0, 0};
}

TEST(FormatDateTime, BothClockForms) {
    // Language 0 gives the 12-hour clock and 4 the 24-hour clock. Hours are padded with a blank to
    // two places, and hour 0 reads 12 in the first form.
    const struct {
        uint16_t hour, minute;
        int32_t language;
        const char16_t* expected;
    } cases[] = {
        {21, 5, 0, u"Mon 14 Dec 2026,  9:05pm"},  {0, 7, 0, u"Mon 14 Dec 2026, 12:07am"},
        {12, 30, 0, u"Mon 14 Dec 2026, 12:30pm"}, {9, 5, 0, u"Mon 14 Dec 2026,  9:05am"},
        {11, 59, 0, u"Mon 14 Dec 2026, 11:59am"}, {13, 0, 0, u"Mon 14 Dec 2026,  1:00pm"},
        {21, 5, 4, u"Mon 14 Dec 2026, 21:05"},    {0, 7, 4, u"Mon 14 Dec 2026,  0:07"},
    };
    for (const auto& c : cases) {
        std::u16string text = u"stale";
        FormatDateTime(At(c.hour, c.minute), c.language, kEnglish, text);
        EXPECT_EQ(text, c.expected) << c.hour << ":" << c.minute << " language " << c.language;
    }
}

// Month 13, month 0 and day 7 have no name; the blanks around the gap stay in the text.
TEST(FormatDateTime, LeavesOutNamesOutOfRange) {
    std::u16string text = u"stale";
    FormatDateTime(At(10, 0, 13, 7), 4, kEnglish, text);
    EXPECT_EQ(text, u" 14  2026, 10:00");
    FormatDateTime(At(10, 0, 0, 0), 4, kEnglish, text);
    EXPECT_EQ(text, u"Sun 14  2026, 10:00");
}

TEST(DayAndMonthNames, LoadTheirStringsAndRejectOutOfRange) {
    std::u16string name = u"unchanged";
    EXPECT_TRUE(GetDayName(6, kEnglish, name));
    EXPECT_EQ(name, u"Sat");
    EXPECT_TRUE(GetMonthName(0, kEnglish, name));
    EXPECT_EQ(name, u"Jan");
    name = u"unchanged";
    EXPECT_FALSE(GetDayName(7, kEnglish, name));
    EXPECT_FALSE(GetMonthName(12, kEnglish, name));
    EXPECT_EQ(name, u"unchanged");
}

}  // namespace
}  // namespace klv
