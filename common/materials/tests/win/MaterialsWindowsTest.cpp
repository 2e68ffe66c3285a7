// The Windows build of the materials layer: the client library loaded at
// run time, the login settings in the registry, and the failure path when
// no client library is installed (as under Wine here).
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "common/base/win/UniqueHandle.h"
#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"
#include "common/materials/win/FirebirdClientLoader.h"
#include "common/materials/win/LoginSettings.h"

namespace klv {
namespace {

// The system host with the error box recorded instead of shown.
class RecordingHost : public SystemDatabaseHost {
public:
    // Nothing is shown, so a run never waits for someone to close a box. Both vectors grow by one
    // per call, so the same index in each belongs to the same box.
    void showErrorBox(OwnerWindow owner, const std::u16string& text) override {
        owners.push_back(owner);
        texts.push_back(WideToUtf8(text));
    }
    std::vector<OwnerWindow> owners;
    std::vector<std::string> texts;
};

TEST(MaterialsOnWindows, WithoutTheClientLibraryAnOpenShowsTheDatabaseErrorBox) {
    ASSERT_EQ(GetModuleHandleW(kFirebirdClientLibrary), nullptr);
    RecordingHost host;
    MaterialDatabase db(host);
    EXPECT_EQ(db.ownerWindow(), GetDesktopWindow());
    EXPECT_FALSE(db.openDatabases(kAllDatabases));
    EXPECT_FALSE(db.isOpen());
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.owners[0], GetDesktopWindow());
    EXPECT_NE(host.texts[0].find("fbclient"), std::string::npos);
    // The suffix naming the failed operation is 16 characters long: three for the separator and 13
    // for openDatabases.
    EXPECT_EQ(host.texts[0].substr(host.texts[0].size() - 16), " - openDatabases");

    // Everything else fails quietly: the failure has been shown once.
    NameList list;
    std::u16string name;
    MaterialRecord record;
    initMaterial(record);
    EXPECT_FALSE(db.readCategories(0, list));
    EXPECT_FALSE(db.readMaterialName(9000, 0, name));
    EXPECT_FALSE(db.saveMaterial(900, -1, 'K', true, record, nullptr, true));
    EXPECT_EQ(db.nextFreeId(kNextCategoryId, 900), 0);
    EXPECT_EQ(db.Close(), 0);
    EXPECT_EQ(host.texts.size(), 1u);

