/*
 * Writes values below one test key of the current user, reads them back and checks which reads are
 * refused. The fixture's TearDown runs after each test and deletes the whole tree, so a test does
 * not depend on values written by another.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "common/framework/win/Registry.h"

namespace klv {
namespace {

// Every test works below this key of the current user and removes it again.
const wchar_t kTestRoot[] = L"Software\\KLV\\FrameworkTest";

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteTree(L"Software\\KLV\\FrameworkTest"); }

    // RegDeleteKeyW refuses a key that still has subkeys, so the children are deleted first and
    // the key itself last. For a path that does not exist the loop is skipped and the result of
    // the final delete is ignored.
    static void DeleteTree(const std::wstring& path) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            wchar_t child[256];
            // The index stays 0 because deleting a child moves the next one into its place; a
            // rising index would skip every other key.
            while (RegEnumKeyW(key, 0, child, 256) == ERROR_SUCCESS) {
                const std::wstring childPath = path + L"\\" + child;
                DeleteTree(childPath);
            }
            RegCloseKey(key);
        }
        RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    }
};

TEST_F(RegistryTest, WriteCreatesTheWholePathAndReadsBack) {
    const std::wstring deep = std::wstring(kTestRoot) + L"\\Motion\\Model 12";
    const DWORD queueSize = 25;
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, deep.c_str(), L"QueueSize", &queueSize, 4, REG_DWORD));

    DWORD value = 0;
    DWORD type = REG_NONE;
    ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, deep.c_str(), L"QueueSize", &value, 4, &type));
    EXPECT_EQ(value, 25u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistryTest, ReadFailsOnMissingOrOversizedValues) {
    const wchar_t text[] = L"a sound file name";
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, kTestRoot, L"Sound", text, sizeof text, REG_SZ));

    wchar_t small[4];
    // Sizes are in bytes: the text with its terminator takes 18 characters or 36 bytes, while this
    // buffer has 8.
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kTestRoot, L"Sound", small, sizeof small, nullptr));
    wchar_t fits[64] = {};
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, kTestRoot, L"Sound", fits, sizeof fits, nullptr));
    EXPECT_STREQ(fits, text);

    DWORD value = 0;
    // First the value is missing from a key that exists, then the key itself is missing.
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, kTestRoot, L"Missing", &value, 4, nullptr));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, L"Software\\KLV\\FrameworkTest\\NoKey", L"QueueSize",
                                   &value, 4, nullptr));
}

}  // namespace
}  // namespace klv
