/*
 * Runs the process lookups against the live system. The prefix cases hold only when the test
 * program's own image name begins with settings_store_tests.exe and no other match is found first;
 * the shell case needs Explorer running in the console session.
 */
#include <gtest/gtest.h>

#include "common/settings/win/UserSessionMessage.h"

namespace klv {
namespace {

TEST(FindProcessByName, PrefixWithoutRegardToCase) {
    struct Case {
        const wchar_t* prefix;
        bool findsUs;
    };
    const Case cases[] = {
        {L"settings_store", true},
        {L"SETTINGS_STORE_TESTS.EXE", true},
        {L"Settings_Store_Tests", true},
        {L"settings_store_tests.exe.longer", false},  // longer than the name never matches
        {L"ettings_store", false},                    // the start only
        {L"zz_no_such_program", false},
    };
    for (const Case& c : cases) {
        HANDLE found = FindProcessByName(c.prefix);
        // Ids are compared because two handles to one process differ in value; a miss leaves found
        // null and us false.
        const bool us = found != nullptr && GetProcessId(found) == GetCurrentProcessId();
        EXPECT_EQ(us, c.findsUs) << static_cast<const void*>(c.prefix);
        if (found) CloseHandle(found);
    }
}

TEST(FindConsoleShell, IsTheExplorerOfTheConsoleSession) {
    GetDesktopWindow();  // brings up the desktop shell
    HANDLE shell = FindConsoleShell();
    ASSERT_NE(shell, nullptr);
    DWORD session = 0;
    EXPECT_TRUE(ProcessIdToSessionId(GetProcessId(shell), &session));
    EXPECT_EQ(session, WTSGetActiveConsoleSessionId());
    CloseHandle(shell);
}

}  // namespace
}  // namespace klv
