/*
 * Checks the product line name, the laser watts for the selected heads and the test that
 * recognises the caller's control panel by module name and session.
 */
#include <gtest/gtest.h>

#include "settingsui/core/LibrarySettings.h"

namespace klv::zrvgui {
namespace {

TEST(LibrarySettings, EveryModelReadsTheRunningControlPanelsFile) {
    for (const int32_t code : {12, 25, 38, 50, 60, 65, 99})
        EXPECT_EQ(LibrarySettingsProductLine(code), u"ZRV");
}

TEST(LibrarySettings, TheHeaderWattsFollowTheSelectedHeads) {
    const struct {
        int32_t top, bottom, selection;
        uint32_t watts, shown;
    } cases[] = {
        {30, 45, 0, 75, 75}, {30, 45, 1, 30, 30}, {30, 45, 2, 45, 45}, {30, 45, 3, 0, 25},
        {0, 0, 0, 0, 25},    {0, 45, 1, 0, 25},   {-5, 45, 0, 45, 45},
    };
    // Selection 0 adds both heads, 1 takes the top, 2 the bottom and 3 neither. A negative wattage
    // counts as zero, so -5 and 45 give 45; a total of 0 is shown as 25.
    for (const auto& c : cases) {
        EXPECT_EQ(LaserWatts(c.selection, c.top, c.bottom), c.watts) << c.selection;
        EXPECT_EQ(LaserWattsOr25(c.selection, c.top, c.bottom), c.shown) << c.selection;
    }
}

TEST(LibrarySettings, OnlyTheControlPanelOfTheCallersSessionIsTaken) {
    const struct {
        const char16_t* module;
        uint32_t session;
        bool match;
    } cases[] = {
        {u"ZRVCONTROL.EXE", 1, true},  {u"zrvcontrol.exe", 1, true}, {u"ZrvControlPanel.exe", 1, true},
        {u"zrvcontro.exe", 1, false},  {u"zrvcont", 1, false},       {u"NRQCONTROL.EXE", 1, false},
        {u"ZRVCONTROL.EXE", 2, false},  // the panel of another user's desktop
    };
    // Case is ignored and the name may go on after ZRVCONTROL, but a shorter name or another
    // session fails.
    for (const auto& c : cases) {
        const std::u16string module = c.module;
        EXPECT_EQ(IsCallersControlPanel(c.module, c.session, 1), c.match)
            << std::string(module.begin(), module.end());
    }
}

}  // namespace
}  // namespace klv::zrvgui
