/*
 * Exercises the rules behind the engraving field's entries: page size, rotary diameter, correction
 * factor and fixture type. Sizes and circumferences are whole tenths of a millimetre, so an inch
 * is 254, whatever unit is shown or typed. The cases cover the text shown, the parsing of typed
 * text, the spinner steps and what is stored in the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "settingsui/core/EngravingFieldRules.h"

namespace klv::zrvgui {
namespace {

// Keeps one char per UTF-16 unit, which loses nothing for the ASCII texts used here.
std::string FieldText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(EngravingFieldSize, LimitsFollowTheModelTheHeadsAndTheField) {
    EXPECT_EQ(PageWidthLimit(23, false), 8128u);
    EXPECT_EQ(PageWidthLimit(23, true), 4064u);
    // 24000 thousandths of an inch are 24 inches, and 24 * 254 = 6096.
    EXPECT_EQ(FieldExtentSize(24000), 6096u);
    // The larger value wins in both cases: the field's 6096 over 4064, then 8128 over the field's
    // 6096.
    EXPECT_EQ(PageHeightLimit(4064, 24000), 6096u);
    EXPECT_EQ(PageHeightLimit(8128, 24000), 8128u);
}

TEST(EngravingFieldSize, ShownInBothUnits) {
    EXPECT_EQ(FieldText(PageSizeText(6096, true)), "609.6");
    // The leading space pads the text to five characters.
    EXPECT_EQ(FieldText(PageSizeText(254, true)), " 25.4");
    EXPECT_EQ(FieldText(PageSizeText(6096, false)), "24.000");
    EXPECT_EQ(FieldText(PageSizeText(2540, false)), "10.000");
    EXPECT_EQ(FieldText(PageSizeText(255, false)), "1.004");                // rounded up to whole mils
    // 4294967295 / 254 is 16909320 with 15 left over; 15 / 254 = 0.05906, which rounds up to .060.
    EXPECT_EQ(FieldText(PageSizeText(0xFFFFFFFF, false)), "16909320.060");  // no wrap, even for the mark
}

TEST(EngravingFieldSize, TypedAndStepped) {
    const struct {
        const char16_t* text;
        bool metric;
        uint32_t limit, current, size;
    } typed[] = {
        {u"24", false, 8128, 1000, 6096},   {u"10", false, 8128, 1000, 2540},
        {u"0.5", false, 8128, 1000, 254},   {u"25.4", true, 8128, 1000, 254},
        {u"1000", true, 8128, 1000, 8128},  {u"abc", true, 8128, 1000, 254},
        {u"1e999", true, 8128, 1000, 1000},  // refused: the current size
        {u"1e999", true, 500, 1000, 500},    // the limits hold even for a refused one
        {u"-5", true, 8128, 1000, 254},      // a negative entry is below the range
        {u"-5", false, 8128, 1000, 254},    {u"1e300", false, 8128, 1000, 8128},
    };
    // Out-of-range sizes are clamped to 254 and the limit, not refused: 1e300 gives 8128, while
    // 1e999, too large for a double, falls back to the current size.
    for (const auto& t : typed)
        EXPECT_EQ(ParsePageSize(t.text, t.metric, t.limit, t.current), t.size)
            << FieldText(std::u16string(t.text));
    // Code 0 steps up and 1 steps down, by one unit within the same range. A size above the limit
    // drops straight to it, so 9000 gives 8128 and not 8999.
    EXPECT_EQ(StepPageSize(0, 8128, 8128), 8128u);
    EXPECT_EQ(StepPageSize(1, 254, 8128), 254u);
    EXPECT_EQ(StepPageSize(0, 1000, 8128), 1001u);
    EXPECT_EQ(StepPageSize(1, 9000, 8128), 8128u);
}

TEST(EngravingFieldRotary, DiameterShownAndTyped) {
    // 254 / pi = 80.9 tenths, shown as 8.1 mm; 3192 / pi = 1016 tenths, which is 4 inches.
    EXPECT_EQ(FieldText(DiameterText(254, true)), "8.1 mm");
    EXPECT_EQ(FieldText(DiameterText(3192, false)), "4.000 \"");
    const struct {
        const char16_t* text;
        bool metric;
        bool taken;
        uint32_t circumference;
    } typed[] = {
        {u"100", true, true, 3142},   {u"4", false, true, 3192},  {u"2.59", true, true, 81},
        {u"228.6", true, true, 7182}, {u"2.5", true, false, 500}, {u"229", true, false, 500},
        {u"-100", true, false, 500},  {u"x", true, false, 500},
    };
    // Unlike a page size, a diameter out of range is refused and the circumference keeps its 500.
    // An accepted 100 mm is 1000 tenths, times pi 3141.6, stored as 3142.
    for (const auto& t : typed) {
        uint32_t circumference = 500;
        EXPECT_EQ(ParseDiameter(t.text, t.metric, circumference), t.taken)
            << FieldText(std::u16string(t.text));
        EXPECT_EQ(circumference, t.circumference) << FieldText(std::u16string(t.text));
    }
}

TEST(EngravingFieldRotary, TheDiameterSpinnerStopsWhenBothChangeAndAtTheEnds) {
    // 254 shows 8.1 mm (81 tenths): one mil more changes the circumference
    // but still shows 81, so the spinner goes on to 322 mils.
    EXPECT_EQ(StepDiameter(0, 254), 257u);
    EXPECT_EQ(StepDiameter(1, 257), 256u);  // 8.2 mm back to 8.1 mm
    // 102 mils (2.59 mm) and 9000 mils (228.6 mm) are the ends.
    EXPECT_EQ(StepDiameter(1, 81), 81u);
    EXPECT_EQ(StepDiameter(0, 7182), 7182u);
    EXPECT_EQ(StepDiameter(0, 7181), 7182u);
    EXPECT_EQ(StepDiameter(3, 254), 254u);  // other codes: nothing
    // Walks the whole range upwards; each step must show a new tenth of a millimetre. The check
    // that next is greater also keeps a stuck spinner from looping forever.
    for (uint32_t c = 81; c < 7182; c = StepDiameter(0, c)) {
        const uint32_t next = StepDiameter(0, c);
        ASSERT_GT(next, c);
        // The step onto the upper end is exempt, as the end can cut it short: 7181 and 7182 both
        // round to 2286 tenths.
        if (next == 7182) break;
        ASSERT_NE(static_cast<int>(next / 3.14159265358979 + 0.5),
                  static_cast<int>(c / 3.14159265358979 + 0.5));
    }
}

TEST(EngravingFieldRotary, FactorShownTypedAndStepped) {
    EXPECT_EQ(FieldText(FactorText(10000)), "1.0000");
    const struct {
        const char16_t* text;
        uint32_t factor;
    } typed[] = {{u"1.2", 10503}, {u"0.5", 9497}, {u"1.0123", 10123}, {u"-1", 9497}};
    // Factors are stored in ten-thousandths and clamped to 9497 and 10503, so even -1 counts as
    // accepted.
    for (const auto& t : typed) {
        uint32_t factor = 10000;
        EXPECT_TRUE(ParseFactor(t.text, factor));
        EXPECT_EQ(factor, t.factor) << FieldText(std::u16string(t.text));
    }
    EXPECT_EQ(StepFactor(0, 10503), 10503u);
    EXPECT_EQ(StepFactor(1, 10000), 9999u);
}

TEST(EngravingFieldRotary, NoCircumferenceIsNeverADiameterOrAPageSize) {
    // Defaults from the driver store 0xFFFFFFFF for "no circumference".
    EXPECT_EQ(UsableCircumference(kNoCircumference), kDefaultCircumference);
    EXPECT_EQ(UsableCircumference(0), kDefaultCircumference);
    EXPECT_EQ(UsableCircumference(3192), 3192u);
    EXPECT_EQ(FieldText(DiameterText(UsableCircumference(kNoCircumference), true)), "8.1 mm");
    // The page keeps the mark until a rotor is set.
    EXPECT_EQ(StoredCircumference(kNoCircumference, 254, false), kNoCircumference);
    EXPECT_EQ(StoredCircumference(kNoCircumference, 254, true), 254u);
    // With the flag false, 254 leaves the mark in place but 3142 replaces it.
    EXPECT_EQ(StoredCircumference(kNoCircumference, 3142, false), 3142u);
    EXPECT_EQ(StoredCircumference(3192, 3192, false), 3192u);
    // A rotary fixture's page: the circumference, never the mark.
    EXPECT_EQ(RotaryPageWidth(1, 3192, 3048), 3192u);
    // The width passed in comes back when there is no circumference or the fixture type is not 1.
    EXPECT_EQ(RotaryPageWidth(1, kNoCircumference, 3048), 3048u);
    EXPECT_EQ(RotaryPageWidth(0, 3192, 3048), 3048u);
    EXPECT_EQ(RotaryPageWidth(2, 3192, 3048), 3048u);
}

TEST(EngravingFieldRotary, TheFixtureTypeSwitchesOnlyBetweenNoneAndRotary) {
    const struct {
        uint32_t block;
        bool checked;
        uint32_t stored;
    } cases[] = {{0, false, 0}, {0, true, 1},  {1, false, 0},
                 {1, true, 1},  {2, false, 2},  // the Materials page's custom fixture survives
                 {2, true, 1}};
    // Checking gives 1 from any of the three types; unchecking turns 1 into 0 but leaves 2 alone.
    for (const auto& c : cases)
        EXPECT_EQ(StoredFixtureType(c.block, c.checked), c.stored) << c.block << c.checked;
}

}  // namespace
}  // namespace klv::zrvgui
