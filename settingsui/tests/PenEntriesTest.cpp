/*
 * Exercises how a pen's power, speed, rate and Z are entered, either typed as text or moved with a
 * slider. Typed text goes through the Typed functions, which clamp a number to the range of its
 * slider and report whether a value was taken. Sliders run upside down, with the highest value at
 * position 0, so values pass through a pair of conversions on their way to and from a position.
 * The Step functions work on positions, not on values, and turn a scroll code into the next
 * position.
 */
#include <gtest/gtest.h>

#include <string>

#include "settingsui/core/PenEntries.h"

namespace klv::zrvgui {
namespace pen_entries_test {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// These match the scroll codes of a Windows scroll bar; up means a smaller position and therefore
// a larger value.
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbTrack = 5;

TEST(TypedValues, EachEditGivesAValueWithinItsSlidersRange) {
    enum Edit { Power, Speed, Rate, ZInches, ZMetric };
    const struct {
        Edit edit;
        const char16_t* text;
        bool taken;
        uint32_t value;
    } cases[] = {
        {Power, u"50.5", true, 505},    {Power, u"150", true, 1000},
        {Power, u"-5", true, 0},   // below the range: the lower end, never 100 %
        {Power, u"abc", true, 0},  // a decimal text without a number reads 0
        {Power, u"1e999", false, 77},   {Speed, u"0", true, 1},  // shown 0.1%
        {Speed, u"-5", true, 1},        {Speed, u"55.5", true, 555},
        {Speed, u"200", true, 1000},    {Rate, u"5", true, 10},
        {Rate, u"500", true, 500},      {Rate, u"2000", true, 1000},
        {Rate, u"-5", true, 10},  // not 4294967291 pulses clamped to 1000
        {Rate, u"x", false, 77},        {Rate, u"99999999999", false, 77},
        {ZMetric, u"25.4", true, 1000}, {ZInches, u"1.000", true, 1000},
        {ZInches, u"-5", true, 0},  // not the full travel
        {ZMetric, u"-5", true, 0},      {ZInches, u"20", true, 12000},
        {ZMetric, u"1e999", false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // The marker 77 must survive whenever the entry is refused, since the caller's old value
        // stays in force.
        uint32_t value = 77;
        bool taken = false;
        switch (c.edit) {
        case Power: taken = TypedPower(c.text, value); break;
        case Speed: taken = TypedSpeed(c.text, value); break;
        case Rate: taken = TypedRate(c.text, value); break;
        case ZInches: taken = TypedZ(c.text, false, 12000, value); break;
        case ZMetric: taken = TypedZ(c.text, true, 12000, value); break;
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(value, c.value);
    }
}

// Position and value add up to the upper end: a power of 250 sits at 750. Values beyond the range
// are pulled in before the subtraction, because 3000 - 4000 would give a negative position. Speed
// has no value 0, so positions from 999 on all mean speed 1.
TEST(SliderPositions, ValuesAndPositionsStayInTheRangeWhateverTheSliderHolds) {
    EXPECT_EQ(ValueAtPosition(0, kPowerUpper), 1000u);
    EXPECT_EQ(ValueAtPosition(-100, kRateUpper), 1000u);  // a slider that does not clamp
    EXPECT_EQ(ValueAtPosition(1100, kRateUpper), 0u);
    EXPECT_EQ(SpeedAtPosition(0), 1000u);
    EXPECT_EQ(SpeedAtPosition(999), 1u);
    EXPECT_EQ(SpeedAtPosition(-5), 1000u);
    EXPECT_EQ(SpeedAtPosition(2000), 1u);
    EXPECT_EQ(PositionOfValue(4000, 3000), 0);  // Z after Defaults above MaxZMils
    EXPECT_EQ(PositionOfValue(250, kPowerUpper), 750);
    EXPECT_EQ(PositionOfSpeed(0), kSpeedUpper);
    EXPECT_EQ(PositionOfSpeed(1000), 0);
    EXPECT_EQ(PositionOfSpeed(1), 999);
    EXPECT_EQ(PositionOfSpeed(5000), 0);
}

TEST(SliderSteps, ArrowsAndPages) {
    const struct {
        const char* name;
        // The step functions for power, speed and rate share this signature, so one table can
        // drive the three of them.
        int32_t (*step)(int, int32_t);
        int code;
        int32_t from, to;
    } cases[] = {
        {"power up from a multiple", StepPower, kLineUp, 500, 490},
        {"power up", StepPower, kLineUp, 505, 500},
        {"power down", StepPower, kLineDown, 505, 510},
        {"power page up", StepPower, kPageUp, 550, 500},
        {"power page down", StepPower, kPageDown, 550, 600},
        {"power page down at the end", StepPower, kPageDown, 1000, 1000},
        {"power up at the top", StepPower, kLineUp, 0, 0},
        {"power thumb", StepPower, kThumbTrack, 505, 505},
        {"speed fine", StepSpeed, kLineUp, 950, 949},
        {"speed fine down", StepSpeed, kLineDown, 950, 951},
        {"speed fine at the end", StepSpeed, kLineDown, 999, 999},
        {"speed coarse", StepSpeed, kLineUp, 455, 450},
        {"speed coarse down", StepSpeed, kLineDown, 455, 460},
        {"speed page", StepSpeed, kPageDown, 950, 999},
        {"speed page up", StepSpeed, kPageUp, 0, 0},
        {"speed thumb", StepSpeed, kThumbTrack, 455, 455},
        {"rate down", StepRate, kLineDown, 455, 460},
        {"rate down stops below the end", StepRate, kLineDown, 995, 995},
        {"rate up", StepRate, kLineUp, 455, 450},
        {"rate up stops above the start", StepRate, kLineUp, 5, 5},
        {"rate page down", StepRate, kPageDown, 455, 500},
        {"rate page up", StepRate, kPageUp, 455, 300},
        // The page steps at either end stay within 0..1000.
        {"rate page down at the end", StepRate, kPageDown, 1000, 1000},
        {"rate page down near the end", StepRate, kPageDown, 950, 1000},
        {"rate page up at the start", StepRate, kPageUp, 0, 0},
        {"rate page up near the start", StepRate, kPageUp, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step(c.code, c.from), c.to);
    }
}

// The last argument selects the larger steps: arrows move 40 instead of 10, and pages 200 instead
// of 100. A step past an end lands exactly on it, so 11950 + 200 gives 12000 and 100 - 200 gives
// 0.
TEST(SliderSteps, ZStepsByTenMilsOrFortyAndStaysOnTheTravel) {
    EXPECT_EQ(StepZ(kLineUp, 1005, 12000, false), 1000);
    EXPECT_EQ(StepZ(kLineDown, 1000, 12000, false), 1010);
    EXPECT_EQ(StepZ(kLineDown, 1000, 12000, true), 1040);
    EXPECT_EQ(StepZ(kPageDown, 1000, 12000, false), 1100);
    EXPECT_EQ(StepZ(kPageUp, 1000, 12000, true), 800);
    EXPECT_EQ(StepZ(kPageDown, 11950, 12000, true), 12000);
    EXPECT_EQ(StepZ(kPageUp, 100, 12000, true), 0);
}

// Leading blanks and one sign are accepted and reading stops at the first character that is no
// digit. At least one digit is required, so a sign alone fails.
TEST(ScanInteger, ReadsTheLeadingNumberAsPercentDDoes) {
    int64_t value = 0;
    EXPECT_TRUE(ScanInteger(u"  -12abc", value));
    EXPECT_EQ(value, -12);
    EXPECT_TRUE(ScanInteger(u"+7", value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(ScanInteger(u"", value));
    EXPECT_FALSE(ScanInteger(u"-", value));
    EXPECT_FALSE(ScanInteger(u"abc", value));
}

}  // namespace pen_entries_test
}  // namespace klv::zrvgui
