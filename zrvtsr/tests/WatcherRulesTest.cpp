/*
 * Checks the watcher's rules with plain values, so no session, timer or message loop is needed.
 * The command line and event tests pair accepted inputs with near misses that must be refused. The
 * path test reuses one result object across calls, which also shows what a failed call leaves in
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "zrvtsr/WatcherRules.h"

namespace klv::watcher {
namespace {

TEST(WatcherRules, OnlyAnEmptyCommandLineStartsWithoutAnEvent) {
    EXPECT_TRUE(StartsWithoutEvent(nullptr));
    EXPECT_TRUE(StartsWithoutEvent(u""));
    EXPECT_FALSE(StartsWithoutEvent(u"x"));
    // A single space counts as text: the command line is not trimmed.
    EXPECT_FALSE(StartsWithoutEvent(u" "));
}

TEST(WatcherRules, EventsThatArmTheTimer) {
    struct Case {
        uint32_t event;
        bool known;
        uint32_t own;
        uint32_t console;
        bool arms;
    };
    // Each refused row fails for one reason: a differing session, an unreadable one, or an event
    // code outside the two accepted. The row with session 0 on both sides shows that 0 is an
    // ordinary id.
    const Case cases[] = {
        {kConsoleConnect, true, 1, 1, true},
        {kSessionUnlock, true, 0, 0, true},
        {kSessionUnlock, true, 2, 1, false},    // another session has the console
        {kConsoleConnect, false, 1, 1, false},  // own session unreadable
        {2, true, 1, 1, false},                 // console disconnect
        {7, true, 1, 1, false},                 // lock
        {5, true, 1, 1, false},                 // logon
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventArmsTimer(c.event, c.known, c.own, c.console), c.arms) << c.event << ' ' << c.own;
}

TEST(WatcherRules, ProgramPathAndItsLimit) {
    PanelProgramPath path;
    ASSERT_TRUE(BuildPanelProgramPath(u"C:\\Program Files", path));
    EXPECT_EQ(std::u16string(path.folder), u"C:\\Program Files\\KLV");
    EXPECT_EQ(std::u16string(path.program), u"C:\\Program Files\\KLV\\ZRVCONTROL.EXE");
    EXPECT_FALSE(BuildPanelProgramPath(nullptr, path));
    EXPECT_FALSE(BuildPanelProgramPath(u"", path));

    // "\KLV\ZRVCONTROL.EXE" is 19 characters: a base of 241 fits exactly, 242 does not.
    const std::u16string fits(kPathChars - 19, u'a');
    ASSERT_TRUE(BuildPanelProgramPath(fits.c_str(), path));
    EXPECT_EQ(std::u16string(path.program).size(), kPathChars);
    const std::u16string tooLong(kPathChars - 18, u'a');
    EXPECT_FALSE(BuildPanelProgramPath(tooLong.c_str(), path));
    // The object still held the 260-character path from the call before, so an empty string here
    // proves that the failed call cleared it.
    EXPECT_EQ(path.program[0], u'\0');
}

}  // namespace
}  // namespace klv::watcher
