// The event sounds: the registry's paths and flags, the plays the control
// panel asks for (recorded, as in CI, which has no sound device), and one
// real PlaySoundW of a missing file, which reports nothing and holds up
// nobody.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Control/panel/sheet/win/EventSounds.h"
#include "common/framework/win/Registry.h"

namespace klv {
namespace {

// The default sound paths are expected under this folder, which differs between machines. If the
// call fails, the result is empty.
std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}

// Gives each test a registry key of its own and a player that records plays instead of sounding
// them.
class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's key.
        key_ = L"Software\\KLV\\SoundTest-" + std::to_wstring(GetCurrentProcessId());
        // Removes what an earlier process with the same id may have left. The result is ignored
        // because normally there is no such key.
        RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
    }
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }

    void WriteFlag(const wchar_t* name, DWORD value) {
        // A failed ASSERT in this helper returns from the helper alone; the test is marked failed
        // but goes on.
        ASSERT_TRUE(
            WriteRegistryValue(HKEY_CURRENT_USER, key_.c_str(), name, &value, sizeof value, REG_DWORD));
    }
    // Answers "?" for a missing value or one of another type; no expected path looks like that, so
    // the comparison fails visibly.
    std::wstring ReadText(const wchar_t* name) {
        wchar_t text[MAX_PATH] = {};
        DWORD type = 0;
        // The size given is one wchar_t short, so the last element stays zero and the text is
        // terminated even if the stored value is not.
        if (!ReadRegistryValue(HKEY_CURRENT_USER, key_.c_str(), name, text, sizeof text - 2, &type))
            return L"?";
        return type == REG_SZ ? text : L"?";
    }
    DWORD ReadFlag(const wchar_t* name) {
        // 99 is neither 0 nor 1, so a missing flag cannot pass for a stored one.
        DWORD value = 99, type = 0;
        ReadRegistryValue(HKEY_CURRENT_USER, key_.c_str(), name, &value, sizeof value, &type);
        return type == REG_DWORD ? value : 99;
    }

    std::wstring key_;
    RecordingSoundPlayer player_;
};

TEST_F(Sounds, WithoutRegistryValuesTheWindowsMediaSoundsPlayForEachEventAndIndexThreeIsNothing) {
    // SetUp removed the key, so no value is found and the defaults apply.
    EventSounds sounds(player_, HKEY_CURRENT_USER, key_.c_str());
    const std::wstring media = WindowsFolder() + L"\\Media\\";
    sounds.Play(EventSound::kJobComplete);
    sounds.Play(EventSound::kPause);
    sounds.Play(EventSound::kResume);
    // 3 and -1 lie just past either end of the valid indexes; the count of three plays below shows
    // that both were ignored.
    sounds.Play(3);
    sounds.Play(-1);
    const auto plays = player_.Plays();
    // ASSERT, not EXPECT: the loop below indexes three plays and would read past a shorter list.
    ASSERT_EQ(plays.size(), 3u);
    const wchar_t* files[] = {L"tada.wav", L"chord.wav", L"ding.wav"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plays[i].index, i);
        EXPECT_EQ(plays[i].path, media + files[i]);
        EXPECT_TRUE(sounds.IsEnabled(i));
    }
    EXPECT_FALSE(sounds.IsEnabled(3));
    EXPECT_EQ(sounds.GetPath(3), L"");
}

TEST_F(Sounds, PauseSoundEnableZeroSilencesOnlyThePauseAndStoredPathsAreUsed) {
    // Values are written before the EventSounds object is built, so it finds them even if it reads
    // the registry just once, at construction.
    WriteFlag(L"PauseSoundEnable", 0);
    WriteFlag(L"ResumeSoundEnable", 1);
    const std::wstring mine = L"C:\\sounds\\done.wav";
    // The registry takes a size in bytes with the terminator counted: 18 characters give (18 + 1)
    // * 2 = 38.
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key_.c_str(), L"JobCompletionSound", mine.c_str(),
                                   static_cast<DWORD>((mine.size() + 1) * 2), REG_SZ));
    EventSounds sounds(player_, HKEY_CURRENT_USER, key_.c_str());
    EXPECT_FALSE(sounds.IsEnabled(1));
    sounds.Play(0);
    sounds.Play(1);
    sounds.Play(2);
    const auto plays = player_.Plays();
    // Pause was asked for between the other two, so two plays with indexes 0 and 2 mean that it
    // alone was dropped.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].index, 0);
    EXPECT_EQ(plays[0].path, mine);
    EXPECT_EQ(plays[1].index, 2);
}

TEST_F(Sounds, SetPathAndSetEnabledWriteBothValuesOfTheIndexAndReportAFailedWrite) {
    EventSounds sounds(player_, HKEY_CURRENT_USER, key_.c_str());
    // Just the path is set, yet the flag is read back as 1; in the same way SetEnabled below also
    // stores the default path.
    EXPECT_TRUE(sounds.SetPath(1, L"C:\\x\\pause.wav"));
    EXPECT_EQ(ReadText(L"PauseSound"), L"C:\\x\\pause.wav");
    EXPECT_EQ(ReadFlag(L"PauseSoundEnable"), 1u);
    EXPECT_TRUE(sounds.SetEnabled(2, false));
    EXPECT_EQ(ReadFlag(L"ResumeSoundEnable"), 0u);
    EXPECT_EQ(ReadText(L"ResumeSound"), WindowsFolder() + L"\\Media\\ding.wav");
    EXPECT_FALSE(sounds.SetPath(3, L"C:\\x.wav"));

    // A key that cannot be written: the change is kept, the write reported failed.
    const HKEY unusable = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7FFFFFF0));
    EventSounds broken(player_, unusable, key_.c_str());
    EXPECT_FALSE(broken.SetPath(0, L"C:\\y.wav"));
    EXPECT_EQ(broken.GetPath(0), L"C:\\y.wav");
    EXPECT_FALSE(broken.SetEnabled(0, false));
    EXPECT_FALSE(broken.IsEnabled(0));
}

// EnumWindows passes the top-level windows of other processes too, hence the process test.
// Returning TRUE keeps the enumeration going, and found carries the address of the caller's bool.
BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

TEST(SystemSounds, AMissingFilePlaysNothingReportsNothingAndHoldsUpNobody) {
    SystemSoundPlayer player;
    const std::wstring missing = L"C:\\no-such-folder\\no-such-sound.wav";
    const DWORD start = GetTickCount();
    player.Play(0, missing);
    constexpr DWORD kCallerWaitMs = 50;  // the caller never waits for the sound
    // Play has to return before the sound is over, so this checks the caller's delay alone; the
    // play itself is waited for below.
    EXPECT_LT(GetTickCount() - start, kCallerWaitMs);
    constexpr DWORD kPlayEndMs = 5000;
    while (SystemSoundPlayer::PlaysUnderWay() != 0 && GetTickCount() - start < kPlayEndMs) Sleep(10);
    EXPECT_EQ(SystemSoundPlayer::PlaysUnderWay(), 0);
    // Looked for after the wait, so that a window opened late in the play is not missed.
    bool shown = false;
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&shown));
    EXPECT_FALSE(shown) << "a play of a missing file showed a window";
}

}  // namespace
}  // namespace klv
