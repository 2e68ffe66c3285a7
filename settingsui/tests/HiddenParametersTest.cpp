/*
 * Checks the typed entries of the hidden parameters: which texts are accepted, what value is then
 * stored, and that a refused text leaves the field as it was. The last test also covers the texts
 * shown for the stored values.
 */
#include <gtest/gtest.h>

#include <string>

#include "settingsui/core/HiddenParameters.h"

namespace klv::zrvgui {
namespace hidden_parameters_test {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(HiddenParameters, RefusedEntriesKeepTheFieldAcceptedOnesAreStored) {
    enum Field { Deflection, Ratio, Tweak };
    const struct {
        Field field;
        const char16_t* text;
        bool stored;
        int64_t value;
    } cases[] = {
        {Deflection, u"250", false, 33}, {Deflection, u"-200", true, -200}, {Deflection, u"-201", false, 33},
        {Deflection, u"x", false, 33},   {Ratio, u"120", false, 33},        {Ratio, u"75", true, 75},
        {Ratio, u"-5", false, 33},       {Ratio, u"100%", true, 100},       {Tweak, u"15", true, 10},
        {Tweak, u"-15", true, -10},      {Tweak, u"-3", true, -3},          {Tweak, u"1234", true, 10},
        {Tweak, u"", false, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // No accepted case yields 33, so finding it afterwards means the field was not written.
        int32_t signedValue = 33;
        uint32_t unsignedValue = 33;
        bool stored = false;
        int64_t value = 0;
        switch (c.field) {
        case Deflection:
            // The bound itself is allowed: -200 is stored, -201 refused.
            stored = TypedDeflection(c.text, signedValue);
            value = signedValue;
            break;
        case Ratio:
            // A trailing percent sign is accepted, but 120 is refused and not cut to 100.
            stored = TypedPowerRatio(c.text, unsignedValue);
            value = unsignedValue;
            break;
        case Tweak:
            // Here a number out of range is clamped to 10 or -10 and still counts as stored; empty
            // text is refused.
            stored = TypedLaserTweak(c.text, signedValue);
            value = signedValue;
            break;
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(value, c.value);
    }
}

TEST(HiddenParameters, TheLinearDeviationMustBeAboveOneMillionth) {
    double steps = 1.5;
    EXPECT_FALSE(TypedLinearDeviation(u"0", steps));
    EXPECT_FALSE(TypedLinearDeviation(u"abc", steps));
    EXPECT_FALSE(TypedLinearDeviation(u"-0.25", steps));
    EXPECT_FALSE(TypedLinearDeviation(u"0.000001", steps));
    // One variable runs through all four refusals, so a write by any of them would show here.
    EXPECT_EQ(steps, 1.5);
    EXPECT_TRUE(TypedLinearDeviation(u"0.25", steps));
    EXPECT_EQ(Narrow(LinearDeviationText(steps)), "0.250000");
    EXPECT_EQ(Narrow(PowerRatioText(75)), "75%");
    EXPECT_EQ(Narrow(DeflectionText(-200)), "-200");
}

}  // namespace hidden_parameters_test
}  // namespace klv::zrvgui