    // The handle is a made-up value that RecordingHost only stores. The second open fails like the
    // first and is reported again, this time with the new owner.
    db.setOwnerWindow(reinterpret_cast<OwnerWindow>(0x1234));
    EXPECT_FALSE(db.openDatabases(1));
    ASSERT_EQ(host.owners.size(), 2u);
    EXPECT_EQ(host.owners[1], reinterpret_cast<OwnerWindow>(0x1234));
}

TEST(MaterialsOnWindows, ALibraryWithoutTheClientCallsGivesNoTable) {
    FirebirdClient table;
    UniqueModule module;
    // kernel32.dll loads but exports none of the client calls, so this case gets as far as the
    // lookup and fails there. The missing file further down already fails in LoadLibraryW.
    EXPECT_FALSE(LoadFirebirdClient(L"kernel32.dll", table, module));
    EXPECT_EQ(table.isc_attach_database, nullptr);
    EXPECT_EQ(table.fb_interpret, nullptr);
    EXPECT_FALSE(module);
    EXPECT_FALSE(LoadFirebirdClient(L"no-such-client.dll", table, module));
}

TEST(MaterialsOnWindows, DatabaseFolderIsUnderTheProgramFilesFolder) {
    wchar_t saved[MAX_PATH] = L"";
    // The call returns 0 for a variable that is not set, so had tells whether there is a value to
    // put back at the end.
    const bool had = GetEnvironmentVariableW(L"ProgramFiles", saved, MAX_PATH) > 0;
    SetEnvironmentVariableW(L"ProgramFiles", L"D:\\Programs");
    {
        RecordingHost host;
        MaterialDatabase db(host);
        EXPECT_EQ(db.databaseFolder(), "D:\\Programs\\KLVDB\\");
    }
    SetEnvironmentVariableW(L"ProgramFiles", nullptr);
    {
        RecordingHost host;
        MaterialDatabase db(host);
        EXPECT_EQ(db.databaseFolder(), "\\KLVDB\\");  // on the current drive
    }
    if (had) SetEnvironmentVariableW(L"ProgramFiles", saved);
}

// Keeps the test values in a key of their own under HKEY_CURRENT_USER, which ReadDatabaseLogin
// allows by taking the root and key name as arguments. The machine-wide settings that
// SystemDatabaseHost reads are not touched.
class LoginSettingsTest : public ::testing::Test {
protected:
    static constexpr wchar_t kKey[] = L"Software\\KLV\\MaterialsLoginTest";
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
    UniqueRegistryKey key() {
        UniqueRegistryKey k;
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(), nullptr);
        return k;
    }
    void setUser(const wchar_t* user) {
        // The byte count includes the terminating NUL, so ENGRAVER is stored as 9 characters, 18
        // bytes. ReadUser strips the NUL again.
        RegSetValueExW(key().Get(), kDatabaseUserValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(user),
                       DWORD((wcslen(user) + 1) * sizeof(wchar_t)));
    }
    void setPasswordBlob(const std::string& blob, DWORD type = REG_BINARY) {
        RegSetValueExW(key().Get(), kDatabasePasswordValue, 0, type,
                       reinterpret_cast<const BYTE*>(blob.data()), DWORD(blob.size()));
    }
    // Makes a blob that ReadPassword can open: no extra entropy is given, because the reader
    // passes none and unprotecting would then fail. CryptProtectData allocates the output, so it
    // is copied and released with LocalFree.
    static std::string Protect(const std::string& password) {
        DATA_BLOB in = {DWORD(password.size()), reinterpret_cast<BYTE*>(const_cast<char*>(password.data()))};
        DATA_BLOB out = {};
        EXPECT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                     CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &out));
        std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return blob;
    }
};

TEST_F(LoginSettingsTest, MissingSettingsGiveTheDefaultUserAndNoPassword) {
    DatabaseLogin login;
    // The key does not exist here, so the read returns true before it looks for any value and
    // leaves login as constructed.
    ASSERT_TRUE(ReadDatabaseLogin(HKEY_CURRENT_USER, kKey, login));
    EXPECT_EQ(login.user, kDefaultDatabaseUser);
    EXPECT_EQ(login.password, "");
}

TEST_F(LoginSettingsTest, UserAndProtectedPasswordAreRead) {
    setUser(L"ENGRAVER");
    const std::string blob = Protect("Pr0be-Secret-7731");
    EXPECT_EQ(blob.find("Pr0be-Secret-7731"), std::string::npos);  // not in the clear
    setPasswordBlob(blob);
    DatabaseLogin login;
    ASSERT_TRUE(ReadDatabaseLogin(HKEY_CURRENT_USER, kKey, login));
    EXPECT_EQ(login.user, "ENGRAVER");
    EXPECT_EQ(login.password, "Pr0be-Secret-7731");
}

TEST_F(LoginSettingsTest, APasswordInTheClearOrDamagedIsRefused) {
    setPasswordBlob("plain-text-password", REG_SZ);
    DatabaseLogin login;
    // The REG_SZ type stops ReadValue before any decryption. The second blob has the right type
    // and fails later, in CryptUnprotectData. The user value is missing both times, which counts
    // as success, so the refusal comes from the password alone.
    EXPECT_FALSE(ReadDatabaseLogin(HKEY_CURRENT_USER, kKey, login));
    setPasswordBlob("not a protected blob");
    EXPECT_FALSE(ReadDatabaseLogin(HKEY_CURRENT_USER, kKey, login));
    EXPECT_EQ(login.password, "");
}

}  // namespace
}  // namespace klv
