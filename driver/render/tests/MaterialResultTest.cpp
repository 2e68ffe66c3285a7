// The materials program's answer: the result file's keys mapped into the
// job's settings, and what each ExitCode does to the job.
#include "driver/render/MaterialResult.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/render/tests/RenderTestSupport.h"
#include "common/settings/ShoulderSettings.h"

namespace klv::test {
namespace {

// An answer holding just the listed keys, each as the text the program would have written. A key
// left out stays absent, which the mapping treats differently from a key with empty text: absent
// is quiet, empty is reported as not a number.
MaterialResult Result(std::initializer_list<std::pair<const char*, const char16_t*>> values) {
    MaterialResult r;
    for (auto [key, value] : values) r.values[key] = value;
    return r;
}

// Model 57: UI class 11, maximum speed 5000.
EngraverDevMode Class11Defaults() {
    // The settings come from the driver's own defaults for this model, because the expected speeds
    // below depend on its maximum.
    FakeDevModeHost host;
    host.driverName = u"Model 57";
    EngraverDevMode dm{};
    SetDefaultDevMode(host, SomePrinter(), &dm);
    return dm;
}

// Leading blanks and a sign are skipped, digits are read up to the first other character, and a
// number beyond 32 bits stops at the nearer limit. Without a single digit there is no number, so a
// lone "-" fails just as "" does.
TEST(ParseResultInteger, AsTheRuntimeReadsADecimal) {
    struct Case {
        const char16_t* text;
        bool number;
        int32_t value;
    };
    const Case cases[] = {{u"42", true, 42},
                          {u"  -7", true, -7},
                          {u"+3", true, 3},
                          {u"12abc", true, 12},
                          {u"abc", false, 0},
                          {u"", false, 0},
                          {u"-", false, 0},
                          {u"99999999999", true, INT32_MAX},
                          {u"-99999999999", true, INT32_MIN}};
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ParseResultInteger(c.text, value), c.number) << ToUtf8(c.text);
        // For text that is no number the test demands nothing of the output value; the zeros in
        // those rows are placeholders.
        if (c.number) {
            EXPECT_EQ(value, c.value) << ToUtf8(c.text);
        }
    }
}

