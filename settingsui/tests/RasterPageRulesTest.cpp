/*
 * Checks the rules behind the raster page: how a print mode sets the pens, how density,
 * enhancement and tuning values are shown, typed and scrolled, and which pictures stand for dither
 * and direction. Cases are mostly tables of inputs with expected results. The print mode test
 * carries one block through its rows in order, so a row depends on those before it; rows of the
 * other tables are independent. Out parameters start with a value that differs from the expected
 * result, so a refused input can be seen to leave them alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settingsui/core/RasterPageRules.h"

namespace klv::zrvgui {
namespace {

// Narrows unit by unit, which is right only for ASCII; the texts in these tests are all ASCII.
std::string RasterText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Values of a pen's Mode. kRastVect is 0, which a zeroed block also holds, so a pen has to be set
// explicitly to count as anything else.
constexpr uint32_t kRast = 1, kRastVect = 0, kVect = 2, kSkip = 3;

// Gives Mode, Mode2 and Mode3 different patterns over the pens, so the modes after a selection
// tell which field they were taken from.
PrinterSettings RasterPensBlock() {
    PrinterSettings b;
    std::memset(&b, 0, sizeof b);
    for (int i = 0; i < kPrinterSettingsPens; ++i) {
        b.Pens[i].Mode = kVect;
        b.Pens[i].Mode2 = i % 2 == 0 ? kRast : kVect;  // what Normal remembers
        b.Pens[i].Mode3 = i < 4 ? kRast : kSkip;       // what 3D and rubber stamp remember
    }
    return b;
}

// The second Normal is the telling row: pen 2 began as vector but comes back as raster, because
// its Mode2 is kRast. The pens are thus refilled from the memory, not from what Mode held at the
// start.
TEST(RasterPrintMode, EachSelectionRewritesThePensAtOnce) {
    PrinterSettings b = RasterPensBlock();
    const struct {
        int mode;
        uint32_t modes[kPrinterSettingsPens];
    } steps[] = {
        {kPrintModeNormal,
         {kVect, kVect, kVect, kVect, kVect, kVect, kVect, kVect}},  // the block's own: nothing
        {kPrintModeClipArt, {kRast, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip}},
        {kPrintMode3D, {kRast, kRast, kRast, kRast, kSkip, kSkip, kSkip, kSkip}},
        {kPrintModeNormal, {kRast, kVect, kRast, kVect, kRast, kVect, kRast, kVect}},
        {kPrintModeReduction, {kRast, kRastVect, kRast, kRast, kRastVect, kRast, kRast, kRast}},
        {kPrintModeRubberStamp, {kRast, kRast, kRast, kRast, kSkip, kSkip, kSkip, kSkip}},
    };
    // The block is not rebuilt between rows: the second Normal has to follow another mode, since
    // the first one, on the fresh block, changes no pen.
    for (const auto& step : steps) {
        SelectPrintMode(b, step.mode);
        EXPECT_EQ(b.PrintMode, static_cast<uint32_t>(step.mode));
        for (int pen = 0; pen < kPrinterSettingsPens; ++pen)
            EXPECT_EQ(b.Pens[pen].Mode, step.modes[pen]) << "mode " << step.mode << " pen " << pen;
        // The memories are the Manual Control page's Set's to write, never a print mode's.
        EXPECT_EQ(b.Pens[1].Mode2, kVect);
        // Pen 5 remembers skip, while Normal gives its Mode kVect and Reduction kRast, so copying
        // Mode into the memory would show here.
        EXPECT_EQ(b.Pens[5].Mode3, kSkip);
    }
    // A refused mode returns false and leaves PrintMode at the last row's value.
    EXPECT_FALSE(SelectPrintMode(b, -1));
    EXPECT_EQ(b.PrintMode, static_cast<uint32_t>(kPrintModeRubberStamp));
}

TEST(RasterPrintMode, TheOldNormalShowsAsNormalAndIsNotStored) {
    // 4 is accepted for display only; the next lines show that it does not count as a stored mode.
    EXPECT_EQ(ShownPrintMode(4), kPrintModeNormal);
    EXPECT_EQ(ShownPrintMode(5), kPrintModeReduction);
    // The stored modes have a gap at 4, so a plain range check from 0 to 5 would not do.
    for (int mode : {0, 1, 2, 3, 5}) EXPECT_TRUE(IsStoredPrintMode(mode)) << mode;
    for (int mode : {-1, 4, 6}) EXPECT_FALSE(IsStoredPrintMode(mode)) << mode;
    for (int mode : {2, 3, 5}) EXPECT_TRUE(PrintModeHasDialog(mode)) << mode;
    for (int mode : {0, 1, 4}) EXPECT_FALSE(PrintModeHasDialog(mode)) << mode;
}

TEST(RasterDensity, PositionsPicturesAndTheStoredCode) {
    // The position is the code less 49, the character '1': 56 gives 7 and 48 gives -1.
    EXPECT_EQ(DensityPosition(56), 7);
    EXPECT_EQ(DensityPosition(48), -1);  // below '1': no picture, not stored
    EXPECT_EQ(QualityBitmap(-1, false), 0);
    // Without twinbeam the positions end at 5, with it at 7. Position 6 therefore has no picture
    // here, and the last position of either range shows 270.
    EXPECT_EQ(QualityBitmap(6, false), 0);
    EXPECT_EQ(QualityBitmap(5, false), 270);
    EXPECT_EQ(QualityBitmap(7, true), 270);
    EXPECT_EQ(QualityBitmap(4, true), 1321);
    EXPECT_EQ(ThroughputBitmap(1, false), 281);
    EXPECT_EQ(ThroughputBitmap(7, true), 1330);
    uint32_t code = 0;
    EXPECT_TRUE(DensityCodeAt(7, true, code));
    EXPECT_EQ(code, 56u);
    // 50 is neither the 56 just read nor a code for the positions tried next, so it must survive
    // both refusals.
    code = 50;
    EXPECT_FALSE(DensityCodeAt(6, false, code));
    EXPECT_FALSE(DensityCodeAt(-1, true, code));
    EXPECT_EQ(code, 50u);
}

// Codes 0 and 1 move one position down or up, while 2 and 3 jump to atCursor, an absolute position
// and not a distance: from 3 with the cursor at 4 the result is 4. Results are held to 0..5, or
// 0..7 with twinbeam, so a cursor at 12 gives 7.
TEST(RasterDensity, EveryScrollStaysOnTheSlider) {
    const struct {
        int code, position, atCursor;
        bool twinbeam;
        int result;
    } cases[] = {
        {0, 0, 0, false, 0}, {1, 5, 0, false, 5},  {1, 5, 0, true, 6},
        {0, 3, 0, false, 2}, {2, 3, -4, false, 0},                       // a cursor left of the track
        {3, 3, 12, true, 7}, {3, 3, 4, false, 4},  {5, 3, 0, false, 3},  // thumb tracking changes nothing
        {1, 9, 0, false, 5},  // a position beyond the densities comes back
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepDensity(c.code, c.position, c.atCursor, c.twinbeam), c.result)
            << c.code << " " << c.position << " " << c.atCursor;
}

TEST(RasterEnhancement, ShownTypedAndScrolled) {
    // Values are tenths of a percent. The full 1000 drops its decimal, smaller values keep one,
    // and a false second argument gives an empty text.
    EXPECT_EQ(RasterText(EnhancementText(1000, true)), "100");
    EXPECT_EQ(RasterText(EnhancementText(55, true)), "5.5");
    EXPECT_EQ(RasterText(EnhancementText(0, true)), "0.0");
    EXPECT_EQ(RasterText(EnhancementText(500, false)), "");
    // Typed percent become tenths held to 0..1000: 12.34 gives 123, and 250 would be 2500 but ends
    // at 1000. Text without a number counts as 0 and is still accepted.
    const struct {
        const char16_t* text;
        int32_t value;
    } typed[] = {
        {u"12.34", 123}, {u"55", 550}, {u"250", 1000},
        {u"abc", 0},     {u"-5", 0},  // a negative entry lies below the range: the lower end, never 100 %
        {u"-0.04", 0},
    };
    for (const auto& t : typed) {
        int32_t value = 777;
        EXPECT_TRUE(ParseEnhancement(t.text, value));
        EXPECT_EQ(value, t.value) << RasterText(std::u16string(t.text));
    }
    int32_t value = 777;
    // 1e999 is beyond the range of a double; it is refused instead of being held to 1000.
    EXPECT_FALSE(ParseEnhancement(u"1e999", value));
    EXPECT_EQ(value, 777);
    // Codes 0 and 1 go to the next multiple of 10 (1 %), codes 2 and 3 to the next multiple of
    // 100, so 55 goes down to 50 and not to 45. The ends 0 and 1000 hold, and code 5 changes
    // nothing.
    const struct {
        int code;
        int32_t from, to;
    } steps[] = {{0, 55, 50},   {0, 50, 40},    {1, 55, 60},     {1, 60, 70}, {2, 150, 100}, {2, 100, 0},
                 {3, 150, 200}, {3, 950, 1000}, {1, 1000, 1000}, {0, 0, 0},   {5, 55, 55}};
    for (const auto& s : steps) EXPECT_EQ(StepEnhancement(s.code, s.from), s.to) << s.code << " " << s.from;
}

TEST(RasterTuning, ShownTypedAndScrolled) {
    EXPECT_EQ(RasterText(TuningText(5)), "+5");
    EXPECT_EQ(RasterText(TuningText(0)), "+0");
    EXPECT_EQ(RasterText(TuningText(-30)), "-30");
    // Leading blanks and trailing letters are tolerated, and the result is held to -30..30. The
    // long number does not fit 32 bits and must end at the upper limit, not wrap.
    const struct {
        const char16_t* text;
        int32_t value;
    } typed[] = {{u"45", 30}, {u"-45", -30}, {u" 7", 7}, {u"+3x", 3}, {u"99999999999999", 30}};
    for (const auto& t : typed) {
        int32_t value = 1;
        EXPECT_TRUE(ParseTuning(t.text, value));
        EXPECT_EQ(value, t.value) << RasterText(std::u16string(t.text));
    }
    // Without a digit the entry is refused, unlike the enhancement, where "abc" is read as 0.
    for (const char16_t* text : {u"", u"x", u"-"}) {
        int32_t value = 1;
        EXPECT_FALSE(ParseTuning(text, value));
        EXPECT_EQ(value, 1);
    }
    // Codes 2 and 3 go to the next multiple of 5 in their direction. Below zero this differs from
    // plain integer division: -7 goes down to -10, where -7 / 5 * 5 would give -5.
    const struct {
        int code;
        int32_t from, to;
    } steps[] = {{0, 3, 2},    {1, 30, 30}, {0, -30, -30}, {2, 7, 5},    {2, 5, 0},
                 {2, -7, -10}, {3, -7, -5}, {3, 28, 30},   {2, -28, -30}};
    for (const auto& s : steps) EXPECT_EQ(StepTuning(s.code, s.from), s.to) << s.code << " " << s.from;
}

TEST(RasterPictures, DitherCycleAndDirection) {
    EXPECT_EQ(NextDitherType(kDitherHalftone), kDitherErrorDiffusion);
    EXPECT_EQ(NextDitherType(kDitherErrorDiffusion), kDitherBlackAndWhite);
    EXPECT_EQ(NextDitherType(kDitherBlackAndWhite), kDitherHalftone);
    // Type 3 has no pictures, so the filler 7 must still be there after the call.
    DitherPicture picture{7, 7};
    EXPECT_FALSE(DitherPictureOf(3, picture));
    EXPECT_EQ(picture.normal, 7);
    ASSERT_TRUE(DitherPictureOf(kDitherHalftone, picture));
    EXPECT_EQ(picture.normal, 303);
    EXPECT_EQ(picture.hover, 306);
    EXPECT_EQ(DirectionPictureOf('U').normal, 296);
    EXPECT_EQ(DirectionPictureOf('X').normal, 298);  // anything but 'U' shows the 'D' pictures
    EXPECT_EQ(OtherDirection('U'), static_cast<uint32_t>('D'));
    // An unknown direction is treated as 'D' when shown and switched, yet it is not accepted as a
    // stored value.
    EXPECT_EQ(OtherDirection('X'), static_cast<uint32_t>('U'));
    EXPECT_FALSE(IsStoredDirection('X'));
}

}  // namespace
}  // namespace klv::zrvgui
