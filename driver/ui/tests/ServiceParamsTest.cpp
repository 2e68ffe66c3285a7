/*
 * Checks how typed service parameters become numbers. Tweaks are clamped to their range, while
 * deflections and power ratios out of range are refused and leave the field alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/base/Utf16.h"
#include "driver/ui/ServiceParams.h"

namespace klv {
namespace {

// The field's value before parsing; no accepted case stores 7, so finding it afterwards proves
// that nothing was written.
constexpr int32_t kOld = 7;

struct Case {
    const char16_t* typed;
    bool stored;
    int32_t value;
};

// Runs one parser over its cases, each with a fresh field, and checks both the return value and
// what the field holds.
template <size_t N>
void Check(bool (*parse)(std::u16string_view, int32_t&), const Case (&cases)[N]) {
    for (const Case& c : cases) {
        int32_t field = kOld;
        EXPECT_EQ(parse(c.typed, field), c.stored) << ToUtf8(c.typed);
        EXPECT_EQ(field, c.value) << ToUtf8(c.typed);
    }
}

// Even a number too large for 32 bits ends at the limit 10; text without a number is refused.
TEST(ServiceParams, TweaksAreClamped) {
    const Case cases[] = {
        {u"-10", true, -10},
        {u"-12", true, -10},
        {u"12", true, 10},
        {u"3", true, 3},
        {u"x", false, kOld},
        {u"", false, kOld},
        {u"99999999999999999999", true, 10},
    };
    Check(ParseTweak, cases);
}

TEST(ServiceParams, DeflectionsOutOfRangeAreRefused) {
    const Case cases[] = {
        {u"250", false, kOld}, {u"-201", false, kOld}, {u"200", true, 200},
        {u"-200", true, -200}, {u"15", true, 15},      {u"abc", false, kOld},
    };
    Check(ParseDeflection, cases);
}

TEST(ServiceParams, RatiosAboveAHundredAreRefused) {
    // A trailing percent sign is accepted, as FormatPowerRatio writes one, but the sign alone has
    // no number.
    const Case cases[] = {
        {u"101", false, kOld}, {u"100", true, 100}, {u"0", true, 0},
        {u"-5", false, kOld},  {u"55%", true, 55},  {u"%", false, kOld},
    };
    Check(ParsePowerRatio, cases);
    EXPECT_EQ(std::u16string(FormatPowerRatio(55).View()), u"55%");
    EXPECT_EQ(std::u16string(FormatServiceNumber(-10).View()), u"-10");
}

TEST(ServiceParams, RasterDirectionLetters) {
    EXPECT_EQ(RasterDirLetter(0), 'B');
    EXPECT_EQ(RasterDirLetter(1), 'E');
    EXPECT_EQ(RasterDirLetter(2), 'W');
    EXPECT_EQ(RasterDirRadio('E'), 1);
    EXPECT_EQ(RasterDirRadio('X'), -1) << "another letter selects no radio";
}

}  // namespace
}  // namespace klv
