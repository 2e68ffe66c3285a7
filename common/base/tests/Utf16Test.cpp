/*
 * Checks the text helpers at their limits: full and unterminated fields, letters outside ASCII,
 * and broken surrogates.
 */
#include "common/base/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16Field, CopyTruncatesTerminatesAndClearsTheRest) {
    char16_t field[6];
    // Non-zero filler, so that a place left unwritten would show.
    std::fill(std::begin(field), std::end(field), u'x');
    klv::CopyToField(field, u"ABCDEFGH");
    EXPECT_EQ(klv::FieldView(field), u"ABCDE");
    EXPECT_EQ(field[5], u'\0');

    klv::CopyToField(field, u"AB");
    EXPECT_EQ(klv::FieldView(field), u"AB");
    // Places 2 to 4 held C, D and E from the first copy.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(field[i], u'\0');
}

TEST(Utf16Field, UnterminatedFieldIsBoundedByItsCapacity) {
    const char16_t field[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(klv::FieldView(field), u"abc");
}

TEST(Utf16Compare, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(klv::EqualsNoCase(u"brx6.60", u"BRX6.60"));
    EXPECT_FALSE(klv::EqualsNoCase(u"BRX6.60", u"BRX6.6"));
    EXPECT_FALSE(klv::EqualsNoCase(u"\u00e9", u"\u00c9"));
}

TEST(Utf16ToUtf8, EncodesEveryPlaneAndReplacesLoneSurrogates) {
    EXPECT_EQ(klv::ToUtf8(u"A\u00e9\u20ac\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The final 0 ends the view; y must survive, as it is no low surrogate.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(klv::ToUtf8(lone), "x\xEF\xBF\xBDy");
}

}  // namespace
