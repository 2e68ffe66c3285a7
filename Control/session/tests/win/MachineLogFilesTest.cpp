// The machine logs on a real file system under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/MachineLogs.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

// Exercises AppendToLog and WriteErrorLogAt on real files in a temp folder named after the process
// id. Each test gets a fresh fixture: the constructor makes the folder, and the destructor empties
// and removes it. Results are checked from outside the code under test, with Read for raw text and
// Item for the error log's INI sections.
class MachineLogFilesTest : public ::testing::Test {
protected:
    MachineLogFilesTest() {
        wchar_t temp[MAX_PATH] = {};
        // The returned path ends in a backslash, so the folder name can be appended directly.
        GetTempPathW(MAX_PATH, temp);
        // A folder outside the system code page, as a data folder may be.
        folder = std::wstring(temp) + L"klv-logs-\u03a9\u4e2d-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    ~MachineLogFilesTest() override {
        // RemoveDirectoryW only removes an empty folder, so the logs go first. A test that writes
        // another file name must add it here, or the folder stays behind.
        for (const wchar_t* name : {L"\\Error.Log", L"\\InitialInfo.Log"})
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::string Read(const wchar_t* name) {
        UniqueHandle file(CreateFileW((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        // The marker lets a failed comparison tell an absent log from an empty one.
        if (!file) return "(missing)";
        std::string text(GetFileSize(file.Get(), nullptr), '\0');
        DWORD read = 0;
        ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
        return text;
    }
    std::wstring Item(const wchar_t* section, int n) {
        wchar_t value[128] = {};
        // A missing key gives the empty default, so an absent item compares as L"".
        GetPrivateProfileStringW(section, (L"item" + std::to_wstring(n)).c_str(), L"", value, 128,
                                 (folder + L"\\Error.Log").c_str());
        return value;
    }
    std::wstring folder;
};

// The connection log goes through the wide path: it used to be opened by a
// narrow name, which a folder outside the code page does not have.
TEST_F(MachineLogFilesTest, InitialInfoLogIsAppendedWithItsExactLines) {
    const std::wstring path = folder + L"\\InitialInfo.Log";
    ASSERT_TRUE(AppendToLog(path, SessionHeaderText("Fri Jan  2 10:09:08 2026\n")));
    ASSERT_TRUE(AppendToLog(path, ConnectValuesText(2, 305000, 4096, 12, -7, 3)));
    ASSERT_TRUE(AppendToLog(path, SerialNumberText(4711)));
    ASSERT_TRUE(AppendToLog(path, AutoFocusOffsetText(-2000)));
    EXPECT_EQ(Read(L"\\InitialInfo.Log"),
              "==========================================================\n"
              "Fri Jan  2 10:09:08 2026\n"
              "LensType: 2\tFocalLength(abs): 305000\n"
              "Z Position(abs): 4096\n"
              "Manual Focus(mils) X: 12\tY: -7\n"
              "Machine Tweaks(mils): 3\n"
              "Serial Number: 4711\n"
              "AutoFocus Offset: -2000\n");
    // The parent folder does not exist, so the append must report failure.
    EXPECT_FALSE(AppendToLog(folder + L"\\missing\\InitialInfo.Log", "x"));
}

TEST_F(MachineLogFilesTest, ErrorLogKeepsTheLastFiveTimesOfEachError) {
    const std::wstring path = folder + L"\\Error.Log";
    const std::u16string error = u"Laser fault \u00e9";
    // Six writes meet five slots: "time 2" to "time 6" end up in item1 to item5, without their
    // trailing newline.
    for (int i = 1; i <= 6; ++i) WriteErrorLogAt(path, error, "time " + std::to_string(i) + "\n");
    // Copying unit by unit loses nothing, as wchar_t is 16 bits on Windows.
    const std::wstring section(error.begin(), error.end());
    EXPECT_EQ(Item(section.c_str(), 1), L"time 2");  // the sixth dropped the oldest
    EXPECT_EQ(Item(section.c_str(), 5), L"time 6");
    WriteErrorLogAt(path, u"Other", "once\n");
    EXPECT_EQ(Item(L"Other", 1), L"once");
    // Writing another error must not shift this section's items.
    EXPECT_EQ(Item(section.c_str(), 1), L"time 2");
}

// A section whose "item3" is missing used to lose "item4" and "item5".
TEST_F(MachineLogFilesTest, ErrorLogItemsAfterAGapAreKept) {
    const std::wstring path = folder + L"\\Error.Log";
    for (int n : {1, 2, 4, 5})
        WritePrivateProfileStringW(L"Stall", (L"item" + std::to_wstring(n)).c_str(),
                                   (L"old " + std::to_wstring(n)).c_str(), path.c_str());
    // The four old entries close up, so item4 moves to 3 and item5 to 4. That frees slot 5 for the
    // new one, and nothing is dropped.
    WriteErrorLogAt(path, u"Stall", "new\n");
    EXPECT_EQ(Item(L"Stall", 1), L"old 1");
    EXPECT_EQ(Item(L"Stall", 2), L"old 2");
    EXPECT_EQ(Item(L"Stall", 3), L"old 4");
    EXPECT_EQ(Item(L"Stall", 4), L"old 5");
    EXPECT_EQ(Item(L"Stall", 5), L"new");
}

}  // namespace
}  // namespace klv
