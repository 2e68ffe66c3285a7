/*
 * Checks the file helpers against a real file in the temporary folder, and the two text
 * comparisons against a table of pairs.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "common/framework/win/FileHelpers.h"
#include "common/framework/win/TextCompare.h"

namespace klv {
namespace {

TEST(FileHelpers, ExistenceNumberedPathsAndTitles) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"klv_file_helpers";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = FormatNumberedPath(folder, L"~KLV%03u.DAT", 7);
    EXPECT_EQ(path, folder + L"\\~KLV007.DAT");

    // A file left by an earlier run would spoil the first check, so it is removed. If there is
    // none, the call fails without harm.
    DeleteFileW(path.c_str());
    EXPECT_FALSE(FileExists(path.c_str()));
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so it has to be closed before it can be deleted below.
    CloseHandle(file);
    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_TRUE(FileExists((folder + L"\\~KLV*.DAT").c_str()));

    std::wstring title = L"unchanged";
    EXPECT_TRUE(FileTitleOf(path.c_str(), title));
    // Only the part before the extension is compared, so the check holds whether or not the title
    // includes ".DAT".
    EXPECT_EQ(title.substr(0, 7), L"~KLV007");
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());

    // The formatted name is cut at 260 characters.
    const std::wstring longPattern = std::wstring(300, L'n') + L"%u";
    // The limit covers the name alone: the 260 letters come after "C:\", and the number at the end
    // is cut off.
    EXPECT_EQ(FormatNumberedPath(L"C:", longPattern.c_str(), 1), L"C:\\" + std::wstring(260, L'n'));
}

// A length of 5 covers the fifth character too, so "A1B2C" comes after "a1b2", which ends there.
// With -1 the whole strings are compared.
TEST(TextCompare, ProductIdsMatchOverFiveCharacters) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int length;
        int noCase;
        int exact;
    } cases[] = {
        {L"A1B2", L"a1b2", 5, 0, 1},
        {L"A1B2", L"A1B2", 5, 0, 0},
        {L"A1B2C", L"a1b2", 5, 1, 1},
        {L"abc", L"abd", -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareNoCase(c.a, c.b, c.length), c.noCase) << c.a << " " << c.b;
        // Only equal or different is checked here; the order CompareText reports is left open.
        EXPECT_EQ(CompareText(c.a, c.b, c.length) != 0, c.exact != 0) << c.a << " " << c.b;
    }
}

}  // namespace
}  // namespace klv
