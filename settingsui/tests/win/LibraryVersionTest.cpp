// The library version the pages' header shows: that of the library installed
// beside the materials database, read from its version information.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/framework/tests/win/TestSupport.h"
#include "settingsui/win/LibraryVersion.h"

namespace klv::zrvgui {
namespace {

std::wstring DatabaseFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"ProgramFiles", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder) + L"\\KLVDB";
}

TEST(InstalledLibraryVersion, IsTheVersionOfTheLibraryBesideTheDatabase) {
    const std::wstring folder = DatabaseFolder();
    ASSERT_FALSE(folder.empty());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring installed = folder + L"\\ZRVGUI.DLL";
    ::DeleteFileW(installed.c_str());
    EXPECT_EQ(InstalledLibraryVersion(), L"");  // none installed: the header keeps an empty version

    // The test build of the library, built beside this program.
    ASSERT_TRUE(::CopyFileW((test::ProgramFolder() + L"\\ZRVGUI.DLL").c_str(), installed.c_str(), FALSE));
    EXPECT_EQ(InstalledLibraryVersion(), L"3.0.0");
    ::DeleteFileW(installed.c_str());
}

}  // namespace
}  // namespace klv::zrvgui
