/*
 * Checks that printer settings survive being written to a setup file and read back, and that files
 * pass between the settings library and the printer driver. A file has a section named after the
 * model, and its values go into a block whose DriverMode decides which fields are accepted. A host
 * object supplies the language words and answers when the file belongs to another model. The
 * fixture must initialise the localisation before a test reads or writes a language. Files are
 * held in memory, and the tests create a new one for each case, so no values leak from one case
 * into the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Control/localisation/Localisation.h"
#include "common/base/Utf16.h"
#include "common/framework/tests/FakeStrings.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"
#include "common/settings/tests/MemorySetupFile.h"
#include "settingsui/core/FileLanguages.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/PrinterSettingsFile.h"

namespace klv::zrvgui {
namespace {

using test::MemorySetupFile;

constexpr int32_t kModel = 12;  // BRX3.60 in the driver's model table
// Speeds in a file are in 1/100 inch per second, while a block holds them per mille of this
// maximum. A block speed of 150 is therefore 150 * 10000 / 1000 = 1500 in the file.
constexpr uint32_t kMaxSpeed = 10000;
// Upper limit in mils for the Z displacements, the material thickness and the custom height read
// from a file.
constexpr uint32_t kMaxZ = 8000;

// Stands in for the language database. The place of a name in columns is its language index, so
// the order matters: the tests expect 3 for GERMAN and 2 for FRENCH.
class FakeLanguageEnvironment : public LanguageEnvironment {
public:
    std::vector<std::u16string> columns = {u"ENGLISH", u"SPANISH", u"FRENCH", u"GERMAN", u"SVENSKA"};
    bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) override {
        names = columns;
        return true;
    }
    // Compares exactly, so the caller has to pass the name in capitals; -1 reports a language the
    // database does not have.
    int32_t DatabaseLanguageIndex(std::u16string_view upper) override {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == upper) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t ReadLanguageSetting() override { return 0; }
    void WriteLanguageSetting(int32_t) override {}
};

// Passes language questions on to the real FileLanguages and replaces the user's answer about a
// foreign file with a preset one. It keeps a reference, so the languages must outlive it; the
// tests use the fixture's member for that.
class FakeHost : public SettingsFileHost {
public:
    explicit FakeHost(const FileLanguages& languages) : languages_(languages) {}
    bool answer = true;
    std::vector<std::u16string> asked;  // file section, this model's section

    std::u16string LanguageWord(uint32_t index) override { return languages_.WordOf(index); }
    int32_t LanguageIndexOfWord(std::u16string_view word) override { return languages_.IndexOfWord(word); }
    // Adds two entries per question, which lets a test check the order of the names and, with an
    // empty list, that nobody was asked.
    bool ConfirmOtherModel(std::u16string_view fileSection, std::u16string_view section) override {
        asked.emplace_back(fileSection);
        asked.emplace_back(section);
        return answer;
    }

private:
    const FileLanguages& languages_;
};

const FakeStrings kNoStrings = {};

class PrinterSettingsFileTest : public ::testing::Test {
protected:
    // Runs before each test, because a file's language word can be turned into an index only once
    // the language list is known.
    void SetUp() override { localisation.InitLanguages(&kNoStrings, &environment); }

    // The block is zeroed before fields are set, so bytes a test does not mention have a known
    // value and whole blocks can be compared.
    static PrinterSettings Base(uint32_t driverMode) {
        PrinterSettings b;
        std::memset(&b, 0, sizeof b);
        b.Size = kPrinterSettingsSize;
        b.MachineID = kModel;
        b.MaxSpeed = kMaxSpeed;
        b.MaxZMils = kMaxZ;
        b.DriverMode = driverMode;
        b.RasterDir = 'B';
        b.PrintDir = 'D';
        b.ImageDensity = 49;
        return b;
    }
    // Every field the file carries, away from Base.
    static PrinterSettings Changed(uint32_t driverMode) {
        // Values differ from Base and lie inside the ranges the reader accepts. A field lost on
        // the way would therefore keep its Base value and be noticed, and none is dropped for
        // being out of range.
        PrinterSettings b = Base(driverMode);
        b.VectorOptimizer = 3;
        b.RasterOptimizer = 1;
        b.DitherType = 2;
        b.MechTweak = -7;
        b.PrintMode = 3;
        b.PrintDir = 'U';
        b.FixtureType = 2;
        b.Shoulder.ShoulderResourceID = 2105;
        b.ImageDensity = 53;
        b.RastMarkingAdj = -150;
        b.VectMarkingAdj = 200;
        b.VectCuttingAdj = 500;
        b.RotorCircumference = 3192;
        b.RotaryFactor = 10100;
        b.VectorXScale = 10010;
        b.VectorYScale = 9990;
        b.Definition = 4;
        b.Contrast = -3;
        b.Density = 6;
        b.MaterialCode = 9001;
        b.Shoulder.ShoulderMils = 40;
        b.CustomHeightMils = 250;
        b.MaterialThickness = 125;
        // Every entry of these two arrays gets its own value, so a shifted or swapped element
        // shows up in the comparison.
        for (int i = 0; i < kPrinterSettingsPowerCalibration; ++i) b.ThreeDPwrCalib[i] = 60 * i + 7;
        for (int i = 0; i < kShoulderProfileLength; ++i) b.Shoulder.ShoulderProfile[i] = 1000 - 3 * i;
        CopyToField(b.Shoulder.ShoulderName, u"Custom Shoulder 2");
        b.InvertColor = b.MetricPage = b.Mirror = b.DualHeadInstalled = b.Enhanced = 1;
        for (int i = 0; i < kPrinterSettingsPens; ++i) {
            PrinterSettingsPen& p = b.Pens[i];
            p.Power = 100 * i + 5;
            // Multiples of 10 convert without a remainder: pen 1 has 130, which is 1300 in the
            // file and 130 again when read.
            p.Speed = 120 * i + 10;  // per mille: 100 cips steps of 12 in 1/100 inch per second... exact
            p.Rate = 500 + i;
            p.ZDisp = 10 * i;
            // Kind 1 in the upper 16 bits with a flow of 750 in the lower 16; both halves are
            // within the limits the reader checks.
            p.AirAssist = (1 << 16) + 750;
            p.Laser = i % 3;
            p.Mode = i % 4;
        }
        b.Language = 3;  // GERMAN
        b.LLTweak = -2;
        b.RasterDir = 'W';
        b.Compress = 1;
        return b;
    }

    FakeLanguageEnvironment environment;
    Localisation localisation;
    // Built from localisation and therefore declared after it, since members are constructed in
    // the order of declaration and destroyed in reverse.
    FileLanguages languages{localisation};
};

// Which fields a file carries into a block of either caller.
TEST_F(PrinterSettingsFileTest, AFileWrittenAndReadCarriesTheFieldsOfItsCaller) {
    for (const uint32_t mode : {kSettingsCallerDriver, kSettingsCallerControlPanel}) {
        SCOPED_TRACE(mode);
        FakeHost host(languages);
        MemorySetupFile file;
        // The writer is the driver in both passes, so the file is the same and any difference in
        // the result comes from the caller that reads it.
        const PrinterSettings written = Changed(kSettingsCallerDriver);
        ASSERT_TRUE(WritePrinterSettingsFile(file, written, host));
        // One section, named after the model of the block; the reader uses this name to recognise
        // its own file.
        ASSERT_EQ(file.order, std::vector<std::u16string>{u"BRX3.60"});

        // Keeps the state before reading, which is what the control panel must still have in the
        // fields it may not take from a file.
        const PrinterSettings before = Base(mode);
        PrinterSettings read = before;
        ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
        EXPECT_TRUE(host.asked.empty());

        // Always: the material's values, the pens and the language.
        EXPECT_EQ(read.Definition, written.Definition);
        EXPECT_EQ(read.Contrast, written.Contrast);
        EXPECT_EQ(read.Density, written.Density);
        EXPECT_EQ(read.MaterialCode, written.MaterialCode);
        EXPECT_EQ(read.MaterialThickness, written.MaterialThickness);
        EXPECT_EQ(read.RastMarkingAdj, written.RastMarkingAdj);
        EXPECT_EQ(read.VectMarkingAdj, written.VectMarkingAdj);
        EXPECT_EQ(read.VectCuttingAdj, written.VectCuttingAdj);
        // MechTweak reaches both callers, unlike LLTweak further down, which belongs to the
        // driver's share.
        EXPECT_EQ(read.MechTweak, written.MechTweak);
        EXPECT_EQ(read.Enhanced, 1u);
        EXPECT_EQ(read.MetricPage, 1u);
        EXPECT_EQ(read.Language, 3u);
        for (int i = 0; i < kPrinterSettingsPens; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read.Pens[i].Power, written.Pens[i].Power);
            EXPECT_EQ(read.Pens[i].Speed, written.Pens[i].Speed);
            EXPECT_EQ(read.Pens[i].Rate, written.Pens[i].Rate);
            EXPECT_EQ(read.Pens[i].ZDisp, written.Pens[i].ZDisp);
            EXPECT_EQ(read.Pens[i].AirAssist, written.Pens[i].AirAssist);
            EXPECT_EQ(read.Pens[i].Laser, written.Pens[i].Laser);
        }
        const bool driver = mode == kSettingsCallerDriver;
        // For the driver the remaining fields must equal the file, for the control panel the block
        // as it was. Choosing the reference once lets the same checks serve both.
        const PrinterSettings& expected = driver ? written : before;
        EXPECT_EQ(read.VectorOptimizer, expected.VectorOptimizer);
        EXPECT_EQ(read.RasterOptimizer, expected.RasterOptimizer);
        EXPECT_EQ(read.DitherType, expected.DitherType);
        EXPECT_EQ(read.PrintMode, expected.PrintMode);
        EXPECT_EQ(read.PrintDir, expected.PrintDir);
        EXPECT_EQ(read.FixtureType, expected.FixtureType);
        EXPECT_EQ(read.ImageDensity, expected.ImageDensity);
        EXPECT_EQ(read.RotorCircumference, expected.RotorCircumference);
        EXPECT_EQ(read.RotaryFactor, expected.RotaryFactor);
        EXPECT_EQ(read.VectorXScale, expected.VectorXScale);
        EXPECT_EQ(read.VectorYScale, expected.VectorYScale);
        EXPECT_EQ(read.CustomHeightMils, expected.CustomHeightMils);
        // Covers name, height, profile and resource ID in one comparison; a shoulder taken over in
        // part would fail for either caller.
        EXPECT_EQ(0, std::memcmp(&read.Shoulder, &expected.Shoulder, sizeof read.Shoulder));
        EXPECT_EQ(0, std::memcmp(read.ThreeDPwrCalib, expected.ThreeDPwrCalib, sizeof read.ThreeDPwrCalib));
        EXPECT_EQ(read.InvertColor, expected.InvertColor);
        EXPECT_EQ(read.Mirror, expected.Mirror);
        EXPECT_EQ(read.DualHeadInstalled, expected.DualHeadInstalled);
        EXPECT_EQ(read.LLTweak, expected.LLTweak);
        EXPECT_EQ(read.RasterDir, expected.RasterDir);
        EXPECT_EQ(read.Compress, expected.Compress);
        // The mode is the one pen value withheld from the control panel, although power, speed,
        // rate and the others above are accepted.
        for (int i = 0; i < kPrinterSettingsPens; ++i) EXPECT_EQ(read.Pens[i].Mode, expected.Pens[i].Mode);
    }
}

// Blanks separate the numbers in list values such as the power calibration, so the name has to be
// taken as one text and not cut at its first blank.
TEST_F(PrinterSettingsFileTest, AShoulderNameWithBlanksComesBackWhole) {
    FakeHost host(languages);
    for (const char16_t* name : {u"SUPER WIDE", u"Custom Shoulder 2", u"Narrow"}) {
        MemorySetupFile file;
        PrinterSettings b = Base(kSettingsCallerDriver);
        CopyToField(b.Shoulder.ShoulderName, name);
        ASSERT_TRUE(WritePrinterSettingsFile(file, b, host));
        PrinterSettings read = Base(kSettingsCallerDriver);
        ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
        EXPECT_EQ(std::u16string(FieldView(read.Shoulder.ShoulderName)), name);
    }
}

TEST_F(PrinterSettingsFileTest, AnotherModelsFileIsImportedOnlyWhenTheUserSaysYes) {
    for (const bool yes : {true, false}) {
        FakeHost host(languages);
        host.answer = yes;
        MemorySetupFile file;
        PrinterSettings other = Changed(kSettingsCallerDriver);
        // This model number writes its section as ZRV9.150D, so the reader with model 12 finds a
        // section that is not its own and has to ask.
        other.MachineID = 38;
        ASSERT_TRUE(WritePrinterSettingsFile(file, other, host));

        PrinterSettings read = Base(kSettingsCallerDriver);
        // A refusal makes the read return false, and the values checked below must then still be
        // the zeros from Base.
        EXPECT_EQ(ReadPrinterSettingsFile(file, read, host), yes);
        EXPECT_EQ(host.asked, (std::vector<std::u16string>{u"ZRV9.150D", u"BRX3.60"}));
        // "Yes" imports the other model's settings, the ones the file holds.
        EXPECT_EQ(read.MaterialCode, yes ? 9001u : 0u);
        EXPECT_EQ(read.MaterialThickness, yes ? 125u : 0u);
        // Pen 1 was written with 100 * 1 + 5 = 105, which confirms that the pen lists are imported
        // along with the single values.
        EXPECT_EQ(read.Pens[1].Power, yes ? 105u : 0u);
    }
}

// Without a row in the model table the section name is built from the number. Reading must build
// the same name as writing, otherwise a model would take its own file for a foreign one.
TEST_F(PrinterSettingsFileTest, AModelWithoutARowReadsItsOwnFileWithoutAQuestion) {
    FakeHost host(languages);
    MemorySetupFile file;
    PrinterSettings b = Changed(kSettingsCallerDriver);
    b.MachineID = 64;
    ASSERT_TRUE(WritePrinterSettingsFile(file, b, host));
    EXPECT_EQ(file.order, std::vector<std::u16string>{u"Model 64"});
    PrinterSettings read = Base(kSettingsCallerDriver);
    read.MachineID = 64;
    ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(read.MaterialCode, 9001u);
}

// Values that do not fit the pages' ranges leave their fields as they were.
TEST_F(PrinterSettingsFileTest, OutOfRangeValuesAreRefused) {
    // The values lie just past a limit or well beyond it, on either side. For PenAirAssist, 196608
    // is 3 << 16, a kind of 3 with no flow, and 1001 is kind 0 with a flow just above 1000, so
    // both halves of the field are tested.
    const struct {
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        {u"PenPowers", u"1001"},
        {u"PenPowers", u"-1"},
        {u"PenRates", u"0"},
        {u"PenRates", u"1001"},
        {u"PenZDisp", u"8001"},
        {u"PenZDisp", u"-5"},
        {u"PenSpeedsCips", u"0"},
        {u"PenSpeedsCips", u"-100"},
        {u"PenLaser", u"3"},
        {u"PenAirAssist", u"196608"},
        {u"PenAirAssist", u"1001"},
        {u"PenMode", u"4"},
        {u"RastMarkingAdj", u"501"},
        {u"VectMarkingAdj", u"-501"},
        {u"VectCuttingAdj", u"9999"},
        {u"MaterialThickness", u"-1"},
        {u"MaterialThickness", u"8001"},
        {u"CustomHeightMils", u"9000"},
        {u"ShoulderMils", u"256"},
        {u"ImageDensity", u"57"},
        {u"3DPwrCalib", u"1001"},
        {u"ShoulderProfile00", u"-1"},
        {u"PrintMode", u"6"},
        {u"FixtureType", u"3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
        FakeHost host(languages);
        MemorySetupFile file;
        // The file holds this single entry, so a change in the block can come from no other value.
        file.WriteValue(u"BRX3.60", c.key, c.value);
        // Starts from filled fields rather than zeros; a reader that cleared a field on a bad
        // value would otherwise go unnoticed.
        const PrinterSettings before = Changed(kSettingsCallerDriver);
        PrinterSettings read = before;
        // A bad value costs its own field and not the whole file, so reading still reports
        // success.
        ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
        read.Language = before.Language;  // a file without a language resets it
        // Compares the entire block, which also catches a refused value that ends up in a
        // neighbouring field.
        EXPECT_EQ(0, std::memcmp(&read, &before, sizeof read));
    }
}

TEST_F(PrinterSettingsFileTest, DriverFilesGiveTheResolutionAndRotaryOnlyToTheDriver) {
    for (const uint32_t mode : {kSettingsCallerDriver, kSettingsCallerControlPanel}) {
        FakeHost host(languages);
        MemorySetupFile file;
        // The driver's own keys for the resolution are translated into an index: 500 lines per
        // inch gives ImageDensity 52. Rotary 1 likewise becomes FixtureType 1.
        file.WriteValue(u"BRX3.60", u"LPI", u"500");
        file.WriteValue(u"BRX3.60", u"Resolution", u"333");
        file.WriteValue(u"BRX3.60", u"Rotary", u"1");
        // A dither type beyond the known ones is not ignored like other bad numbers; the driver
        // ends up with 2, and the control panel keeps its 0.
        file.WriteValue(u"BRX3.60", u"DitherType", u"7");
        file.WriteValue(u"BRX3.60", u"RasterDir", u"N");
        file.WriteValue(u"BRX3.60", u"PrintDir", u"88");
        file.WriteValue(u"BRX3.60", u"3DPwrCalib", u"1 2 3 4 5 6 7 8 9 10");
        PrinterSettings read = Base(mode);
        // The block itself starts with directions that are not valid. The expected B and D thus
        // prove that the reader repairs them, for the control panel too, which takes no direction
        // from the file.
        read.RasterDir = 'N';
        read.PrintDir = 'X';
        for (int i = 0; i < kPrinterSettingsPowerCalibration; ++i) read.ThreeDPwrCalib[i] = 500;
        ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
        const bool driver = mode == kSettingsCallerDriver;
        EXPECT_EQ(read.ImageDensity, driver ? 52u : 49u);
        EXPECT_EQ(read.FixtureType, driver ? 1u : 0u);
        EXPECT_EQ(read.DitherType, driver ? 2u : 0u);
        EXPECT_EQ(read.RasterDir, uint32_t{'B'});
        EXPECT_EQ(read.PrintDir, uint32_t{'D'});
        // Ten numbers fill the first ten places. A list shorter than the array leaves the rest at
        // 500 instead of setting it to zero.
        EXPECT_EQ(read.ThreeDPwrCalib[9], driver ? 10u : 500u);
        for (int i = 10; i < kPrinterSettingsPowerCalibration; ++i) EXPECT_EQ(read.ThreeDPwrCalib[i], 500u);
    }
}

TEST_F(PrinterSettingsFileTest, LanguagesAreReadByCodeOrByNameAndAnUnknownOneIsTheFirst) {
    // A word may be a three-letter code or a name, and the case of the name does not matter: DEU
    // and German both lead to column 3. ITA ends at 0 just like XYZ, because the database list has
    // no column for it.
    const struct {
        const char16_t* word;
        uint32_t language;
    } cases[] = {
        {u"DEU", 3}, {u"FRA", 2}, {u"German", 3}, {u"Svenska", 4}, {u"SPANISH", 1}, {u"XYZ", 0}, {u"ITA", 0},
    };
    for (const auto& c : cases) {
        FakeHost host(languages);
        MemorySetupFile file;
        file.WriteValue(u"BRX3.60", u"Language", c.word);
        PrinterSettings read = Base(kSettingsCallerControlPanel);
        // Starts at 2 so that an expected 0 must have been set by the reader and cannot be left
        // over from Base.
        read.Language = 2;
        ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
        EXPECT_EQ(read.Language, c.language) << std::string(c.word, c.word + 3);
    }
    FakeHost host(languages);
    MemorySetupFile none;
    // Some entry is needed so that the model's section exists; without a Language key the index
    // falls back to 0 and does not stay at 2.
    none.WriteValue(u"BRX3.60", u"MaterialCode", u"1");
    PrinterSettings read = Base(kSettingsCallerControlPanel);
    read.Language = 2;
    ASSERT_TRUE(ReadPrinterSettingsFile(none, read, host));
    EXPECT_EQ(read.Language, 0u);
}

// The driver user interface and the library read each other's files.
class CrossingFiles : public PrinterSettingsFileTest {
protected:
    // The base class comes first because the languages must be ready. The driver then gets the
    // same name as the model of the block, so both sides use the same section and no question
    // about another model arises.
    void SetUp() override {
        PrinterSettingsFileTest::SetUp();
        driverHost.driverName = u"BRX3.60";
        SetDefaultDevMode(driverHost, test::SomePrinter(), &record);
    }
    test::FakeDevModeHost driverHost;
    // Filled with the driver's defaults in SetUp; tests change it or copy it as their starting
    // point.
    EngraverDevMode record;
};

TEST_F(CrossingFiles, TheLibraryReadsTheDriversFile) {
    CopyToField(record.Shoulder.ShoulderName, u"SUPER WIDE");
    record.LanguageOffset = 4000;  // DEU
    for (int i = 0; i < kPenCount; ++i) {
        // The driver stores the file's unit directly, so pen 1 holds 1500, which the library must
        // read as 1500 * 1000 / 10000 = 150 per mille.
        record.Pens[i].Speed = 1000 * i + 500;  // 1/100 inch per second
        record.Pens[i].Power = 50 * i;
    }
    MemorySetupFile file;
    ASSERT_TRUE(SaveDevModeFile(file, record));

    FakeHost host(languages);
    PrinterSettings read = Base(kSettingsCallerDriver);
    ASSERT_TRUE(ReadPrinterSettingsFile(file, read, host));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(std::u16string(FieldView(read.Shoulder.ShoulderName)), u"SUPER WIDE");
    // The two sides number languages differently: the driver has 4000 and the library 3. They meet
    // through the word in the file.
    EXPECT_EQ(read.Language, 3u);  // GERMAN in the database's list
    for (int i = 0; i < kPenCount; ++i) {
        EXPECT_EQ(read.Pens[i].Speed, (1000u * i + 500) * 1000 / kMaxSpeed) << i;
        EXPECT_EQ(read.Pens[i].Power, 50u * i);
    }
}

TEST_F(CrossingFiles, TheDriverReadsTheLibrarysFile) {
    FakeHost host(languages);
    PrinterSettings b = Changed(kSettingsCallerDriver);
    // The two ends of the speed range: 1000 must arrive in the driver as 10000 and 1 as 10,
    // without being lost to rounding.
    b.Pens[2].Speed = 1000;
    b.Pens[3].Speed = 1;
    MemorySetupFile file;
    ASSERT_TRUE(WritePrinterSettingsFile(file, b, host));

    // Works on a copy of the default record, so a value the file failed to deliver would show up
    // as the driver's default.
    EngraverDevMode read = record;
    ASSERT_EQ(LoadDevModeFile(file, read, nullptr), kSetupLoaded);
    EXPECT_EQ(std::u16string(FieldView(read.Shoulder.ShoulderName)), u"Custom Shoulder 2");
    EXPECT_EQ(read.LanguageOffset, 4000);
    // W is a direction both sides accept, so it passes unchanged.
    EXPECT_EQ(read.RasterDir, 'W');
    for (int i = 0; i < kPenCount; ++i) {
        // The reverse of the conversion in the previous test; multiplying before dividing keeps
        // the integer result exact for these speeds.
        EXPECT_EQ(read.Pens[i].Speed, b.Pens[i].Speed * kMaxSpeed / 1000) << i;
        EXPECT_EQ(read.Pens[i].Power, static_cast<int32_t>(b.Pens[i].Power));
    }
}

}  // namespace
}  // namespace klv::zrvgui
