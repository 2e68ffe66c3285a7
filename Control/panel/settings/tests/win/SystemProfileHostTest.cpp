/*
 * Runs the settings code on the real Windows ini functions. TempFolderHost overrides just the
 * folder lookup, so sections still open through SystemProfileHost while the file lands in a
 * temporary folder that goes away with the host. Values are written through the settings functions
 * and checked twice: as raw text read straight from the file, and as integers read back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Control/panel/settings/NamedSetting.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/settings/win/SystemProfileHost.h"

namespace klv {
namespace {

// The system's ini functions on a file in a folder of the test's own.
class TempFolderHost : public SystemProfileHost {
public:
    // The process id keeps test processes running at the same time out of each other's folder.
    // GetTempPathW ends its result with a backslash, so the name can be appended directly.
    TempFolderHost() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"KLVSETTINGS" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    ~TempFolderHost() {
        // The file goes first, since RemoveDirectoryW removes empty folders only.
        DeleteFileW(File().c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // The product line is ignored, so the path Init builds equals File().
    bool CommonAppDataPath(std::u16string_view, std::u16string& folder) override {
        folder.assign(folder_.begin(), folder_.end());
        return true;
    }
    std::wstring File() const { return folder_ + L"\\NRQINFO.INI"; }
    // Asks the system directly, bypassing SettingsFile, so the stored text itself is seen.
    std::wstring Text(const wchar_t* key) const {
        wchar_t text[64] = {};
        GetPrivateProfileStringW(L"SETTINGS", key, L"<none>", text, 64, File().c_str());
        return text;
    }

private:
    std::wstring folder_;
};

TEST(SystemProfileHost, TheControlPanelsFileLiesInTheCommonAppDataFolder) {
    SettingsFile file;
    file.Init(GetSystemProfileHost(), kControlPanelProductLine);
    const std::u16string path = file.Path();
    const std::u16string tail = u"\\KLVZRV\\NRQINFO.INI";
    // Stops the test before the unsigned subtraction below could wrap around on a short or empty
    // path.
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
}

TEST(SystemProfileHost, AMissingFileGivesTheDefaults) {
    TempFolderHost host;
    InitSettingsFile(host, kControlPanelProductLine);
    int32_t lang = 0, power = 30, option = 0;
    EXPECT_EQ(ReadLanguageSetting(lang), 0);
    EXPECT_EQ(ReadPowerTopSetting(power), 30);
    EXPECT_EQ(NamedSetting(kDisableGoHomeKey, 0).value, 0);
    EXPECT_EQ(ReadSetting(kAutoZKey, option), 0);
    EXPECT_FALSE(IsRetailMode(kRetailNoSystemPage));
    // The file still does not exist, so the reads above did not create it.
    EXPECT_EQ(GetFileAttributesW(host.File().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SystemProfileHost, NegativeValuesRoundTripThroughTheSystemsIniReader) {
    TempFolderHost host;
    InitSettingsFile(host, kControlPanelProductLine);
    const struct {
        int32_t value;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {75, L"75"},
        {-1, L"4294967295"},
        {-30, L"4294967266"},
        {INT32_MAX, L"2147483647"},
        {INT32_MIN, L"2147483648"},
    };
    // The cases share one key, so each write must also replace the text before it.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kExhaustAirflowKey, c.value));
        EXPECT_EQ(host.Text(L"ExhaustAirflow"), c.text);
        int32_t read = 12345;
        EXPECT_EQ(ReadSetting(kExhaustAirflowKey, read), c.value) << c.value;
    }
    ASSERT_TRUE(SetMetric(kUnitsMillimetres));
    EXPECT_EQ(host.Text(L"Metric"), L"1");
    ASSERT_TRUE(WriteSetting(kRetailModeKey, 3));
    EXPECT_TRUE(IsRetailMode(kRetailPlainStoredJobs));
    EXPECT_FALSE(IsRetailMode(kRetailMaterialsPage));
}

}  // namespace
}  // namespace klv
