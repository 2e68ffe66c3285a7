/*
 * Runs the settings functions against in-memory hosts and checks the model table code by code. The
 * fixture points the process-wide settings file at its own host before each test, so what the free
 * functions write can be looked up in that host as stored text. The tests without the fixture use
 * SettingsFile objects of their own, or no settings at all. The units flag is process-wide too and
 * is not reset by the fixture, so the test that needs it sets it first.
 */
#include <gtest/gtest.h>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/NamedSetting.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"

namespace klv {
namespace {

// The fake host swaps the last three characters of its folder for the product-line word, here ZRV
// for ZRV, and Init appends the file name.
const std::u16string kPath = u"C:\\ProgramData\\KLVZRV\\NRQINFO.INI";

// The settings file of the process, set up afresh for each test.
class SettingsFileTest : public ::testing::Test {
protected:
    // The process's settings file outlives a single test, so it must be pointed at this test's
    // host before the body reads or writes.
    void SetUp() override { InitSettingsFile(host, kControlPanelProductLine); }
    std::u16string Stored(const char16_t* key) { return host.Text(kPath, kSettingsSection, key); }

    FakeProfileHost host;
};

TEST_F(SettingsFileTest, TheFileLiesInTheProductLinesFolder) {
    EXPECT_EQ(GetSettingsFilePath(), kPath);
    FakeProfileHost library;
    // A second Init replaces the path: the fake drops "ZRV" from its folder and appends "NRQ".
    InitSettingsFile(library, u"NRQ");
    EXPECT_EQ(GetSettingsFilePath(), u"C:\\ProgramData\\KLVNRQ\\NRQINFO.INI");
}

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaults) {
    int32_t lang = 0, retail = 0, option = 0, power = 45;
    EXPECT_EQ(ReadLanguageSetting(lang), 0);
    EXPECT_EQ(ReadSetting(kRetailModeKey, retail), 0);
    EXPECT_EQ(ReadSetting(kDualHeadKey, option), 0);
    EXPECT_EQ(ReadPowerTopSetting(power), 45);  // the caller's current value is the default
    EXPECT_FALSE(IsRetailMode(kRetailNoSystemPage | kRetailPlainStoredJobs | kRetailMaterialsPage));
    EXPECT_EQ(NamedSetting(kAutoZKey, 0).value, 0);
    // The fake counts each WriteText call, so zero shows that reading a missing key does not store
    // its default.
    EXPECT_EQ(host.writes, 0);
}

TEST_F(SettingsFileTest, ValuesRoundTripAsTheirUnsignedText) {
    // Negative values appear as 2^32 plus the value: -30 becomes 4294967296 - 30 = 4294967266. The
    // two limits check both ends of the signed range.
    const struct {
        int32_t value;
        const char16_t* text;
    } cases[] = {
        {0, u"0"},
        {1, u"1"},
        {60, u"60"},
        {-1, u"4294967295"},
        {-30, u"4294967266"},
        {INT32_MAX, u"2147483647"},
        {INT32_MIN, u"2147483648"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kPowerBottomKey, c.value));
        EXPECT_EQ(Stored(kPowerBottomKey), c.text);
        // No case uses 12345, so a read that fell back to the default would be noticed.
        int32_t read = 12345;
        EXPECT_EQ(ReadPowerBottomSetting(read), c.value);
        EXPECT_EQ(read, c.value);
    }
}

TEST_F(SettingsFileTest, RetailModeTestsTheMasksBits) {
    // 3 is the bits 1 and 2 without 4, and -1 has all bits set, so it matches whatever nonzero
    // mask is given.
    const struct {
        int32_t retailMode;
        int32_t mask;
        bool retail;
    } cases[] = {
        {3, kRetailPlainStoredJobs, true},
        {3, kRetailMaterialsPage, false},
        {3, kRetailNoSystemPage, true},
        {4, kRetailMaterialsPage, true},
        {0, 7, false},
        {-1, kRetailMaterialsPage, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kRetailModeKey, c.retailMode));
        EXPECT_EQ(IsRetailMode(c.mask), c.retail) << c.retailMode << " " << c.mask;
    }
}

TEST_F(SettingsFileTest, NamedSettingsReadAtConstructionAndWriteAtOnce) {
    // The key has to be stored before the object is made, because the constructor does the
    // reading.
    ASSERT_TRUE(WriteSetting(kTravelExhaustKey, 7));
    NamedSetting travelExhaust(kTravelExhaustKey, 0);
    NamedSetting alwaysHome(kAlwaysHomeXyKey, 1);
    EXPECT_EQ(travelExhaust.value, 7);
    EXPECT_EQ(alwaysHome.value, 1);  // missing: the default
    EXPECT_TRUE(alwaysHome.Set(-2));
    EXPECT_EQ(Stored(kAlwaysHomeXyKey), u"4294967294");
    // A new object with a different default shows that -2 came from the file and not from the
    // first object's memory.
    EXPECT_EQ(NamedSetting(kAlwaysHomeXyKey, 0).value, -2);
}

