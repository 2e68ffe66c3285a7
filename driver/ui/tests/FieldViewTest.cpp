// The field view page's values and its Focus mode's picture of the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/tests/ShortTextOf.h"
#include "driver/ui/FieldView.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

using test::RecordFor;

constexpr char16_t kFieldViewModel[] = u"Model 47";  // the class-8 model, a 4064 x 3048 field
constexpr int32_t kFieldWidth = 4064;
constexpr int32_t kFieldHeight = 3048;
// A view of the field's proportions, 400 x 300 pixels.
constexpr ViewBox kView{100, 50, 500, 350};

// The point is taken by value because FocusTargetOf writes the clamped point back into its
// arguments; the caller's numbers stay as they were.
std::vector<uint8_t> EscapeAt(int32_t x, int32_t y) {
    const FocusTarget target = FocusTargetOf(kView, x, y, kFieldWidth, kFieldHeight);
    uint8_t bytes[kFocusEscapeSize];
    BuildFocusEscape(target, bytes);
    return std::vector<uint8_t>(bytes, bytes + kFocusEscapeSize);
}

// One pixel of this view is 40 mils. The middle lies 200 pixels from the left, 8000 mils or
// 0x1F40, and 150 from the bottom, 6000 mils or 0x1770. X comes before Y, each with its high byte
// first, after four bytes that are the same in every row.
TEST(FieldView, AClickTellsTheCarriageWhereToGoCountingYFromTheBottom) {
    const struct {
        const char* what;
        int32_t x, y;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"middle", 300, 200, {0x06, 0x00, 0x1B, 0x51, 0x1F, 0x40, 0x17, 0x70}},
        {"bottom edge", 300, 350, {0x06, 0x00, 0x1B, 0x51, 0x1F, 0x40, 0x00, 0x00}},
        {"top-left corner", 100, 50, {0x06, 0x00, 0x1B, 0x51, 0x00, 0x00, 0x2E, 0xE0}},  // Y 12000
        {"right edge", 500, 200, {0x06, 0x00, 0x1B, 0x51, 0x3E, 0x80, 0x17, 0x70}},      // X 16000
        {"outside, clamped", 900, -40, {0x06, 0x00, 0x1B, 0x51, 0x3E, 0x80, 0x2E, 0xE0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EscapeAt(c.x, c.y), c.bytes);
    }
    // Variables rather than literals, since the call changes them.
    int32_t x = 900, y = -40;
    FocusTargetOf(kView, x, y, kFieldWidth, kFieldHeight);
    EXPECT_EQ(x, 500) << "the chosen point stays clamped";
    EXPECT_EQ(y, 50);
}

TEST(FieldView, TheReadoutCountsYFromTheTop) {
    const FieldPlace nearTop = PlaceInField(kView, 300, 80, kFieldWidth, kFieldHeight);
    EXPECT_EQ(nearTop.x, 2032);
    // 30 pixels below the top edge are 304.8, cut to 304. The escape at the end of this test
    // starts from the cut value, and its 10803.1 mils are rounded up.
    EXPECT_EQ(nearTop.y, 304);
    // Millimetres lose their fraction and are padded to three digits, so 30.4 reads 030. Inches
    // round to one decimal: 304 is 1.197 inches and reads 1.2.
    EXPECT_EQ(Text(FocusReadout(nearTop, true)), u"203mm, 030mm");
    EXPECT_EQ(Text(FocusReadout(nearTop, false)), u"8.0\", 1.2\"");
    EXPECT_EQ(Text(FocusCoordinate(2032, true)), u"203mm");
    EXPECT_EQ(Text(FocusCoordinate(2032, false)), u"8.0\"");
    // Its escape counts from the bottom: 3048 - 304 = 2744 -> 10804 mils.
    EXPECT_EQ(EscapeAt(300, 80)[6] * 256 + EscapeAt(300, 80)[7], 10804);
}

