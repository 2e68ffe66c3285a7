/*
 * Checks that a language's name, in English or its own language, gives the driver's index, and
 * that an unlisted or empty name gives back the caller's fallback.
 */
#include <gtest/gtest.h>

#include "settingsui/core/DriverLanguage.h"

namespace klv::zrvgui {
namespace {

TEST(DriverLanguage, ANameFindsTheDriversIndexWhateverTheDatabasesOrder) {
    // No listed name maps to 3, so a 3 can only be the fallback.
    constexpr uint32_t kKept = 3;
    const struct {
        const char16_t* name;
        uint32_t index;
    } cases[] = {
        {u"ENGLISH", 0},        {u"GERMAN", 4},     {u"Deutsch", 4}, {u"SPANISH", 1},
        {u"FRENCH", 2},         {u"POLISH", 7},     {u"Polski", 7},  {u"JAPANESE", 6},
        {u"PORTUGUESE", kKept}, {u"DANISH", kKept}, {u"", kKept},    {u"KLINGON", kKept},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriverLanguageOfName(c.name, kKept), c.index) << "case " << (&c - cases);
    }
}

}  // namespace
}  // namespace klv::zrvgui
