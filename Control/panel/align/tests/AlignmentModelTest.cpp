/*
 * Checks the arithmetic behind the alignment and deflection dialogs without opening a window: the
 * nine targets and their stored text, the limits on stored and typed values, the packing of a fire
 * request, the burst countdown and the deflection. Lengths are thousandths of an inch, power
 * tenths of a percent and times tenths of a second. The readers are called with a value already in
 * place, so a refused text shows as that value unchanged. The countdown is handed its tick counts,
 * so no test waits.
 */
#include <gtest/gtest.h>

#include "Control/panel/align/AlignmentModel.h"
#include "Control/panel/align/DeflectionValue.h"

namespace klv::align {
namespace {

TEST(AlignmentTargets, OpeningAndDefaultsGrids) {
    Targets targets;
    OpeningTargets(24000, 12000, targets);
    // The points sit 1000 in from the edges and in the middle, but the last opening row is 2000
    // short of the height, 12000 - 2000 = 10000; the defaults put it at 11000.
    const uint32_t xs[3] = {1000, 12000, 23000};
    const uint32_t ys[3] = {1000, 6000, 10000};
    for (size_t i = 0; i < kTargetCount; ++i) {
        EXPECT_EQ(targets[i].x, xs[i % 3]) << i;
        EXPECT_EQ(targets[i].y, ys[i / 3]) << i;
    }
    DefaultsTargets(24000, 12000, targets);
    for (size_t i = 6; i < 9; ++i) EXPECT_EQ(targets[i].y, 11000u);
    EXPECT_EQ(targets[3].y, 6000u);
}

TEST(AlignmentTargets, ValueNameFollowsTheField) {
    EXPECT_EQ(TargetsValueName(24000, 12000), u"Align24x12");
    EXPECT_EQ(TargetsValueName(32000, 18000), u"Align32x18");
    // The name holds whole thousands, cut off and not rounded: 28999 gives 28.
    EXPECT_EQ(TargetsValueName(40500, 28999), u"Align40x28");
}

TEST(AlignmentTargets, StoredTextRoundTripsAndAPartialOneKeepsTheRest) {
    Targets targets;
    OpeningTargets(24000, 12000, targets);
    Targets moved;
    OpeningTargets(24000, 12000, moved);
    for (size_t i = 0; i < kTargetCount; ++i)
        moved[i] = {100 + static_cast<uint32_t>(i), 200 + static_cast<uint32_t>(i)};
    const std::u16string text = FormatTargets(moved);
    // Each of the first two entries is 12 characters with its blank, hence 24.
    EXPECT_EQ(text.substr(0, 24), u"0:[100,200] 1:[101,201] ");
    ParseTargets(text.c_str(), targets);
    for (size_t i = 0; i < kTargetCount; ++i) EXPECT_EQ(targets[i].x, moved[i].x);

    struct Case {
        const char16_t* text;
        size_t taken;  // targets fully read
        bool xOfNext;  // the next target's X read too
    };
    // Reading stops at the first thing out of place and keeps what it had: the second text breaks
    // off after the 9, so only target 2's X is taken. A text that begins with index 1 gives
    // nothing.
    const Case cases[] = {
        {u"0:[5,6] 1:[7,8]", 2, false}, {u"0:[5,6]   1:[7,8] 2:[9", 2, true},
        {u"garbage", 0, false},         {u"", 0, false},
        {u"1:[5,6]", 0, false},
    };
    for (const Case& c : cases) {
        Targets read;
        OpeningTargets(24000, 12000, read);
        ParseTargets(c.text, read);
        Targets defaults;
        OpeningTargets(24000, 12000, defaults);
        for (size_t i = 0; i < kTargetCount; ++i) {
            const bool taken = i < c.taken;
            // The texts use 5 to 9, which no opening target has, so a coordinate equal to its
            // default was not read.
            EXPECT_EQ(read[i].x == defaults[i].x, !(taken || (c.xOfNext && i == c.taken))) << i;
            EXPECT_EQ(read[i].y == defaults[i].y, !taken) << i;
        }
    }
}

TEST(AlignmentFiring, StoredValuesAreClampedToWhatTheDialogAccepts) {
    struct Case {
        uint32_t power, tenths, freq, laser;
        FiringSettings expected;
    };
    // Power is held to 9..1000 and time to 1..250; a frequency other than 2, 5 or 10 becomes 10,
    // and a laser above 2 becomes 0.
    const Case cases[] = {
        {30, 15, 10, 0, {30, 15, 10, 0}},
        {5000, 900, 7, 9, {1000, 250, 10, 0}},  // 90 s would not fit the request's 16-bit milliseconds
        {0, 0, 2, 2, {9, 1, 2, 2}},
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 1, {1000, 250, 10, 1}},
        {9, 250, 5, 3, {9, 250, 5, 0}},
    };
    for (const Case& c : cases) {
        const FiringSettings f = ClampStoredFiring(c.power, c.tenths, c.freq, c.laser);
        EXPECT_EQ(f.power, c.expected.power);
        EXPECT_EQ(f.tenthSecs, c.expected.tenthSecs);
        EXPECT_EQ(f.freqKhz, c.expected.freqKhz);
        EXPECT_EQ(f.laser, c.expected.laser);
        const FireRequest r = PackFire(f, f.laser);
        EXPECT_LE(r.wParam & 0xFFFF, kMaxPower);
        // At the longest, 250 * 100 = 25000, the milliseconds stay clear of the laser in the upper
        // word.
        EXPECT_EQ(r.lParam & 0xFFFF, f.tenthSecs * 100);
    }
    // Without the laser choice the request always carries "both".
    FiringSettings top;
    top.laser = kLaserTop;
    EXPECT_EQ(FiredLaser(top, false), kLaserBoth);
    EXPECT_EQ(FiredLaser(top, true), kLaserTop);
}

TEST(AlignmentFiring, RequestPacking) {
    FiringSettings f{30, 15, 10, kLaserBottom};
    // Each parameter is two 16-bit halves: frequency above power, laser above milliseconds.
    const FireRequest r = PackFire(f, f.laser);
    EXPECT_EQ(r.wParam, (10u << 16) | 30u);
    EXPECT_EQ(r.lParam, (2u << 16) | 1500u);
    const FireRequest longest = PackFire({1000, 250, 2, 0}, 0);
    EXPECT_EQ(longest.wParam, (2u << 16) | 1000u);
    EXPECT_EQ(longest.lParam, 25000u);
}

TEST(AlignmentEdits, PowerTimeFrequencyAndLaser) {
    uint32_t power = 30;
    // 0.8 is 8 tenths, one below the minimum of 9.
    EXPECT_FALSE(ReadPower(u"0.8", power));
    EXPECT_EQ(power, 30u);
    EXPECT_TRUE(ReadPower(u"100", power));
    EXPECT_EQ(power, 1000u);
    EXPECT_FALSE(ReadPower(u"100.1", power));
    EXPECT_FALSE(ReadPower(u"abc", power));
    EXPECT_TRUE(ReadPower(u" 0.9 %", power));
    EXPECT_EQ(power, 9u);
    EXPECT_FALSE(StepPower(power, -1));
    EXPECT_TRUE(StepPower(power, +1));
    EXPECT_EQ(FormatPower(30), u"3.0 %");
    EXPECT_EQ(FormatPower(1000), u"100.0 %");

    uint32_t time = 15;
    EXPECT_FALSE(ReadTenthSecs(u"25.1", time));
    EXPECT_TRUE(ReadTenthSecs(u"25", time));
    EXPECT_EQ(time, 250u);
    EXPECT_FALSE(StepTenthSecs(time, +1));
    EXPECT_EQ(FormatTenthSecs(15), u"1.5");

    uint32_t freq = 10;
    EXPECT_TRUE(ReadFreq(u"5", freq));
    EXPECT_EQ(freq, 5u);
    EXPECT_FALSE(ReadFreq(u"7", freq));
    EXPECT_FALSE(ReadFreq(u"-5", freq));
    EXPECT_FALSE(ReadFreq(u"4294967306", freq));  // wraps to 10 in 32 bits
    EXPECT_EQ(freq, 5u);
    freq = 10;
    // The steps are 2, 5 and 10 and stop at both ends, unlike the laser below, which goes round.
    StepFreq(freq, +1);
    EXPECT_EQ(freq, 10u);
    StepFreq(freq, -1);
    EXPECT_EQ(freq, 5u);
    freq = 2;
    StepFreq(freq, -1);
    EXPECT_EQ(freq, 2u);
    EXPECT_EQ(FormatFreq(10, u"KHz"), u"10 KHz");

    uint32_t laser = 0;
    const uint32_t up[] = {2, 1, 0};
    for (uint32_t expected : up) {
        StepLaser(laser, +1);
        EXPECT_EQ(laser, expected);
    }
    const uint32_t down[] = {1, 2, 0};
    for (uint32_t expected : down) {
        StepLaser(laser, -1);
        EXPECT_EQ(laser, expected);
    }
}

TEST(AlignmentEdits, Coordinates) {
    uint32_t x = 1000;
    EXPECT_FALSE(ReadCoordinate(u"0", false, 24000, x));
    EXPECT_FALSE(ReadCoordinate(u"24", false, 24000, x));  // the field's width
    EXPECT_FALSE(ReadCoordinate(u"-1", false, 24000, x));
    EXPECT_FALSE(ReadCoordinate(u"x", false, 24000, x));
    EXPECT_TRUE(ReadCoordinate(u"0.5\"", false, 24000, x));
    EXPECT_EQ(x, 500u);
    EXPECT_TRUE(ReadCoordinate(u"25.4mm", true, 24000, x));
    EXPECT_EQ(x, 1000u);
    EXPECT_TRUE(ReadCoordinate(u"23.999", false, 24000, x));
    EXPECT_EQ(x, 23999u);

    // Millimetres are rounded, 304.8 to 305, while inches are cut off, so 23999 does not show as
    // 24.0, a value the field would refuse.
    EXPECT_EQ(FormatAlignLength(12000, true), u"305mm");
    EXPECT_EQ(FormatAlignLength(1000, true), u"25mm");
    EXPECT_EQ(FormatAlignLength(23999, false), u"23.9\"");
    EXPECT_EQ(FormatAlignLength(500, false), u"0.5\"");
}

TEST(AlignmentCountdown, ShortAndLongBursts) {
    // 1.5 s: 1, then 0, then over at 1500 ms.
    FireCountdown longer(15, 1000);
    FireCountdown::Step s = longer.Poll(1100);
    EXPECT_TRUE(s.showCaption);
    EXPECT_EQ(s.seconds, 1u);
    // 900 ms in, the whole second is still 1, and a caption is reported only when it changes.
    EXPECT_FALSE(longer.Poll(1900).showCaption);
    s = longer.Poll(2000);
    EXPECT_TRUE(s.showCaption);
    EXPECT_EQ(s.seconds, 0u);
    EXPECT_FALSE(s.over);
    EXPECT_TRUE(longer.Poll(2500).over);

    // 0.9 s: no countdown at all.
    FireCountdown shorter(9, 0);
    for (uint32_t t = 0; t < 900; t += 100) EXPECT_FALSE(shorter.Poll(t).showCaption) << t;
    EXPECT_TRUE(shorter.Poll(900).over);

    // The tick count wraps during a burst.
    FireCountdown wrapping(15, 0xFFFFFF00u);
    // Unsigned subtraction gives 512 ms from 0xFFFFFF00 to 0x100, under the 1500 of the burst; the
    // next poll is 2012 ms in.
    EXPECT_FALSE(wrapping.Poll(0x100).over);
    EXPECT_TRUE(wrapping.Poll(0x100 + 1500).over);
}

TEST(Deflection, ReadStepAndShow) {
    struct Case {
        const char16_t* text;
        int32_t before;
        int32_t after;
    };
    // Blanks before the number are skipped and reading ends at the first character that is no
    // digit, so " -12 steps" gives -12 and a text with its unit can be read back.
    const Case cases[] = {
        {u"600", 0, 512}, {u"-700", 0, -512},      {u"abc", 40, 40},
        {u"", 40, 40},    {u" -12 steps", 0, -12}, {u"99999999999999999999", 0, 512},
    };
    for (const Case& c : cases) {
        int32_t v = c.before;
        ReadDeflection(c.text, v);
        EXPECT_EQ(v, c.after);
    }
    int32_t v = 500;
    StepDeflection(v, +1);
    EXPECT_EQ(v, 512);
    v = -500;
    StepDeflection(v, -1);
    EXPECT_EQ(v, -512);
    StepDeflection(v, 0);
    EXPECT_EQ(v, -512);
    EXPECT_EQ(FormatDeflection(0, u"steps"), u"0 steps");
    EXPECT_EQ(FormatDeflection(-512, u"steps"), u"-512 steps");
}

}  // namespace
}  // namespace klv::align
