/*
 * Checks the conversions between stored integer settings and the text shown for them, in both
 * directions. Values are compared exactly, so the tests pin down rounding, padding and clamping as
 * well as the units: tenths of a percent for power, thousandths of an inch for Z, tenths of a
 * millimetre for lengths. Out-of-range input is mostly pulled to the nearest limit, while unusable
 * input gives a fixed fallback or leaves the old value alone. The paper size case works on a whole
 * record, and its calls build on each other.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/ValueText.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

std::u16string S(const ShortText& t) { return std::u16string(t.View()); }

TEST(ValueText, PowerWithAndWithoutTenths) {
    EXPECT_EQ(S(FormatPower(755, true)), u"75.5");
    EXPECT_EQ(S(FormatPower(755, false)), u"75");
    EXPECT_EQ(S(FormatPower(1200, true)), u"100.0");
    EXPECT_EQ(S(FormatPower(-5, true)), u"0.0");
    // Parsing rounds to the nearest tenth, clamps to 0 to 1000, skips a leading space and stops at
    // the first character that is no part of a number, so " 12abc" gives 120.
    const struct {
        std::u16string text;
        int32_t power;
    } parses[] = {{u"75.5", 755}, {u"75.54", 755}, {u"75.56", 756},  {u"0", 0},      {u"-3", 0},
                  {u"120", 1000}, {u"", 0},        {u" 12abc", 120}, {u"1e99", 1000}};
    for (const auto& p : parses)
        EXPECT_EQ(ParsePower(p.text), p.power) << std::string(p.text.begin(), p.text.end());
}

TEST(ValueText, SpeedIsAPercentageOfTheMaximum) {
    ShortText text;
    // Asserted because a refused call leaves the text alone, and the comparison after it would
    // then read the previous result.
    ASSERT_TRUE(FormatSpeed(1000, 10, 10000, text));
    EXPECT_EQ(S(text), u"10") << "exactly a tenth of the maximum";
    ASSERT_TRUE(FormatSpeed(994, 10, 10000, text));
    EXPECT_EQ(S(text), u"9.9") << "just below it: one decimal";
    ASSERT_TRUE(FormatSpeed(5, 10, 10000, text));
    EXPECT_EQ(S(text), u"0.1") << "raised to the minimum";
    ASSERT_TRUE(FormatSpeed(20000, 10, 10000, text));
    EXPECT_EQ(S(text), u"100") << "capped at the maximum";
    ASSERT_TRUE(FormatSpeed(3240, 20, 6480, text));
    EXPECT_EQ(S(text), u"50");

    // A usable range needs a minimum above zero and below the maximum; equal limits are refused
    // too.
    const struct { int32_t min, max; } unusable[] = {{0, 100}, {-5, 100}, {100, 100}, {200, 100}};
    for (const auto& u : unusable) {
        ShortText kept;
        kept.Append(u"old");
        EXPECT_FALSE(FormatSpeed(500, u.min, u.max, kept));
        EXPECT_EQ(S(kept), u"old") << "the text is left as it was";
        EXPECT_EQ(ParseSpeed(u"50", u.min, u.max), 0u);
    }
    EXPECT_EQ(ParseSpeed(u"50", 20, 6480), 3240u);
    EXPECT_EQ(ParseSpeed(u"0", 20, 6480), 20u);
    EXPECT_EQ(ParseSpeed(u"150", 20, 6480), 6480u);
    // Text at one decimal loses detail: 994 is shown as 9.9, which reads back as 990.
    EXPECT_EQ(ParseSpeed(u"9.9", 10, 10000), 990u);
}

TEST(ValueText, ZAndLengthsInBothUnits) {
    EXPECT_EQ(S(FormatZ(1250, false)), u"1.25");
    EXPECT_EQ(S(FormatZ(1250, true)), u" 31");  // 31.75 mm shown whole
    EXPECT_EQ(ParseZ(u"1.25", false, 8000), 1250);
    EXPECT_EQ(ParseZ(u"0.29", false, 8000), 290) << "no extra mil from the product's last bit";
    EXPECT_EQ(ParseZ(u"0.0001", false, 8000), 1) << "a part of a mil rounds up";
    EXPECT_EQ(ParseZ(u"31", true, 8000), 1221);  // (310 x 1000 + 253) / 254
    // 9 inches would be 9000 mils, so the limit passed in applies.
    EXPECT_EQ(ParseZ(u"9", false, 8000), 8000);
    EXPECT_EQ(ParseZ(u"-1", false, 8000), 0);

    EXPECT_EQ(S(FormatLength(3048, true)), u"304.8");
    // 304.8 mm / 25.4 = 12 inches.
    EXPECT_EQ(S(FormatLength(3048, false)), u"12.000");
    EXPECT_EQ(S(FormatLength(81, false)), u" 0.319");
    EXPECT_EQ(ParseLength(u"304.8", true, 7), 3048);
    EXPECT_EQ(ParseLength(u"12", false, 7), 3048);
    // Text without a positive length returns the third argument, the value to keep.
    for (const char16_t* kept : {u"0", u"-5", u"", u"abc"}) EXPECT_EQ(ParseLength(kept, true, 7), 7);
    EXPECT_EQ(ParseLength(u"0", false, 7), 7);
}

TEST(ValueText, PpiAndRounding) {
    const struct {
        std::u16string text;
        int32_t ppi;
    } cases[] = {{u"500", 500},          {u"9", 10}, {u"0", 10}, {u"", 10}, {u"1001", 1000},
                 {u"99999999999", 1000}, {u"-5", 10}};
    for (const auto& c : cases) EXPECT_EQ(ReadPpi(c.text), c.ppi);
    EXPECT_EQ(RoundToMultiple(94, 10), 90);
    // Halves round up, and a multiple of 0 returns the value unchanged.
    EXPECT_EQ(RoundToMultiple(95, 10), 100);
    EXPECT_EQ(RoundToMultiple(95, 0), 95);
}

TEST(ValueText, PaperDimensionsStayInsideTheField) {
    EngraverDevMode r = test::RecordFor(u"Model 12");  // 8128 x 4572
    EXPECT_TRUE(SetPaperLength(r, 80));
    // 80 is raised to the minimum of 81, so asking for 81 next changes nothing.
    EXPECT_EQ(r.dm.dmPaperLength, 81);
    EXPECT_FALSE(SetPaperLength(r, 81)) << "unchanged";
    EXPECT_TRUE(SetPaperLength(r, 9000));
    EXPECT_EQ(r.dm.dmPaperLength, 8128) << "the larger extent";
    EXPECT_TRUE(SetPaperWidth(r, 9000));
    EXPECT_EQ(r.dm.dmPaperWidth, 8128);
    EXPECT_TRUE(SetPaperWidth(r, 2000));
    EXPECT_EQ(r.dm.dmPaperWidth, 2000);
}

}  // namespace
}  // namespace klv
