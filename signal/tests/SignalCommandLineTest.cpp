/*
 * Checks the parser with the line built by the protocol code, then with a table of accepted and
 * refused lines, and last at the word's length limit.
 */
#include <gtest/gtest.h>

#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "signal/SignalCommandLine.h"

namespace klv {
namespace {

TEST(SignalCommandLine, TheMonitorsLineCarriesMessagePortAndTag) {
    SignalRequest r;
    ASSERT_TRUE(ParseSignalCommandLine(protocol::SignalCommandLine(3), r));
    EXPECT_EQ(r.message, 32769u);
    EXPECT_EQ(r.wParam, 3);
    EXPECT_EQ(r.lParam, protocol::JobSignalTag);
}

TEST(SignalCommandLine, FieldTable) {
    struct Case {
        const char16_t* line;
        bool ok;
        uint32_t message;
        int32_t w;
        int32_t l;
    };
    // Tabs count as blanks, and text after the third number is ignored. In the last row the minus
    // has no digit directly after it, so that read fails.
    const Case cases[] = {
        {u"zrvsignal 32769 2 77", true, 32769, 2, 77},
        {u"  x\t1   -2 +3  trailing", true, 1, -2, 3},  // any message passes unchanged
        {u"x 2147483647 -2147483648 0", true, 2147483647u, INT32_MIN, 0},
        {u"zrvsignal 32769 2", false, 0, 0, 0},      // two numbers only
        {u"zrvsignal 32769 2 abc", false, 0, 0, 0},  // non-numeric third
        {u"zrvsignal 32769 2 99999999999", false, 0, 0, 0},
        {u"", false, 0, 0, 0},
        {u"zrvsignal 1 - 2 3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SignalRequest r;
        EXPECT_EQ(ParseSignalCommandLine(c.line, r), c.ok) << ToUtf8(c.line);
        if (!c.ok) continue;
        EXPECT_EQ(r.message, c.message) << ToUtf8(c.line);
        EXPECT_EQ(r.wParam, c.w) << ToUtf8(c.line);
        EXPECT_EQ(r.lParam, c.l) << ToUtf8(c.line);
    }
}

TEST(SignalCommandLine, AWordOfMoreThan259CharactersSpillsIntoTheNumbers) {
    SignalRequest r;
    // The word ends after 259 characters, so the message read meets the 260th w and fails. With
    // exactly 259 the blank comes next.
    EXPECT_FALSE(ParseSignalCommandLine(std::u16string(300, u'w') + u" 1 2 3", r));
    EXPECT_TRUE(ParseSignalCommandLine(std::u16string(259, u'w') + u" 1 2 3", r));
}

}  // namespace
}  // namespace klv