TEST_F(SettingsFileTest, SetMetricChangesTheFlagAndWritesTheKey) {
    // Puts the flag in a known state, so that the change to millimetres below is a real one
    // whatever ran before.
    ASSERT_TRUE(SetMetric(kUnitsInches));
    EXPECT_TRUE(SetMetric(kUnitsMillimetres));
    EXPECT_TRUE(IsMetric());
    EXPECT_EQ(Stored(kMetricKey), u"1");

    // Start-up: a missing "Metric" keeps the flag; a stored one replaces it.
    FakeProfileHost fresh;
    // The new host holds no keys, so the load falls back on the flag itself, still millimetres
    // from above.
    InitSettingsFile(fresh, kControlPanelProductLine);
    LoadMetricSetting();
    EXPECT_EQ(GetUnitsFlag(), kUnitsMillimetres);
    // This writes the key and leaves the flag alone; the flag follows at the next load.
    ASSERT_TRUE(WriteMetricSetting(kUnitsInches));
    LoadMetricSetting();
    EXPECT_FALSE(IsMetric());
}

TEST(SettingsFileWithoutFolder, ReadsGiveDefaultsAndWritesFail) {
    FakeProfileHost host;
    host.folderReadable = false;
    SettingsFile file;
    file.Init(host, kControlPanelProductLine);
    EXPECT_EQ(file.Path(), u"");
    int32_t value = 9;
    EXPECT_EQ(file.Read(kAirAssistKey, value), 9);
    EXPECT_FALSE(file.Write(kAirAssistKey, 1));
    EXPECT_EQ(host.writes, 0);

    // A path built before stays as it was.
    FakeProfileHost readable;
    file.Init(readable, kControlPanelProductLine);
    // The unreadable folder makes Init return before it touches its state, so the path from the
    // readable host remains.
    file.Init(host, kControlPanelProductLine);
    EXPECT_EQ(file.Path(), kPath);

    // Nor is a path used that the system's ini functions would refuse.
    FakeProfileHost deep;
    // The fake replaces the trailing "ZRV" with the product line, so the folder has 3 + 260 + 3 =
    // 266 characters, already past the capacity before the file name is added.
    deep.folder = u"C:\\" + std::u16string(kSettingsPathCapacity, u'x') + u"ZRV";
    SettingsFile tooLong;
    tooLong.Init(deep, kControlPanelProductLine);
    EXPECT_EQ(tooLong.Path(), u"");
}

TEST(ModelFamilies, FamiliesNamesAndLaserPositionsByCode) {
    // The rows after 99 are codes missing from the table, among them gaps between known codes (27,
    // 37, 42, 61) and a negated known code. They must give family 0, an empty name and no dual
    // laser.
    const struct {
        int32_t code;
        int32_t family;
        const char16_t* name;
        bool dualLaser;
    } cases[] = {
        {12, 1, u"Model 12", false}, {13, 0, u"Model 12", false}, {21, 1, u"Model 21", false},
        {22, 0, u"Model 21", false}, {23, 1, u"Model 23", true},  {24, 0, u"Model 23", true},
        {25, 1, u"Model 25", true},  {26, 0, u"Model 25", true},  {38, 3, u"Model 38", true},
        {39, 0, u"Model 38", true},  {40, 3, u"Model 40", true},  {41, 0, u"Model 40", true},
        {50, 2, u"Model 50", false}, {51, 2, u"Model 51", false}, {60, 5, u"Model 60", false},
        {62, 5, u"Model 62", false}, {64, 5, u"Model 64", false}, {65, 6, u"Model 65", false},
        {95, 6, u"", false},         {96, 5, u"", false},         {97, 3, u"", false},
        {98, 2, u"", false},         {99, 1, u"", false},         {0, 0, u"", false},
        {27, 0, u"", false},         {37, 0, u"", false},         {42, 0, u"", false},
        {61, 0, u"", false},         {100, 0, u"", false},        {-12, 0, u"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelFamily(c.code), c.family) << c.code;
        EXPECT_EQ(ModelName(c.code), c.name) << c.code;
        EXPECT_EQ(IsDualLaserModel(c.code), c.dualLaser) << c.code;
    }
}

}  // namespace
}  // namespace klv
