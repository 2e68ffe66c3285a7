#include <gtest/gtest.h>

#include "settingsui/core/VersionWords.h"

namespace klv::zrvgui {
namespace {

TEST(VersionTextOfProductWords, ReadsTheWordsAsTheControlPanelDoes) {
    const struct {
        uint32_t ms, ls;
        std::u16string text;
    } cases[] = {
        {0x00000003, 0x00000000, u"3.0.0"},              // PRODUCTVERSION 0, 3, 0, 0
        {0x00000002, 0x0010001F, u"2.16.31"},            // 0, 2, 16, 31
        {0x00010002, 0x00030004, u"2.3.4.1"},            // the fourth part shown when not 0
        {0x0000FFFF, 0xFFFFFFFF, u"65535.65535.65535"},  // every word at its top
    };
    for (const auto& c : cases) EXPECT_EQ(VersionTextOfProductWords(c.ms, c.ls), c.text);
}

}  // namespace
}  // namespace klv::zrvgui
