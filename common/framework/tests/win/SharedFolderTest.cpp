/*
 * Checks where the shared data folder lies and which access rules it gets. The path test probes
 * the capacity limit. The security tests take the descriptor that InitSharedFolderAttributes
 * builds, sum up its entries per account with AllowedFor, and then apply the rules to a real
 * folder below the temp path, where the call's result is what gets checked.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <string>

#include "common/framework/win/SharedFolder.h"

namespace klv {
namespace {

TEST(GetCommonAppDataPath, AppendsTheFamilyNameAndChecksTheCapacity) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(GetCommonAppDataPath(path, MAX_PATH, L"ZRV"));
    const std::wstring text = path;
    // The text after the last backslash is the folder's own name, so the argument ZRV has to come
    // out as KLVZRV.
    EXPECT_EQ(text.substr(text.rfind(L'\\') + 1), L"KLVZRV");

    // Exactly enough room, then one character short.
    const size_t needed = text.size() + 1;
    wchar_t exact[MAX_PATH];
    EXPECT_TRUE(GetCommonAppDataPath(exact, needed, L"ZRV"));
    EXPECT_EQ(std::wstring(exact), text);
    // The capacity includes the terminator: needed - 1 has room for the characters but not for the
    // closing null.
    EXPECT_FALSE(GetCommonAppDataPath(exact, needed - 1, L"ZRV"));
}

// What the shared folder's rule grants each well-known account.
ACCESS_MASK AllowedFor(PACL dacl, WELL_KNOWN_SID_TYPE account, bool& denied) {
    BYTE sidBuffer[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sidBuffer;
    CreateWellKnownSid(account, nullptr, sidBuffer, &sidSize);
    ACCESS_MASK allowed = 0;
    denied = false;
    // The masks of several allow entries for the account add up, while a single deny entry is
    // enough to set the flag. The mask of a deny entry is not looked at.
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        // Stands ahead of the account filter, so each entry read has to pass down to files and
        // subfolders, whoever it is for.
        EXPECT_EQ(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        // Allowed and denied entries share their layout up to the SID.
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        // SidStart is just the first DWORD of a SID that runs on past the end of the struct, so
        // its address serves as the SID pointer.
        if (!EqualSid(&ace->SidStart, sidBuffer)) continue;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) allowed |= ace->Mask;
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) denied = true;
    }
    return allowed;
}

TEST(SharedFolderSecurity, SignedInUsersMayUseFilesButNotTheirPermissions) {
    SECURITY_ATTRIBUTES attributes;
    ASSERT_TRUE(InitSharedFolderAttributes(attributes));
    EXPECT_EQ(attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_FALSE(attributes.bInheritHandle);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(attributes.lpSecurityDescriptor, &present, &dacl, &defaulted));
    // A null DACL would grant everyone full access, so it has to be ruled out before the entries
    // mean anything.
    ASSERT_TRUE(present && dacl != nullptr);

    bool denied = false;
    const ACCESS_MASK users = AllowedFor(dacl, WinAuthenticatedUserSid, denied);
    // DELETE is named apart because the generic read and write rights for files do not contain it.
    const ACCESS_MASK needed = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;
    EXPECT_EQ(users & needed, needed);
    // GENERIC_ALL is tested along with the two permission rights because it would bring both of
    // them in.
    EXPECT_EQ(users & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL), 0u);
    EXPECT_FALSE(denied);

    const struct {
        WELL_KNOWN_SID_TYPE account;
        bool fullControl;
        bool denied;
    } accounts[] = {
        {WinLocalSystemSid, true, false},
        {WinBuiltinAdministratorsSid, true, false},
        {WinBuiltinGuestsSid, false, true},
        {WinAnonymousSid, false, true},
    };
    for (const auto& a : accounts) {
        const ACCESS_MASK mask = AllowedFor(dacl, a.account, denied);
        // Full control can be stored as the generic bit or as the file rights it maps to, so
        // either mask counts.
        EXPECT_EQ(mask == GENERIC_ALL || mask == FILE_ALL_ACCESS, a.fullControl) << a.account;
        EXPECT_EQ(denied, a.denied) << a.account;
    }
    // The descriptor belongs to the caller and lies on the local heap.
    LocalFree(attributes.lpSecurityDescriptor);
}

TEST(SharedFolderSecurity, AppliesToAnExistingFolderOnly) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"klv_shared_acl_test";
    // Clears a folder left by an earlier run, so the next call really meets a missing path.
    RemoveDirectoryW(folder.c_str());
    EXPECT_FALSE(SetSharedFolderAcl(folder.c_str()));

    // Wine answers later queries of a file's DACL from the Unix permissions,
    // so the entries themselves are checked on the descriptor above.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_TRUE(SetSharedFolderAcl(folder.c_str()));
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace klv
