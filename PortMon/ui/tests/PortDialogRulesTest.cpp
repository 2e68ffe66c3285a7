/*
 * Checks the dialog's rules through tables of inputs and expected results, with no window or
 * monitor involved. Each row is checked with EXPECT, so one failing row does not hide the rest,
 * and the message names the row's input.
 */
#include <gtest/gtest.h>

#include "PortMon/ui/PortDialogRules.h"
#include "common/base/Utf16.h"

namespace klv::portui {
namespace {

// The expected bases are written out instead of taken from kUiLanguages, so a reordered table
// fails here. Values 9 and above lie past the nine entries.
TEST(PortDialogRules, LanguageValueTable) {
    struct Case {
        std::optional<uint32_t> value;
        uint32_t base;
    };
    const Case cases[] = {
        {std::nullopt, 2000},  // no value: English
        {0, 2000},
        {1, 4000},
        {2, 6000},
        {3, 10000},
        {4, 8000},
        {5, 12000},
        {6, 18000},
        {7, 14000},
        {8, 16000},
        {9, 2000},
        {12, 2000},
        {0xFFFFFFFF, 2000},
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageBase(c.value), c.base) << (c.value ? *c.value : -1);
}

TEST(PortDialogRules, NetworkIdsAreZrvThenTwentyNumbered) {
    const std::vector<std::u16string> ids = NetworkIdChoices();
    ASSERT_EQ(ids.size(), 21u);
    EXPECT_EQ(ids[0], u"ZRV");
    EXPECT_EQ(ids[1], u"ZRV01");
    EXPECT_EQ(ids[7], u"ZRV07");
    EXPECT_EQ(ids[20], u"ZRV20");
}

// The first number lands in the lowest byte: octets 192, 168, 0, 1 are C0, A8, 00, 01 and read
// 0x0100A8C0. The eleven-digit row is refused at its third digit, when the value reaches 999.
TEST(PortDialogRules, AddressTextTable) {
    struct Case {
        const char16_t* text;
        std::optional<uint32_t> address;
    };
    const Case cases[] = {
        {u"192.168.0.1", 0x0100A8C0},
        {u"0.0.0.0", 0},
        {u"255.255.255.255", 0xFFFFFFFF},
        {u" 10. 1. 2. 3", 0x0302010A},      // blanks before a number
        {u"1.2.3.4 and more", 0x04030201},  // text after the fourth number
        {u"1.2.3.4.5", 0x04030201},
        {u"300.1.1.1", std::nullopt},
        {u"1.2.3.256", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"1..2.3", std::nullopt},
        {u"1 .2.3.4", std::nullopt},  // no blank before a dot
        {u"-1.2.3.4", std::nullopt},
        {u"99999999999.1.1.1", std::nullopt},
        {u"", std::nullopt},
        {u"a.b.c.d", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseAddressText(c.text), c.address) << ToUtf8(c.text);
}

}  // namespace
}  // namespace klv::portui
