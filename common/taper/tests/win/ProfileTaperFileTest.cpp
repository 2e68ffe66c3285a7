// The taper file through the system's profile functions, in a folder of the
// test's own.
#include "common/taper/win/ProfileTaperFile.h"

#include <gtest/gtest.h>

#include <string>

#include "common/base/Utf16.h"

namespace klv {
namespace {

// Gives each test a path with no file behind it. The process id in the folder name keeps test
// processes that run at the same time apart.
class ProfileTaperFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"klv_taper_" + std::to_wstring(GetCurrentProcessId());
        // The result is ignored because the folder may be left from an earlier run; the delete
        // below then removes a leftover file.
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\KLVTAPER.INI";
        DeleteFileW(path_.c_str());
    }
    // The files go first, since RemoveDirectoryW removes only an empty folder.
    void TearDown() override {
        DeleteFileW(path_.c_str());
        DeleteFileW((path_ + L".new").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // Turns the profiles back into entry strings, so that a whole list can be compared in one
    // expectation.
    std::vector<std::u16string> Entries(const TaperFileForm& form) const {
        std::vector<std::u16string> entries;
        for (const TaperProfile& p : ReadTaperProfileFile(path_.c_str(), form))
            entries.push_back(TaperProfileEntry(p));
        return entries;
    }

    std::wstring folder_;
    std::wstring path_;
};

// Has to stand before kList, which uses it while being initialised.
const std::u16string kName31(31, u'x');
// Sixteen steps are spelled out because the comparison is on text. Off steps are given as 0,1000,
// which is how they read back, even where the file itself holds the next step's value.
const std::vector<std::u16string> kList = {
    u"Deep\t2,500\t0,1000\t3,700\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000"
    u"\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000",
    kName31 +
        u"\t4,10\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000"
        u"\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000",
    u"Łódź\t1,990\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000"
    u"\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000\t0,1000",
};

TEST_F(ProfileTaperFileTest, AMissingFileHasNoProfiles) {
    EXPECT_TRUE(ReadTaperProfileFile(path_.c_str(), LibraryTaperFileForm()).empty());
}

TEST_F(ProfileTaperFileTest, ASavedListReadsBackTheSameInBothPrograms) {
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), kList, LibraryTaperFileForm()));
    EXPECT_EQ(Entries(LibraryTaperFileForm()), kList);
    EXPECT_EQ(Entries(DriverTaperFileForm(u"General", u"HowMany", u"Name", u"Step")), kList);
    EXPECT_EQ(GetFileAttributesW((path_ + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

    // Saved again with one profile fewer: the old one's section is gone too.
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), {kList[2]}, LibraryTaperFileForm()));
    EXPECT_EQ(Entries(LibraryTaperFileForm()), std::vector<std::u16string>{kList[2]});
    wchar_t step[16];
    // The default "none" comes back only if the key is absent. It would still be found if saving
    // merged into the old file instead of replacing it.
    GetPrivateProfileStringW(L"Deep", L"Step00", L"none", step, 16, path_.c_str());
    EXPECT_STREQ(step, L"none");
}

TEST_F(ProfileTaperFileTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), kList, LibraryTaperFileForm()));
    // The two writes go to the new file, and their results are not looked at: the false returned
    // by the function is what stops the replacement.
    const bool saved = ReplaceTaperFile(path_.c_str(), [](TaperIniSink& file) {
        file.Write(u"General", u"HowMany", u"1");
        file.Write(u"General", u"Name00", u"Half");
        return false;  // the disk filled up here
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Entries(LibraryTaperFileForm()), kList);
    EXPECT_EQ(GetFileAttributesW((path_ + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProfileTaperFileTest, AFileThatCannotBeWrittenIsToldAndTheOldOneStays) {
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), kList, LibraryTaperFileForm()));
    // A folder where the new file should go: it cannot be created.
    ASSERT_TRUE(CreateDirectoryW((path_ + L".new").c_str(), nullptr));
    // CreateFileW cannot open a folder as a file, so saving stops before any entry is written.
    EXPECT_FALSE(SaveTaperProfileFile(path_.c_str(), {kList[0]}, LibraryTaperFileForm()));
    // Removed here because TearDown deletes .new as a file, which does not work on a folder, and
    // the test folder would then stay behind.
    RemoveDirectoryW((path_ + L".new").c_str());
    EXPECT_EQ(Entries(LibraryTaperFileForm()), kList);
    // The parent folder does not exist, and creating a file does not create it.
    const std::wstring nowhere = folder_ + L"\\missing\\KLVTAPER.INI";
    EXPECT_FALSE(SaveTaperProfileFile(nowhere.c_str(), kList, LibraryTaperFileForm()));
}

TEST_F(ProfileTaperFileTest, TheDriversJapaneseWordIsWrittenAndRead) {
    const TaperFileForm japanese = DriverTaperFileForm(u"General", u"How Many", u"Name", u"Step");
    ASSERT_TRUE(SaveTaperProfileFile(path_.c_str(), {kList[0]}, japanese));
    wchar_t count[16];
    // Read with the system function rather than the reader under test, so a wrong key word shared
    // by writer and reader would show.
    GetPrivateProfileStringW(L"General", L"How Many", L"", count, 16, path_.c_str());
    EXPECT_STREQ(count, L"1");
    EXPECT_EQ(Entries(japanese).size(), 1u);
}

}  // namespace
}  // namespace klv