// One key at a time is applied to fresh defaults. Raster keys land in Pens[0], VectorCut keys in
// Pens[1] and VectorMark keys in Pens[4], while the Z position goes to all three. Powers are
// divided by 10 and truncated (1234 gives 123), and speeds are scaled to the model's maximum (2500
// gives 5000 x 2500 / 10000 = 1250).
TEST(ApplyMaterialResult, ResultFileMapping) {
    struct Case {
        const char* key;
        const char16_t* value;
        // Returns int64_t so that signed, unsigned and narrower settings fit one table.
        std::function<int64_t(const EngraverDevMode&)> field;
        int64_t expected;
    };
    // Several rows test a limit: a pulse rate of 3 rises to 10 and 5000 drops to 1000, a tweak of
    // -20 stops at -15, and print mode 9 is taken as 3. The diameter row gives pi x 100000 / 100 =
    // 3141.59, truncated to 3141.
    const Case cases[] = {
        {"RasterPower", u"7500", [](auto& dm) { return dm.Pens[0].Power; }, 750},
        {"RasterSpeed", u"5", [](auto& dm) { return dm.Pens[0].Speed; },
         5},  // raised to 10: 5000 x 10 / 10000
        {"RasterSpeed", u"2500", [](auto& dm) { return dm.Pens[0].Speed; }, 1250},
        {"VectorMarkPower", u"-3", [](auto& dm) { return dm.Pens[4].Power; }, 0},
        {"VectorMarkSpeed", u"10000", [](auto& dm) { return dm.Pens[4].Speed; }, 5000},
        {"VectorMarkPPI", u"5000", [](auto& dm) { return dm.Pens[4].Rate; }, 1000},
        {"VectorCutPower", u"1234", [](auto& dm) { return dm.Pens[1].Power; }, 123},
        {"VectorCutSpeed", u"100", [](auto& dm) { return dm.Pens[1].Speed; }, 50},
        {"VectorCutPPI", u"3", [](auto& dm) { return dm.Pens[1].Rate; }, 10},
        {"PrintMode", u"0", [](auto& dm) { return dm.PrintMode; }, PrintModeMaterialDatabase},
        {"PrintMode", u"1", [](auto& dm) { return dm.PrintMode; }, PrintMode3D},
        {"PrintMode", u"2", [](auto& dm) { return dm.PrintMode; }, PrintModeRubberStamp},
        {"PrintMode", u"3", [](auto& dm) { return dm.PrintMode; }, PrintModeReduction},
        {"PrintMode", u"9", [](auto& dm) { return dm.PrintMode; }, PrintModeReduction},
        {"PrintDirection", u"1", [](auto& dm) { return dm.PrintDir; }, 'U'},
        {"PrintDirection", u"0", [](auto& dm) { return dm.PrintDir; }, 'D'},
        {"ZPosMicronsFromTop", u"1000", [](auto& dm) { return dm.Pens[0].ZDisp; }, 39},  // 39.37 truncated
        {"ZPosMicronsFromTop", u"1000", [](auto& dm) { return dm.Pens[1].ZDisp; }, 39},
        {"ZPosMicronsFromTop", u"1000", [](auto& dm) { return dm.Pens[4].ZDisp; }, 39},
        {"ZPosMicronsFromTop", u"999999", [](auto& dm) { return dm.Pens[4].ZDisp; }, 4000},
        {"DitherType", u"2", [](auto& dm) { return dm.DitherType; }, 2},
        {"RasterTweak", u"-20", [](auto& dm) { return dm.MechTweak; }, -15},
        {"EnhancedModeEnabled", u"1", [](auto& dm) { return dm.Enhanced; }, 1},
        {"EnhancedDefinition", u"400", [](auto& dm) { return dm.Definition; }, 400},
        {"EnhancedContrast", u"1001", [](auto& dm) { return dm.Contrast; }, 1000},
        {"EnhancedDensity", u"250", [](auto& dm) { return dm.Density; }, 250},
        {"FixtureType", u"1", [](auto& dm) { return dm.FixtureType; }, 1},
        {"FixtureRotaryDiameter", u"100000", [](auto& dm) { return dm.RotorCircumference; }, 3141},  // pi x d
        {"ExhaustFactor", u"6000", [](auto& dm) { return dm.FilterUtil; }, 6000},
        {"PwrCal3", u"2000", [](auto& dm) { return dm.ThreeDPwrCalib[3]; }, 1000},
        {"PwrCal15", u"900", [](auto& dm) { return dm.ThreeDPwrCalib[15]; }, 900},
        {"RasterPower", u"abc", [](auto& dm) { return dm.Pens[0].Power; },
         1000},  // not a number: the default
    };
    for (const Case& c : cases) {
        // Fresh settings for each row: several rows set the same field, and a value left by the
        // row before could hide a key that was not applied.
        EngraverDevMode dm = Class11Defaults();
        std::vector<std::string> notNumbers;
        ApplyMaterialResult(dm, Result({{c.key, c.value}}), notNumbers);
        EXPECT_EQ(c.field(dm), c.expected) << c.key << "=" << ToUtf8(c.value);
        // A value outside its range is still a number and is limited without a report; just the
        // "abc" row may put its key on the list.
        EXPECT_EQ(notNumbers.empty(), ToUtf8(c.value) != "abc") << c.key;
    }
}

// An index outside the built-in profiles is moved to the nearest one: 99 loads the last and -1 the
// first.
TEST(ApplyMaterialResult, TaperIndexLoadsABuiltInShoulderProfile) {
    const int last = GetShoulderProfileCount() - 1;
    const std::pair<const char16_t*, int> cases[] = {{u"2", 2}, {u"99", last}, {u"-1", 0}};
    for (auto [value, index] : cases) {
        EngraverDevMode dm = Class11Defaults();
        std::vector<std::string> notNumbers;
        ApplyMaterialResult(dm, Result({{"TaperIndex", value}}), notNumbers);
        // Zeroed before loading because memcmp compares the whole structure, including bytes the
        // load might not write.
        ShoulderSettings expected{};
        LoadShoulderProfile(&expected, index);
        EXPECT_EQ(std::memcmp(&dm.Shoulder, &expected, sizeof(expected)), 0) << ToUtf8(value);
    }
}

