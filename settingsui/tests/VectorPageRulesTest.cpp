/*
 * Checks the vector page's optimizer cycle and its scale, a whole number of ten-thousandths held
 * to 9000..11000, as it is shown, typed and stepped.
 */
#include <gtest/gtest.h>

#include <string>

#include "settingsui/core/VectorPageRules.h"

namespace klv::zrvgui {
namespace {

std::string VectorText(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(VectorOptimizer, ThePictureCyclesNoneEnhanceAndSortEnhanceOnlySortOnly) {
    uint32_t v = kOptimizerNone;
    const uint32_t cycle[] = {kOptimizerEnhanceAndSort, kOptimizerEnhanceOnly, kOptimizerSortOnly,
                              kOptimizerNone};
    for (uint32_t expected : cycle) {
        v = NextOptimizer(v);
        EXPECT_EQ(v, expected);
    }
}

TEST(VectorScale, ShownTypedAndStepped) {
    EXPECT_EQ(VectorText(ScaleText(10000)), "1.0000");
    EXPECT_EQ(VectorText(ScaleText(9005)), "0.9005");
    // Entries outside the range go to the nearer end: 0.5 would be 5000 and becomes 9000. An empty
    // text also gives 9000.
    const struct {
        const char16_t* text;
        uint32_t scale;
    } typed[] = {
        {u"0.5", 9000},     {u"1.2", 11000}, {u"1.05", 10500}, {u"", 9000},
        {u"0.89994", 9000}, {u"-1", 9000},  // a negative entry is below the range, never 1.1000
    };
    for (const auto& t : typed) {
        uint32_t scale = 10000;
        EXPECT_TRUE(ParseScale(t.text, scale));
        EXPECT_EQ(scale, t.scale) << VectorText(std::u16string(t.text));
    }
    uint32_t scale = 10123;
    // An entry too large for a double is refused, not held to the lower end.
    EXPECT_FALSE(ParseScale(u"-1e999", scale));
    EXPECT_EQ(scale, 10123u);
    // Code 0 raises the scale by one and code 1 lowers it, stopping at the limits; code 4 leaves
    // it alone.
    EXPECT_EQ(StepScale(0, 11000), 11000u);
    EXPECT_EQ(StepScale(0, 10000), 10001u);
    EXPECT_EQ(StepScale(1, 9000), 9000u);
    EXPECT_EQ(StepScale(4, 9500), 9500u);
}

}  // namespace
}  // namespace klv::zrvgui
