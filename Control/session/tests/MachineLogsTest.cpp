/*
 * Pins the exact text of the machine logs: time stamps, session headers, value lines and the
 * rolling list of error items. The functions get literal input and no file or clock, so a changed
 * space or tab fails here.
 */
#include <gtest/gtest.h>

#include "Control/session/MachineLogs.h"

namespace klv {
namespace {

using Items = std::array<std::u16string, kErrorLogItems>;
using Written = std::vector<std::u16string>;

TEST(MachineLogs, TimeTextIsTheFixedEnglishForm) {
    EXPECT_EQ(LogTimeText(DateTime{2026, 1, 5, 2, 10, 9, 8, 0}), "Fri Jan  2 10:09:08 2026\n");
    // The weekday comes from the third field and is not worked out from the date: 31 December 2026
    // is a Thursday, yet 0 gives Sun.
    EXPECT_EQ(LogTimeText(DateTime{2026, 12, 0, 31, 23, 59, 59, 999}), "Sun Dec 31 23:59:59 2026\n");
    // Month 13 or weekday 7 gives empty text, which SessionHeaderText below turns into "Invalid
    // time".
    EXPECT_EQ(LogTimeText(DateTime{2026, 13, 0, 1, 0, 0, 0, 0}), "");
    EXPECT_EQ(LogTimeText(DateTime{2026, 1, 7, 1, 0, 0, 0, 0}), "");
}

// The section's items after one more occurrence, oldest first.
TEST(MachineLogs, ErrorItemsKeepTheLastFiveWithoutLosingAnyAfterAGap) {
    const struct {
        Items read;
        Written written;
    } cases[] = {
        {{}, {u"new"}},
        {{u"1", u"2"}, {u"1", u"2", u"new"}},
        {{u"1", u"2", u"3", u"4", u"5"}, {u"2", u"3", u"4", u"5", u"new"}},  // the sixth drops the oldest
        // "item3" missing: the later items used to be lost.
        {{u"1", u"2", u"", u"4", u"5"}, {u"1", u"2", u"4", u"5", u"new"}},
        {{u"", u"", u"", u"", u"5"}, {u"5", u"new"}},
    };
    // Blank slots are dropped first; of what remains the newest four stay, and the new item goes
    // last.
    for (const auto& c : cases) EXPECT_EQ(NextErrorLogItems(c.read, u"new"), c.written);
    EXPECT_EQ(ErrorLogItemKey(0), u"item1");
    EXPECT_EQ(ErrorLogItemKey(4), u"item5");
}

TEST(MachineLogs, InitialInfoLinesAreTheFixedForms) {
    EXPECT_EQ(SessionHeaderText("Fri Jan  2 10:09:08 2026\n"),
              std::string(58, '=') + "\nFri Jan  2 10:09:08 2026\n");
    EXPECT_EQ(SessionHeaderText(""), std::string(58, '=') + "\nInvalid time\n");
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the focal length has to be
    // printed unsigned.
    EXPECT_EQ(ConnectValuesText(2, 4000000000u, 123456, -15, 20, -3),
              "LensType: 2\tFocalLength(abs): 4000000000\n"
              "Z Position(abs): 123456\n"
              "Manual Focus(mils) X: -15\tY: 20\n"
              "Machine Tweaks(mils): -3\n");
    EXPECT_EQ(SerialNumberText(4711), "Serial Number: 4711\n");
    EXPECT_EQ(AutoFocusOffsetText(-2000), "AutoFocus Offset: -2000\n");
}

}  // namespace
}  // namespace klv
