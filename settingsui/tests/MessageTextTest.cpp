/*
 * Checks that FillMessage() puts names into a message format in order, and what it does when
 * placeholders and names do not match in number.
 */
#include <gtest/gtest.h>

#include "settingsui/core/MessageText.h"

namespace klv::zrvgui {
namespace {

TEST(FillMessage, NamesGoIntoTheFormatWhole) {
    // All rows get the same two names. Unused names are dropped, a placeholder without a name
    // stays as text, and "%%" becomes one percent sign.
    const struct {
        const char* name;
        std::u16string_view format;
        std::u16string expected;
    } cases[] = {
        {"two names in order", u"for the %s engraver.  However, this engraver is type %s.",
         u"for the ZRV9.150D engraver.  However, this engraver is type Model 50."},
        {"a percent kept", u"%s at 100%%", u"ZRV9.150D at 100%"},
        {"a placeholder beyond the names", u"%s %s %s", u"ZRV9.150D Model 50 %s"},
        {"a lone percent at the end", u"%s 5%", u"ZRV9.150D 5%"},
        {"no placeholder", u"Mismatched Devices", u"Mismatched Devices"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillMessage(c.format, {u"ZRV9.150D", u"Model 50"}), c.expected) << c.name;
}

}  // namespace
}  // namespace klv::zrvgui
