/*
 * Checks the one-line form of a message request by formatting requests and parsing them back, and
 * by giving the parser lines it must refuse.
 */
#include <gtest/gtest.h>

#include "common/base/Utf16.h"
#include "common/settings/MessageCommandLine.h"

namespace klv {
namespace {

TEST(MessageCommandLine, PlainTextsKeepTheKnownForm) {
    // The flags are given in hexadecimal but written in decimal: 0x1040 becomes 4160.
    MessageRequest r{4660, u"Hello\nthere", u"KLV Printer Driver", 0x1040};
    EXPECT_EQ(FormatMessageCommandLine(r), u"KLVMSG 4660 [Hello\nthere] [KLV Printer Driver] 4160");
}

TEST(MessageCommandLine, AnyTextSurvivesTheRoundTrip) {
    // These texts imitate the line's own delimiters. If the bracket in "x] [y] 5" ended the field,
    // the rest would read as a caption and flags.
    const char16_t* texts[] = {u"", u"a]b", u"] [", u"x] [y] 5", u"]]", u"[", u"ends with ]"};
    for (const char16_t* text : texts) {
        MessageRequest sent{-1, text, text, 16};
        MessageRequest got;
        ASSERT_TRUE(ParseMessageCommandLine(FormatMessageCommandLine(sent), got)) << ToUtf8(text);
        EXPECT_EQ(got.text, sent.text);
        EXPECT_EQ(got.caption, sent.caption);
        EXPECT_EQ(got.owner, -1);
        EXPECT_EQ(got.flags, 16u);
    }
}

TEST(MessageCommandLine, TextsAreCutToTheirLimits) {
    // A text made only of closing brackets shows that the limit counts characters of the text
    // itself, however brackets are written on the line.
    MessageRequest sent{0, std::u16string(2000, u']'), std::u16string(300, u'c'), 0};
    MessageRequest got;
    ASSERT_TRUE(ParseMessageCommandLine(FormatMessageCommandLine(sent), got));
    EXPECT_EQ(got.text, std::u16string(kMessageTextLimit, u']'));
    EXPECT_EQ(got.caption, std::u16string(kMessageCaptionLimit, u'c'));
}

TEST(MessageCommandLine, MalformedLinesAreRefused) {
    const char16_t* lines[] = {u"",
                               u"KLVMSG",
                               u"KLVMSG 1 [a] [b]",
                               u"KLVMSG x [a] [b] 0",
                               u"KLVMSG 1 [a] [b 0",
                               u"KLVMSG 1 [a]] [b] 0",
                               u"OTHER 1 [a] [b] 0",
                               u"KLVMSG 1 [a] [b] 0 extra"};
    for (const char16_t* line : lines) {
        MessageRequest got;
        EXPECT_FALSE(ParseMessageCommandLine(line, got)) << ToUtf8(line);
    }
}

}  // namespace
}  // namespace klv