TEST(ApplyMaterialResult, PensOneTwoAndFiveOnlyAndTheDefaultsOfAbsentKeys) {
    EngraverDevMode dm = Class11Defaults();
    // Pens 3 and 4 get settings the result must wipe out; otherwise the loop below could pass on
    // defaults that were never reset.
    dm.Pens[2].Power = 700;
    dm.Pens[3].AirAssist = AirHigh;
    std::vector<std::string> notNumbers;
    ApplyMaterialResult(dm, Result({{"MaterialName", u"Oak veneer"}}), notNumbers);
    EXPECT_TRUE(notNumbers.empty());
    EXPECT_EQ(FieldView(dm.MaterialName), u"Oak veneer");
    EXPECT_EQ(dm.SendZPos, 1);
    for (int i = 0; i < kPenCount; ++i) {
        const PenSettings& pen = dm.Pens[i];
        // Indices count from 0, so pens one, two and five are 0, 1 and 4. The raster job uses the
        // first, the vector job the other two, and the rest are skipped with power, speed and rate
        // at 0.
        const int32_t mode = i == 0 ? PenRaster : (i == 1 || i == 4) ? PenVector : PenSkip;
        EXPECT_EQ(pen.Mode, mode) << i;
        EXPECT_EQ(pen.ModeNormal, PenSkip) << i;
        EXPECT_EQ(pen.AirAssist, AirManual) << i;
        if (mode == PenSkip) {
            EXPECT_EQ(pen.Power, 0) << i;
            EXPECT_EQ(pen.Speed, 0u) << i;
            EXPECT_EQ(pen.Rate, 0) << i;
        }
    }
    // Absent keys take the table's defaults: full power and speed, 500 pulses, Z at the top.
    EXPECT_EQ(dm.Pens[0].Rate, dm.dm.dmPrintQuality);
    EXPECT_EQ(dm.Pens[0].Power, 1000);
    EXPECT_EQ(dm.Pens[0].Speed, 5000u);
    EXPECT_EQ(dm.Pens[1].Rate, 500);
    // The same 4000 at which the mapping test's 999999 microns are cut off, so an absent Z key
    // gives the highest position.
    EXPECT_EQ(dm.Pens[4].ZDisp, 4000);
    EXPECT_EQ(dm.PrintMode, PrintModeMaterialDatabase);

    // A name of more than 128 characters fills the field.
    ApplyMaterialResult(dm, Result({{"MaterialName", std::u16string(300, u'n').c_str()}}), notNumbers);
    EXPECT_EQ(FieldView(dm.MaterialName).size(), 128u);
}

// The recording host plays the materials program: programRun says how the run ended, programResult
// what it answered, and messages collects what the user was told, title and text joined by "|". A
// test sets the first two, calls RunMaterialDatabase and checks its return value, 1 to print and 0
// to drop the job, along with the messages.
class MaterialRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdev = MakeDevice(host, nullptr, u"Model 57", NoChange);
        // The program ran and answered, so the tests that leave this alone depend on the contents
        // of the result.
        host.programRun = MaterialProgramRun::Answered;
    }
    RecordingHost host;
    PdevPtr pdev;
};