TEST(FieldView, TypedCoordinatesAreTakenWithinTheFieldAndShownAsTyped) {
    const struct {
        const char* text;
        bool metric, isX;
        bool taken;
        int32_t pixel;
        const char16_t* shown;
    } cases[] = {
        {"203.2", true, true, true, 300, u"203mm"}, {"406.4", true, true, true, 500, u"406mm"},
        {"406.5", true, true, false, 0, u""},       {"-1", true, true, false, 0, u""},
        {"0", true, false, true, 50, u"0mm"},       {"304.8", true, false, true, 350, u"304mm"},
        {"304.9", true, false, false, 0, u""},      {"8", false, true, true, 300, u"8.0\""},
        {"16", false, true, true, 500, u"16.0\""},  {"16.001", false, true, false, 0, u""},
        {"12", false, false, true, 350, u"12.0\""}, {"12.001", false, false, false, 0, u""},
        {"4.3", false, true, true, 208, u"4.3\""},  {"100", true, true, true, 198, u"100mm"},
    };
    // A typed value outside the field is refused, where a click there is clamped. Y counts from
    // the top, so 0 lies at pixel 50. The shown millimetres are cut, not rounded: 304.8 reads
    // 304mm.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u16string text(c.text, c.text + std::string(c.text).size());
        int32_t pixel = 0;
        ShortText shown;
        const int32_t extent = c.isX ? kFieldWidth : kFieldHeight;
        // 4.3 of 16 inches across 400 pixels is 107.5, rounded to 108 and placed at 208. 100 of
        // 406.4 mm is 98.4, placed at 198.
        const bool taken = ParseFocusCoordinate(text, c.metric, extent, c.isX ? kView.left : kView.top,
                                                c.isX ? kView.right : kView.bottom, c.isX, pixel, shown);
        EXPECT_EQ(taken, c.taken);
        // The pixel and text columns of a refused row are not compared.
        if (!c.taken) continue;
        EXPECT_EQ(pixel, c.pixel);
        EXPECT_EQ(Text(shown), c.shown);
    }
}

TEST(FieldView, TheViewKeepsTheFieldsProportionsCentredOnThePage) {
    const ViewFrame frame{200, 521, 0, 0, 100, 600};  // screen: view from 220 to 520
    // The height decides the size: 300 pixels times 4064 / 3048 gives a width of 400. Screen rows
    // 220 and 520 become 120 and 420 on the page.
    const ViewBox view = FieldViewBox(frame, kFieldWidth, kFieldHeight);
    EXPECT_EQ(view.top, 120);
    EXPECT_EQ(view.bottom, 420);
    EXPECT_EQ(view.Width(), 400);
    EXPECT_EQ(view.left, 110);
    EXPECT_TRUE(view.Contains(view.left, view.bottom)) << "edges are inside";
    EXPECT_FALSE(view.Contains(view.left - 1, view.top));
}

TEST(FieldView, PowerIsKeptInWholePercents) {
    // A half percent rounds up, and the result is still stored in tenths: 55.5 becomes 56 %, kept
    // as 560. The text function does not round to whole percents when asked for a decimal, so 755
    // shows as 75.5 %.
    EXPECT_EQ(ParseWholePercentPower(u"55.5"), 560);
    EXPECT_EQ(ParseWholePercentPower(u"55.4"), 550);
    EXPECT_EQ(ParseWholePercentPower(u"150"), 1000);
    EXPECT_EQ(ParseWholePercentPower(u"-5"), 0);
    EXPECT_EQ(Text(FieldViewPowerText(560, true)), u"56.0 %");
    EXPECT_EQ(Text(FieldViewPowerText(560, false)), u"56 %");
    EXPECT_EQ(Text(FieldViewPowerText(755, true)), u"75.5 %");
}

TEST(FieldView, PpiIsANumberFromTenToAThousand) {
    const struct {
        const char16_t* text;
        int32_t ppi;
    } cases[] = {{u"500", 500}, {u"9", 10},      {u"0", 10},
                 {u"-20", 10},  {u"1001", 1000}, {u"99999999999999999999", 1000},
                 {u"abc", 321}, {u"", 321},      {u" 250x", 250}};
    // 321 is inside the range and is neither limit, so the rows without a number show that the old
    // value is kept. Zero and negative numbers do count as numbers and become 10. Leading blanks
    // and trailing letters do no harm.
    for (const auto& c : cases)
        EXPECT_EQ(ParseFieldViewPpi(c.text, 321), c.ppi) << std::u16string(c.text).size();
}

