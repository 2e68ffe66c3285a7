/*
 * Runs the page-list and numbered-file code against real files in a folder under the Windows temp
 * path. One test saves a two-page list through ProfileFile and loads it back into a fresh page;
 * the other copies and deletes numbered bitmaps with a gap in their numbering. Both use the same
 * folder and clean up their own files, since the second ends by removing it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Control/jobs/pages/PageList.h"
#include "Control/jobs/pages/win/NumberedFilesOnDisk.h"
#include "Control/jobs/pages/win/ProfileFile.h"

namespace klv {
namespace {

// GetTempPathW ends its result with a backslash, so the name is appended directly. A folder that
// already exists is fine: CreateDirectoryW then fails and the result is ignored.
std::wstring TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"klv_pages_test";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// A failed assertion here leaves only this helper; the calling test goes on.
void Touch(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(ProfileFile, PageListRoundTripsThroughAUtf16InfoFile) {
    const std::wstring path = TempFolder() + L"\\~KLV001.DAT";
    // The info file starts with the UTF-16 byte-order mark, as the job record writes it.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Without this mark the profile functions would treat the file as ANSI text when they write to
    // it.
    const BYTE mark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file, mark, 2, &written, nullptr);
    CloseHandle(file);

    JobPage first(1);
    // Needs more than 32 bits, so a save or load that narrowed the offset would lose the leading
    // 1.
    first.SetOffset(0x100000010ull);
    first.SetZoomRect({-1, 2, -3, 4});
    first.SetNext(new JobPage(2));
    first.GetNext()->SetTimer(1234);
    ProfileFile info(path, L"PRINTJOB");
    SavePageList(&first, info);
    EXPECT_EQ(info.ReadText(u"PageOffset1", 32), u"0x100000010");

    JobPage loaded(1);
    int32_t pageCount = 0;
    EXPECT_EQ(LoadPageList(&loaded, info, pageCount), 0);
    EXPECT_EQ(pageCount, 3);
    EXPECT_EQ(loaded.GetOffset(), 0x100000010ull);
    EXPECT_EQ(loaded.GetZoomRect().left, -1);
    EXPECT_EQ(loaded.GetZoomRect().bottom, 4);
    ASSERT_NE(loaded.GetNext(), nullptr);
    EXPECT_EQ(loaded.GetNext()->GetTimer(), 1234);
    EXPECT_EQ(info.ReadInt(u"Missing", 5), 5);
    DeleteFileW(path.c_str());
}

TEST(NumberedFiles, CopyAndDeleteOnDisk) {
    const std::wstring folder = TempFolder();
    const std::wstring x = folder + L"\\x";
    const std::wstring job = folder + L"\\job.TMP";
    // Number 3 is left out on purpose: the helpers must stop there and never reach _4.
    for (const wchar_t* suffix : {L"_1.BMP", L"_2.BMP", L"_4.BMP"}) Touch(x + suffix);

    CopyNumberedFiles((x + L".BMP").c_str(), (job + L".BMP").c_str(), L".BMP");
    EXPECT_TRUE(Exists(job + L"_1.BMP"));
    EXPECT_TRUE(Exists(job + L"_2.BMP"));
    EXPECT_FALSE(Exists(job + L"_4.BMP"));

    DeleteNumberedFiles((x + L".BMP").c_str(), L".BMP");
    EXPECT_FALSE(Exists(x + L"_1.BMP"));
    EXPECT_FALSE(Exists(x + L"_2.BMP"));
    EXPECT_TRUE(Exists(x + L"_4.BMP"));

    DeleteNumberedFiles((job + L".BMP").c_str(), L".BMP");
    DeleteFileW((x + L"_4.BMP").c_str());
    // RemoveDirectoryW succeeds only on an empty folder, so this also checks that no file was left
    // behind.
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
}

}  // namespace
}  // namespace klv