// Of these answers only ExitCode 0 prints the job. An absent or unreadable code counts as -1, no
// result, and so does a value below -1; 1 means the user chose to skip the job, and 7 stands for
// codes with no meaning here. Each refusal is told in exactly one message.
TEST_F(MaterialRunTest, ExitCodeDecidesWhetherTheJobPrints) {
    struct Case {
        const char16_t* exitCode;  // null: the key is absent
        int result;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"-1", 0, u"ABORT JOB|NO RESULT FROM KLVDB.EXE"},
        {nullptr, 0, u"ABORT JOB|NO RESULT FROM KLVDB.EXE"},
        {u"garbled", 0, u"ABORT JOB|NO RESULT FROM KLVDB.EXE"},
        {u"-40", 0, u"ABORT JOB|NO RESULT FROM KLVDB.EXE"},  // clamped to -1
        {u"1", 0, u"Notice|You have decided to skip printing this job."},
        {u"7", 0, u"ABORT JOB|UNEXPECTED RESULT FROM KLVDB.EXE"},
        {u"0", 1, nullptr},
    };
    for (const Case& c : cases) {
        // Set again for each row, because an accepted answer changes the mode to
        // PrintModeMaterialDatabase. A refused answer must leave it as it is here.
        pdev->DevMode.PrintMode = PrintModeNormal;
        host.messages.clear();
        // Each answer carries a setting as well; when the job is accepted, 5000 / 10 = 500 in
        // Pens[0] proves that it was applied.
        host.programResult = Result({{"RasterPower", u"5000"}});
        if (c.exitCode) host.programResult.values["ExitCode"] = c.exitCode;
        EXPECT_EQ(RunMaterialDatabase(*pdev), c.result) << ToUtf8(c.exitCode ? c.exitCode : u"(absent)");
        if (c.message) {
            EXPECT_EQ(host.messages, std::vector<std::u16string>{c.message});
            EXPECT_EQ(pdev->DevMode.PrintMode, PrintModeNormal);  // settings untouched
        } else {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(pdev->DevMode.Pens[0].Power, 500);
            EXPECT_EQ(pdev->DevMode.PrintMode, PrintModeMaterialDatabase);
        }
    }
}

// Each way of not getting an answer drops the job. All but Cancelled tell the user why.
TEST_F(MaterialRunTest, ProgramThatDidNotRun) {
    const std::pair<MaterialProgramRun, const char16_t*> cases[] = {
        {MaterialProgramRun::Missing, u"ERROR - missing file|Unable to locate KLVDB.EXE"},
        {MaterialProgramRun::NotStarted,
         u"Aborting|Printer driver is unable to launch KLVDB.EXE\nPlease re-install."},
        {MaterialProgramRun::Cancelled, nullptr},  // the user cancelled: nothing more to tell
        {MaterialProgramRun::Busy,
         u"ABORT JOB|KLVDB.EXE was still busy with another job after 10 minutes.\nThis job is not printed; "
         u"print it again later."},
        {MaterialProgramRun::Refused,
         u"ABORT JOB|The result file of KLVDB.EXE cannot be trusted: the folder KLVPL in the common "
         u"application "
         u"data folder, or its file klvdb.ini, is a link, belongs to another user or is held open.\nThis job "
         u"is "
         u"not printed. An administrator must remove them."},
    };
    for (auto [run, message] : cases) {
        host.messages.clear();
        host.programRun = run;
        // An answer that would print the job is lying ready, so a result of 0 shows that the state
        // of the run is decided before the ExitCode counts.
        host.programResult = Result({{"ExitCode", u"0"}});
        EXPECT_EQ(RunMaterialDatabase(*pdev), 0);
        EXPECT_EQ(host.messages,
                  message ? std::vector<std::u16string>{message} : std::vector<std::u16string>{});
    }
}

// Bad values do not stop the job: each falls back to its default, and one message names all the
// keys concerned. Empty text, as in PwrCal2, belongs to the bad values.
TEST_F(MaterialRunTest, DamagedResultFileIsToldOnceAndAbsentKeysAreQuiet) {
    host.programResult =
        Result({{"ExitCode", u"0"}, {"RasterPower", u"lots"}, {"VectorCutPPI", u"?"}, {"PwrCal2", u""}});
    EXPECT_EQ(RunMaterialDatabase(*pdev), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              u"KLVDB result|The result file of KLVDB.EXE holds values that are not numbers (RasterPower, "
              u"VectorCutPPI, PwrCal2).\nTheir defaults are used for this job.");
    EXPECT_EQ(pdev->DevMode.Pens[0].Power, 1000);

    host.messages.clear();
    // A result with nothing but the code is complete, so no message may appear for the missing
    // keys.
    host.programResult = Result({{"ExitCode", u"0"}});  // every other key absent
    EXPECT_EQ(RunMaterialDatabase(*pdev), 1);
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace klv::test
