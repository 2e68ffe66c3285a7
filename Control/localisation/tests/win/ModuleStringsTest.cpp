#include <gtest/gtest.h>

#include <windows.h>

#include "Control/localisation/PanelLanguages.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"

namespace klv {
namespace {

TEST(ModuleStrings, TheProgramsStringTableAnswersTheLookups) {
    InitLanguages(GetModuleHandleW(nullptr), nullptr);
    ProcessLocalisation().SetStandardLanguageBases();
    wchar_t text[128];
    EXPECT_EQ(LoadLocalizedString(2185u, text, 128), 5);
    EXPECT_STREQ(text, L"Error");
    EXPECT_GT(LoadLocalizedString(2272u, text, 128), 0);
    EXPECT_EQ(std::wstring(text).substr(0, 22), L"The data in this print");
    EXPECT_EQ(LoadLocalizedString(2999u, text, 128), 0);
    EXPECT_STREQ(text, L"????");

    // No German block in the table: English is shown.
    ASSERT_TRUE(ProcessLocalisation().SetLanguage(4));
    EXPECT_EQ(LoadLocalizedString(2271u, text, 128), 18);
    EXPECT_STREQ(text, L"Invalid Print File");

    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDayOfWeek = 1;
    time.wDay = 14;
    time.wHour = 21;
    time.wMinute = 5;
    std::wstring date;
    FormatDateTime(time, date);
    EXPECT_EQ(date, L"Mon 14 Dec 2026, 21:05");
    ASSERT_TRUE(ProcessLocalisation().SetLanguage(0));
    FormatDateTime(time, date);
    EXPECT_EQ(date, L"Mon 14 Dec 2026,  9:05pm");
}

// The start-up sequence on a machine without the materials databases (no
// client library here): the built-in languages, the stored one current, and
// no error box holding up the start.
TEST(ModuleStrings, StartUpWithoutTheDatabaseTakesTheBuiltInLanguages) {
    FakeProfileHost settings;
    InitSettingsFile(settings, kControlPanelProductLine);
    ASSERT_TRUE(WriteLanguageSetting(4));
    InitLanguages(GetModuleHandleW(nullptr), &GetPanelLanguageEnvironment());
    ProcessLocalisation().SetStandardLanguageBases();
    EXPECT_EQ(GetLanguageCount(), 10);
    EXPECT_EQ(GetLanguageIndex(), 4);
    EXPECT_EQ(GetLanguageName(4), u"Deutsch");
    wchar_t text[128];
    EXPECT_EQ(LoadLocalizedString(2271u, text, 128), 18);  // no German block in the table: English
    ASSERT_TRUE(SetLanguage(6));
    int32_t lang = 0;
    EXPECT_EQ(ReadLanguageSetting(lang), 6);
    EXPECT_FALSE(SetLanguage(10));
    InitLanguages(nullptr, nullptr);
}

}  // namespace
}  // namespace klv