TEST(FieldView, TheOriginIsAcceptedWithinTheFieldsLimits) {
    // The limits are the field's own extents in mils: 16 inches are 16000 and 12 inches 12000.
    // Beyond them the old value, here 100, is returned instead of the limit.
    EXPECT_EQ(ParseOrigin(u"16", false, 100, kOriginLimitXMils), 16000);
    EXPECT_EQ(ParseOrigin(u"16.01", false, 100, kOriginLimitXMils), 100);
    EXPECT_EQ(ParseOrigin(u"12", false, 100, kOriginLimitYMils), 12000);
    EXPECT_EQ(ParseOrigin(u"12.01", false, 100, kOriginLimitYMils), 100);
    EXPECT_EQ(ParseOrigin(u"25.4", true, 100, kOriginLimitYMils), 1000);
    EXPECT_EQ(Text(FormatOrigin(1000, true)), u" 25.4");
    EXPECT_EQ(Text(FormatOrigin(1000, false)), u" 1.000");
}

TEST(FieldView, TheDitherEntriesStoreHalftoneErrorDiffusionAndBlackAndWhite) {
    EXPECT_EQ(DitherTypeOfEntry(0), 1);
    EXPECT_EQ(DitherTypeOfEntry(1), 0);
    EXPECT_EQ(DitherTypeOfEntry(2), 2);
    // Entry and type differ for the first two, so the two functions must stay each other's
    // inverse, or the page would select another entry than the one stored.
    for (int entry = 0; entry < kDitherEntries; ++entry)
        EXPECT_EQ(DitherEntryOfType(DitherTypeOfEntry(entry)), entry);
}

TEST(FieldView, DefaultsGiveTheWholeFieldInLandscape) {
    EngraverDevMode record = RecordFor(kFieldViewModel);
    ASSERT_EQ(record.Model.UiClass, 8);
    // A small portrait page, so that orientation and both dimensions all have to change.
    record.dm.dmOrientation = 1;
    record.dm.dmPaperLength = 500;
    record.dm.dmPaperWidth = 400;
    SetWholeField(record);
    EXPECT_EQ(record.dm.dmOrientation, 2);
    EXPECT_EQ(record.dm.dmPaperLength, kFieldWidth);
    EXPECT_EQ(record.dm.dmPaperWidth, kFieldHeight);
}

std::vector<std::string> Texts(const RulerLabels& labels) {
    std::vector<std::string> texts;
    // Only the first count elements are labels, so the loop must not run over the whole array.
    for (int i = 0; i < labels.count; ++i) texts.emplace_back(labels.labels[i].text);
    return texts;
}

TEST(FieldView, TheRulersLabelMillimetresOrInches) {
    const RulerLabels metricTop = TopRulerLabels(true, 400);
    EXPECT_EQ(Texts(metricTop), (std::vector<std::string>{"50", "100", "150", "200", "250", "300", "350"}));
    EXPECT_EQ(metricTop.labels[0].along, 50);
    EXPECT_EQ(metricTop.labels[0].shift, 5);
    EXPECT_EQ(metricTop.labels[6].along, 350);
    const RulerLabels metricLeft = LeftRulerLabels(true, 300, kFieldHeight);
    EXPECT_EQ(Texts(metricLeft), (std::vector<std::string>{"50", "100", "150", "200", "250"}));
    // 98.4 pixels, cut to a whole number.
    EXPECT_EQ(metricLeft.labels[1].along, 98);  // 100 mm of 304.8 at 300 pixels
    EXPECT_EQ(metricLeft.labels[1].shift, 19);
    const RulerLabels inchTop = TopRulerLabels(false, 400);
    // The ends of the ruler carry no label: 16 inches get 15 labels, and the 12 inches at the left
    // get 11.
    EXPECT_EQ(inchTop.count, 15);
    EXPECT_EQ(inchTop.labels[0].along, 25);
    EXPECT_EQ(inchTop.labels[0].shift, 2);
    EXPECT_EQ(inchTop.labels[8].shift, 3);
    EXPECT_EQ(inchTop.labels[14].shift, 6);
    EXPECT_STREQ(inchTop.labels[14].text, "15");
    const RulerLabels inchLeft = LeftRulerLabels(false, 300, kFieldHeight);
    EXPECT_EQ(Texts(inchLeft).back(), "11");
    // Label 11 at 25 pixels an inch.
    EXPECT_EQ(inchLeft.labels[10].along, 275);
    EXPECT_EQ(inchLeft.labels[10].shift, 16);
    // Tick 16 stands for 400 mm, so ticks are 25 mm apart. 4000 * 400 / 4064 is 393.7, cut to 393.
    EXPECT_EQ(MetricTickOffset(16, 400, kFieldWidth), 393) << "400 mm of a 406.4 mm field";
    EXPECT_EQ(InchTickOffset(16, kInchTopTicks, 400), 200);
}

}  // namespace
}  // namespace klv
