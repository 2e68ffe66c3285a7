/*
 * Parses pairs of dotted version texts and checks their order both through the sign of
 * CompareVersionTriples and through operator<. A second test feeds malformed texts to
 * ParseVersionTriple and checks that a refusal leaves the output as it was.
 */
#include <gtest/gtest.h>

#include "common/base/VersionTriple.h"

namespace klv {
namespace {

TEST(VersionTriple, ComparesPartByPartAsNumbers) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        int order;  // sign of a compared with b
    } cases[] = {
        {u"2.9.0", u"2.16.24", -1},  // as text "2.9.0" would sort after "2.16.24"
        {u"2.16.19", u"2.16.20", -1},
        {u"2.16.20", u"2.16.20", 0},
        {u"2.17.0", u"2.16.20", 1},
        {u"3.16.5", u"2.16.20", 1},
        {u"10.0.0", u"9.99.99", 1},
        {u"2.16.24.7", u"2.16.24", 0},
        {u"2.16.100", u"2.16.24", 1},
        {u"0.0.0", u"0.0.1", -1},
        {u"65535.65535.65535", u"65535.65535.65534", 1},
    };
    for (const auto& c : cases) {
        VersionTriple a, b;
        ASSERT_TRUE(ParseVersionTriple(c.a, a)) << std::u16string_view(c.a).size();
        ASSERT_TRUE(ParseVersionTriple(c.b, b));
        const int order = CompareVersionTriples(a, b);
        // Reduces the result to -1, 0 or 1, so that only its sign counts: -14 and -1 both match an
        // expected -1.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        EXPECT_EQ(a < b, c.order < 0);
    }
}

TEST(VersionTriple, RefusesTextThatIsNoVersion) {
    const char16_t* refused[] = {
        u"",       u"2",      u"2.16",     u"2.16.",  u"2..24",       u".2.16.24",  u"2.16.24.",
        u"2.16.x", u"-2.1.0", u"2.16.24 ", u" 2.1.0", u"2.16.24.1.0", u"65536.0.0", u"99999999999.0.0",
    };
    for (const char16_t* text : refused) {
        // Starts from odd values so that a partial write would show: storing the first two parts
        // of "2.16.x" before failing would leave 2, 16, 9.
        VersionTriple version{7, 8, 9};
        EXPECT_FALSE(ParseVersionTriple(text, version));
        EXPECT_TRUE((version == VersionTriple{7, 8, 9}));
    }
    // A fourth part is accepted but does not reach the triple, while the five-part text above is
    // refused.
    VersionTriple version;
    ASSERT_TRUE(ParseVersionTriple(u"2.3.4.1", version));
    EXPECT_TRUE((version == VersionTriple{2, 3, 4}));
}

}  // namespace
}  // namespace klv
