/*
 * Checks the text functions that stand between the program's UTF-16 and the database's UTF-8:
 * converting both ways, trimming, cutting to a size, building error texts and judging identifiers.
 * The functions are called directly on literal input, so no database is attached. Sizes and limits
 * count bytes, not characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/materials/DatabaseText.h"

namespace klv {
namespace {

// UTF-8 as stored <-> UTF-16 as the program keeps it.
struct RoundTrip {
    // Printed when a case fails, as the loop reports the same source line for each case.
    const char* what;
    std::string utf8;
    std::u16string wide;
};

TEST(DatabaseText, StoredTextAndWideTextConvertBothWays) {
    // Some literals are split after a hex escape because \x takes in every hex digit that follows:
    // "\x9F" directly before an "e" would read as one longer escape.
    const RoundTrip cases[] = {
        {"ASCII", "abc", u"abc"},
        {"two-byte",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         u"Gr\u00FC\u00DF"
         "e"},
        {"three-byte", "\xE2\x82\xAC 5", u"\u20AC 5"},
        // A surrogate pair is stored as two three-byte sequences, one per unit.
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"empty", "", u""},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.what;
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.what;
    }
}

TEST(DatabaseText, SequencesTheLayerNeverWritesGiveNothing) {
    struct OneWay {
        const char* what;
        std::string utf8;
        std::u16string wide;
    };
    // In the last case 0xC3 contributes 3 << 6 = 0xC0, the "A" is used up without adding bits, and
    // "z" is read as itself.
    const OneWay cases[] = {
        {"four-byte sequence",
         "a\xF0\x9F\x98\x80"
         "b",
         u"ab"},
        {"cut off at the end", "ab\xE2\x82", u"ab"},
        {"two-byte cut off", "ab\xC3", u"ab"},
        {"lone continuation byte",
         "a\x80"
         "b",
         u"ab"},
        {"byte that starts nothing",
         "a\xFF"
         "b",
         u"ab"},
        // The second byte should continue the sequence: it adds no bits but is consumed.
        {"broken continuation",
         "\xC3"
         "A"
         "z",
         std::u16string{char16_t(0xC0), u'z'}},
    };
    for (const OneWay& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.what;
}

TEST(DatabaseText, TrimRightTakesOffBlanksAndControlsButKeepsAllBlankText) {
    EXPECT_EQ(trimRight("ENGLISH   "), "ENGLISH");
    EXPECT_EQ(trimRight("NAME\t\r\n "), "NAME");
    EXPECT_EQ(trimRight("   "), "   ");
    EXPECT_EQ(trimRight(""), "");
    // Bytes of multi-byte characters are above 127 and stay.
    EXPECT_EQ(trimRight("Gr\xC3\xBC "), "Gr\xC3\xBC");
}

TEST(DatabaseText, CutsOnlyOnCharacterBoundaries) {
    struct Cut {
        const char* what;
        std::string text;
        size_t limit;
        std::string kept;
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";
    // "a" plus a pair takes 1 + 3 + 3 = 7 bytes. With a limit of 6 the second half does not fit,
    // and stopping after the first, at 4, would split the pair, so the cut goes back to 1.
    const Cut cases[] = {
        {"fits", "abc", 3, "abc"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"inside a three-byte character", "ab" + euro, 4, "ab"},
        {"after a three-byte character", "ab" + euro + "c", 5, "ab" + euro},
        {"inside a two-byte character", "a\xC3\xBC", 2, "a"},
        {"between the halves of a pair", "a" + pair, 6, "a"},
        {"after a whole pair", "a" + pair + "b", 7, "a" + pair},
    };
    for (const Cut& c : cases) EXPECT_EQ(CutUtf8(c.text, c.limit), c.kept) << c.what;
}

TEST(DatabaseText, SixtyByteNameIsCutToFiftyOnABoundary) {
    // 16 three-byte characters (48 bytes) and then 4 more: 60 bytes.
    std::string name;
    for (int i = 0; i < 20; ++i) name += "\xE2\x82\xAC";
    const std::string_view cut = CutUtf8(name, 50);
    EXPECT_EQ(cut.size(), 48u);
    EXPECT_EQ(Utf8ToWide(cut), std::u16string(16, char16_t(0x20AC)));
}

TEST(DatabaseText, ErrorTextKeepsTheStatusAndCutsTheTag) {
    EXPECT_EQ(FormatErrorText("table unknown", "MATERIALS 1"), "table unknown - MATERIALS 1");
    EXPECT_EQ(FormatErrorText("no tag", nullptr), "no tag");
    // 505 bytes of status and the 6 of " - end" make 511: the status stays whole and the tag loses
    // its end.
    const std::string longStatus(505, 'x');
    EXPECT_EQ(FormatErrorText(longStatus, "endSelect 3"), longStatus + " - end");
    EXPECT_EQ(FormatErrorText(std::string(600, 'y'), "tag").size(), kErrorTextLimit);
}

// Names of columns and tables cannot be bound as statement parameters, so they have to be written
// into the SQL text itself. A quote, a blank or a leading digit rules a name out.
TEST(DatabaseText, OnlyPlainIdentifiersMayBeStatementText) {
    EXPECT_TRUE(IsPlainIdentifier("ENGLISH"));
    EXPECT_TRUE(IsPlainIdentifier("LANG_2$"));
    EXPECT_FALSE(IsPlainIdentifier(""));
    EXPECT_FALSE(IsPlainIdentifier("2ND"));
    EXPECT_FALSE(IsPlainIdentifier("A B"));
    EXPECT_FALSE(IsPlainIdentifier("X'--"));
}

}  // namespace
}  // namespace klv
