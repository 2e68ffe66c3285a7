/*
 * Exercises saving a settings record as an ini file and loading it over another record, with a
 * file held in memory. The round-trip tests save a record whose keyed fields were moved off their
 * defaults and expect the same bytes back. The others write single keys by hand and check which
 * values are taken, ignored or adjusted, and when the whole file is refused. Loads start from the
 * defaults of one model, and the file's first section must carry that model's name to be accepted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/EngraverSettingsFile.h"
#include "common/settings/tests/FakeDevModeHost.h"
#include "common/settings/tests/MemorySetupFile.h"

namespace klv {
namespace {

using test::MemorySetupFile;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Files written by hand below use this same name as their section; another name would make
        // the load return kSetupOtherModel.
        host.driverName = u"Model 12";  // generation 5 with a dual-head alternate
        SetDefaultDevMode(host, test::SomePrinter(), &defaults);
    }
    // Every key of the file set away from its default, consistent with the load rules.
    EngraverDevMode Changed() const {
        // Fields without a key keep their defaults here. That lets a load over the defaults
        // reproduce the record byte for byte.
        EngraverDevMode r = defaults;
        // Landscape needs a width at least as large as the height, so 3000 by 2000 passes through
        // the load without being swapped.
        r.dm.dmOrientation = 2;
        r.dm.dmPaperLength = 3000;
        r.dm.dmPaperWidth = 2000;
        r.RasterDir = 'E';
        r.RotorCircumference = 777;
        r.RotaryOverlap = 9600;
        r.RotaryFactor = 12000;
        r.DitherType = DitherHalftone;
        r.VectorOptimizer = 6;
        r.RasterOptimizer = 1;
        r.MechTweak = -3;
        r.LLTweak = 4;
        r.VectorXScale = 10010;
        r.VectorYScale = 9990;
        r.Definition = 5;
        r.Contrast = 6;
        r.Density = 7;
        r.YagPulse = 8;
        r.PrintMode = PrintModeRubberStamp;
        r.PrintDir = 'U';
        // Gives 100 to 115, a different value for each entry, so that a shifted or swapped list
        // entry is noticed.
        for (int i = 0; i < 16; ++i) r.ThreeDPwrCalib[i] = 100 + i;
        r.Shoulder.ShoulderMils = 200;
        r.Shoulder.ShoulderResourceID = 20110;
        // Runs from 1000 down to 745 at index 255. With a width of 200 the entries beyond it are
        // non-zero as well, so the round trip proves that they are stored too.
        for (int i = 0; i < kShoulderProfileLength; ++i) r.Shoulder.ShoulderProfile[i] = 1000 - i;
        CopyToField(r.Shoulder.ShoulderName, u"SUPER WIDE");
        r.InvertColor = r.MetricPage = r.Mirror = r.Override = r.Compress = r.AutoStart = 1;
        r.Rotary = r.TuningOverride = r.SuperMode = r.DisableLaser1 = r.DisableLaser2 = 1;
        r.Enhanced = r.Texture = r.SendZPos = r.DualHeadInstalled = 1;
        // Looked up with the dual-head choice to agree with DualHeadInstalled, since the byte
        // compare covers the model block as well.
        LookupMachineModel(u"Model 12", &r.Model, true);
        for (int i = 0; i < kPenCount; ++i) {
            PenSettings& p = r.Pens[i];
            p.Power = 100 * i + 1;
            // Above the portrait cap of 2500, which is fine because the record is landscape.
            p.Speed = 3000 + i;
            p.Rate = 400 + i;
            p.ZDisp = -i;
            p.AirAssist = i % 4;
            p.Mode = p.ModeNormal = p.ModeSpecial = i % 4;
            p.ColorValue = 0x010203u * i;
            // Alternates empty names with names that hold a blank; written without quotes, the
            // first would vanish from the list and the second would count as two fields.
            CopyToField(p.Name, i % 2 ? u"Deep cut" : u"");
        }
        // Covers a quote inside a name. In the list form of QuoteListField it becomes "quote"" and
        // ]", and reading turns the doubled quote back into one.
        CopyToField(r.Pens[3].Name, u"quote\" and ]");
        r.LanguageOffset = 7000;
        // The resolutions are set last, after the orientation, the rotary switch and the rotor
        // sizes, because the values derived from them depend on that geometry.
        SetScanResolution(r, 333);
        SetLineResolution(r, 250);
        return r;
    }
    test::FakeDevModeHost host;
    EngraverDevMode defaults;
};

TEST_F(SettingsFile, EveryKeyRoundTrips) {
    const EngraverDevMode saved = Changed();
    MemorySetupFile file;
    ASSERT_TRUE(SaveDevModeFile(file, saved));
    EXPECT_EQ(file.order, std::vector<std::u16string>{u"Model 12"}) << "one section, named after the model";
    // Starting from the defaults means that a changed value can only have come from the file.
    EngraverDevMode loaded = defaults;
    ASSERT_EQ(LoadDevModeFile(file, loaded, nullptr), kSetupLoaded);
    // Names are compared one by one first, so that a failure says which pen is wrong; the byte
    // compare at the end only says that something differs.
    for (int i = 0; i < kPenCount; ++i)
        EXPECT_EQ(FieldView(loaded.Pens[i].Name), FieldView(saved.Pens[i].Name)) << "pen " << i;
    EXPECT_EQ(FieldView(loaded.Shoulder.ShoulderName), u"SUPER WIDE");
    EXPECT_EQ(loaded.LanguageOffset, 7000);
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof loaded), 0);
}

// On Windows every read parses the file and every write rewrites it: a list
// key is read once per load and written once per save, not once per field.
TEST_F(SettingsFile, EachKeyIsReadOnceAndWrittenOnce) {
    // Counts calls by key and passes them on to the memory file. The read counter is mutable
    // because ReadValue is const.
    struct CountingFile : MemorySetupFile {
        mutable std::map<std::u16string, int> reads;
        std::map<std::u16string, int> writes;
        bool ReadValue(std::u16string_view section, std::u16string_view key,
                       std::u16string& value) const override {
            ++reads[std::u16string(key)];
            return MemorySetupFile::ReadValue(section, key, value);
        }
        bool WriteValue(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) override {
            ++writes[std::u16string(key)];
            return MemorySetupFile::WriteValue(section, key, value);
        }
    };
    CountingFile file;
    ASSERT_TRUE(SaveDevModeFile(file, Changed()));
    for (const auto& [key, count] : file.writes) EXPECT_EQ(count, 1) << ToUtf8(key) << " written";
    // Together with the counts of 1, equal sizes show that each key written landed in this one
    // section.
    EXPECT_EQ(file.writes.size(), file.sections[u"Model 12"].size());
    // Drops reads made during the save, so that only those of the load are counted.
    file.reads.clear();
    EngraverDevMode loaded = defaults;
    ASSERT_EQ(LoadDevModeFile(file, loaded, nullptr), kSetupLoaded);
    // Samples keys that hold lists. A key that was not read at all would count 0 here and fail as
    // well.
    for (const char16_t* key : {u"PenPowers", u"PenColorName", u"3DPwrCalib", u"ShoulderProfile00"})
        EXPECT_EQ(file.reads[key], 1) << ToUtf8(key) << " read";
}

// The file has no key for these; a load over a record leaves them as they were.
TEST_F(SettingsFile, FieldsWithoutAKeyAreKeptByALoad) {
    MemorySetupFile file;
    ASSERT_TRUE(SaveDevModeFile(file, Changed()));
    EngraverDevMode loaded = defaults;
    // The saved record has these fields at their defaults, so a load that touched them would undo
    // the values set here.
    loaded.HelpShown = 1;
    loaded.OriginX = -250;
    loaded.OriginY = 4000;
    loaded.CurrentPage = 1;
    loaded.ZAxisControl = 1;
    // Cycles through 0, 1 and 2, so neighbouring pens differ and a mix-up between them would show.
    for (int i = 0; i < kPenCount; ++i) loaded.Pens[i].Laser = i % 3;
    ASSERT_EQ(LoadDevModeFile(file, loaded, nullptr), kSetupLoaded);
    EXPECT_EQ(loaded.HelpShown, 1);
    EXPECT_EQ(loaded.OriginX, -250);
    EXPECT_EQ(loaded.OriginY, 4000);
    EXPECT_EQ(loaded.CurrentPage, 1);
    EXPECT_EQ(loaded.ZAxisControl, 1);
    for (int i = 0; i < kPenCount; ++i) EXPECT_EQ(loaded.Pens[i].Laser, i % 3) << "pen " << i;
}

TEST_F(SettingsFile, AnotherModelsFileChangesNothing) {
    MemorySetupFile file;
    // This section is written first and so decides the model. The later section with the matching
    // name must not be searched for and used instead.
    file.WriteValue(u"Model 03", u"PenPowers", u"1 2 3 4 5 6 7 8");
    file.WriteValue(u"Model 12", u"PenPowers", u"1 2 3 4 5 6 7 8");
    EngraverDevMode r = defaults;
    std::u16string foreign;
    EXPECT_EQ(LoadDevModeFile(file, r, &foreign), kSetupOtherModel);
    EXPECT_EQ(foreign, u"Model 03");
    EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0);
}

TEST_F(SettingsFile, MissingKeysLeaveTheRecord) {
    MemorySetupFile file;
    // A switch read as 5 is stored as 1, not as the number in the file.
    file.WriteValue(u"Model 12", u"Mirror", u"5");
    EngraverDevMode expected = defaults;
    expected.Mirror = 1;
    expected.dm.dmOrientation = 2;  // no rotary: landscape
    // The orientation rules run even when the file has no page or orientation key, so the expected
    // page is turned to landscape in the same way.
    if (expected.dm.dmPaperLength < expected.dm.dmPaperWidth)
        std::swap(expected.dm.dmPaperLength, expected.dm.dmPaperWidth);
    EngraverDevMode r = defaults;
    ASSERT_EQ(LoadDevModeFile(file, r, nullptr), kSetupLoaded);
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
}

// Values the record must never take from a file; each leaves the field as it was.
TEST_F(SettingsFile, OutOfRangeValuesAreIgnored) {
    struct Case {
        const char16_t* key;
        const char16_t* value;
        std::function<bool(const EngraverDevMode&)> unchanged;
    };
    const EngraverDevMode& d = defaults;
    // Many entries lie just past a limit: 256 and -1 for a width of 0 to 255, 1001 for a power of
    // at most 1000. A page width of 40000 exceeds the 32767 of a 16-bit field, and speed 4294968
    // times 1000 is 4294968000, above the 32-bit maximum of 4294967295.
    const Case cases[] = {
        {u"PenSpeedsCips", u"0 0 0 0 0 0 0 0", [&](auto& r) { return r.Pens[0].Speed == d.Pens[0].Speed; }},
        {u"RotorCircumference", u"0", [&](auto& r) { return r.RotorCircumference == d.RotorCircumference; }},
        {u"ShoulderMils", u"256",
         [&](auto& r) { return r.Shoulder.ShoulderMils == d.Shoulder.ShoulderMils; }},
        {u"ShoulderMils", u"-1", [&](auto& r) { return r.Shoulder.ShoulderMils == d.Shoulder.ShoulderMils; }},
        {u"PageWidth", u"40000", [&](auto& r) { return r.dm.dmPaperLength == d.dm.dmPaperLength; }},
        {u"PageHeight", u"65535", [&](auto& r) { return r.dm.dmPaperWidth == d.dm.dmPaperWidth; }},
        {u"PenPowers", u"1001", [&](auto& r) { return r.Pens[0].Power == d.Pens[0].Power; }},
        {u"Contrast", u"12abc", [&](auto& r) { return r.Contrast == d.Contrast; }},
        {u"RasterDir", u"Q", [&](auto& r) { return r.RasterDir == d.RasterDir; }},
        {u"Density", u"1001", [&](auto& r) { return r.Density == d.Density; }},
        {u"3DPwrCalib", u"-1 1001",
         [&](auto& r) { return r.ThreeDPwrCalib[0] == 0 && r.ThreeDPwrCalib[1] == 0; }},
        // A speed whose per mille (x 1000) would not fit the job stream's 32 bits.
        {u"PenSpeedsCips", u"4294968", [&](auto& r) { return r.Pens[0].Speed == d.Pens[0].Speed; }},
        {u"PenSpeedsCips", u"2147483647", [&](auto& r) { return r.Pens[0].Speed == d.Pens[0].Speed; }},
        // Only 'D' (68) and 'U' (85) are print directions.
        {u"PrintDir", u"70", [&](auto& r) { return r.PrintDir == d.PrintDir; }},
        {u"PrintDir", u"84", [&](auto& r) { return r.PrintDir == d.PrintDir; }},
        // No overlap: the rotary resolution would be 0 and its pitch infinite.
        {u"RotaryOverlap", u"0", [&](auto& r) { return r.RotaryOverlap == d.RotaryOverlap; }},
        {u"RotaryOverlap", u"-40", [&](auto& r) { return r.RotaryOverlap == d.RotaryOverlap; }},
    };
    for (const Case& c : cases) {
        MemorySetupFile file;
        // The rotary is switched on so that the rotor values are really in use; without it, bad
        // ones could go unnoticed.
        file.WriteValue(u"Model 12", u"Rotary", u"1");
        file.WriteValue(u"Model 12", u"Orientation", u"2");
        file.WriteValue(u"Model 12", c.key, c.value);
        EngraverDevMode r = defaults;
        // A bad value costs only its own key: the file as a whole still loads.
        ASSERT_EQ(LoadDevModeFile(file, r, nullptr), kSetupLoaded);
        EXPECT_TRUE(c.unchanged(r)) << ToUtf8(c.key) << "=" << ToUtf8(c.value);
    }
}

TEST_F(SettingsFile, ResolutionRulesOnLoad) {
    struct Case {
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        uint32_t dpi;
        uint32_t lpi;
    };
    // DPI and LPI hold step divisors: 2 gives 1000 / 2 = 500 and 4 gives 250. A divisor of 13
    // would give about 76, below the minimum of 83. Where ScanResolution or Resolution is also
    // present, it wins: 400 replaces the 500 that DPI=2 stands for.
    const Case cases[] = {
        {{{u"DPI", u"2"}, {u"LPI", u"4"}}, 500, 250},
        {{{u"DPI", u"13"}}, 83, defaults.LPI},   // 13 stays 13, then clamped
        {{{u"DPI", u"0"}}, 1000, defaults.LPI},  // 0 reads as 1, that is 1000
        {{{u"DPI", u"2"}, {u"ScanResolution", u"400"}}, 400, defaults.LPI},
        {{{u"LPI", u"2"}, {u"Resolution", u"300"}}, defaults.DPI, 300},
        {{{u"DitherType", u"9"}}, defaults.DPI, defaults.LPI},
    };
    for (const Case& c : cases) {
        MemorySetupFile file;
        for (auto& [key, value] : c.keys) file.WriteValue(u"Model 12", key, value);
        EngraverDevMode r = defaults;
        ASSERT_EQ(LoadDevModeFile(file, r, nullptr), kSetupLoaded);
        EXPECT_EQ(r.DPI, c.dpi) << ToUtf8(c.keys[0].first);
        EXPECT_EQ(r.LPI, c.lpi) << ToUtf8(c.keys[0].first);
        // Only the last case writes a dither type, and its 9 must not reach the record.
        EXPECT_LE(r.DitherType, DitherThreshold);
    }
}

// A rotor geometry whose resolution rules give numbers the record cannot hold
// (an effective resolution beyond its 16-bit fields, a step divisor beyond 32
// bits) is refused as an unreadable file: the record stays as it was, and an
// honest rotor still loads. (An overlap of 0 or below is not read at all.)
TEST_F(SettingsFile, RotaryGeometryTheRecordCannotHoldIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        int result;
    };
    // The third and fourth cases differ only in the rotor circumference, 1 against 4572, which
    // shows that the overlap of 9750 alone is not what gets a file refused.
    const Case cases[] = {
        {"portrait: the effective scan resolution overflows",
         {{u"Orientation", u"1"}, {u"RotaryOverlap", u"2147483647"}, {u"RotorCircumference", u"1"}},
         kSetupCannotOpen},
        {"landscape at resolution 12: the line step divisor overflows",
         {{u"Orientation", u"2"},
          {u"RotaryOverlap", u"2147483647"},
          {u"RotorCircumference", u"1"},
          {u"Resolution", u"12"}},
         kSetupCannotOpen},
        {"portrait, a tiny rotor: the capped divisor leaves more pixels per inch than the record holds",
         {{u"Orientation", u"1"}, {u"RotaryOverlap", u"9750"}, {u"RotorCircumference", u"1"}},
         kSetupCannotOpen},
        {"the model's own rotor",
         {{u"Orientation", u"1"}, {u"RotaryOverlap", u"9750"}, {u"RotorCircumference", u"4572"}},
         kSetupLoaded},
        {"huge values without the rotary are not used",
         {{u"Rotary", u"0"}, {u"RotaryOverlap", u"2147483647"}, {u"RotorCircumference", u"1"}},
         kSetupLoaded},
    };
    for (const Case& c : cases) {
        MemorySetupFile file;
        // Written before the keys of the case, so that the last case can replace it with 0.
        file.WriteValue(u"Model 12", u"Rotary", u"1");
        for (auto& [key, value] : c.keys) file.WriteValue(u"Model 12", key, value);
        EngraverDevMode r = defaults;
        EXPECT_EQ(LoadDevModeFile(file, r, nullptr), c.result) << c.name;
        if (c.result != kSetupLoaded) {
            // The refusal comes after values have been read, so this proves that none of them
            // leaks into the caller's record.
            EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0) << c.name;
            continue;
        }
        // A loaded geometry must leave usable numbers: a zero or negative resolution or pitch
        // would mean that a derived value was lost.
        EXPECT_GT(r.dm.dmPrintQuality, 0) << c.name;
        EXPECT_GT(r.dm.dmYResolution, 0) << c.name;
        EXPECT_GT(r.PixelPitch, 0.0) << c.name;
        EXPECT_GT(r.LinePitch, 0.0) << c.name;
    }
}

TEST_F(SettingsFile, OrientationAndPortraitSpeedRules) {
    struct Case {
        const char16_t* rotary;
        const char16_t* orientation;
        int16_t width;
        int16_t height;
        uint32_t speed;
    };
    // The file gives 3000 by 2000 and speed 3000 each time. Portrait turns the page to 2000 by
    // 3000 and caps the speed at 2500; the first row asks for portrait too, but without the rotary
    // it is treated as landscape.
    const Case cases[] = {
        {u"0", u"1", 3000, 2000, 3000},  // no rotary: landscape whatever the file says
        {u"1", u"1", 2000, 3000, 2500},  // portrait: height >= width, speed capped
        {u"1", u"2", 3000, 2000, 3000},  // landscape: width >= height
    };
    for (const Case& c : cases) {
        MemorySetupFile file;
        file.WriteValue(u"Model 12", u"Rotary", c.rotary);
        file.WriteValue(u"Model 12", u"Orientation", c.orientation);
        file.WriteValue(u"Model 12", u"PageWidth", u"3000");
        file.WriteValue(u"Model 12", u"PageHeight", u"2000");
        // Holds a single field, so only the first pen's speed is set and checked.
        file.WriteValue(u"Model 12", u"PenSpeedsCips", u"3000");
        EngraverDevMode r = defaults;
        ASSERT_EQ(LoadDevModeFile(file, r, nullptr), kSetupLoaded);
        // As in the defaults, dmPaperLength holds the page width and dmPaperWidth the height.
        EXPECT_EQ(r.dm.dmPaperLength, c.width) << ToUtf8(c.orientation);
        EXPECT_EQ(r.dm.dmPaperWidth, c.height) << ToUtf8(c.orientation);
        EXPECT_EQ(r.Pens[0].Speed, c.speed) << ToUtf8(c.orientation);
    }
}

TEST_F(SettingsFile, LanguageCodes) {
    struct Case {
        int32_t offset;
        const char16_t* written;
        int32_t readBack;
    };
    // The last row has an offset without a code of its own: 8000 is written as ENG and therefore
    // comes back as 0.
    const Case cases[] = {{0, u"ENG", 0},       {1000, u"ESP", 1000}, {4000, u"DEU", 4000},
                          {6000, u"JPN", 6000}, {7000, u"POL", 7000}, {8000, u"ENG", 0}};
    for (const Case& c : cases) {
        EngraverDevMode r = defaults;
        r.LanguageOffset = c.offset;
        MemorySetupFile file;
        ASSERT_TRUE(SaveDevModeFile(file, r));
        EXPECT_EQ(file.sections[u"Model 12"][u"Language"], c.written);
        // A value that no row expects, so a load that skipped the Language key could not pass.
        r.LanguageOffset = 1234;
        ASSERT_EQ(LoadDevModeFile(file, r, nullptr), kSetupLoaded);
        EXPECT_EQ(r.LanguageOffset, c.readBack);
    }
}

}  // namespace
}  // namespace klv
