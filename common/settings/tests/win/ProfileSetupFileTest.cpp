/*
 * Writes device settings to a profile file in a test folder and reads them back. The fixture
 * builds default settings from a host with fixed names, so no printer is needed. Loading changes a
 * record that already holds settings and returns 0 on success, -1 when the file is missing and -2
 * when it belongs to another model.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "common/base/Utf16.h"
#include "common/settings/win/ProfileSetupFile.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

// Answers with fixed names and ignores the handle, which is why the fixture can pass a made-up
// one. The driver name Model 12 decides which model the defaults describe.
class FakeNames : public SpoolerDevModeHost {
public:
    bool GetPrinterDriverName(PrinterHandle, char16_t (&name)[32]) const override {
        CopyToField(name, u"Model 12");
        return true;
    }
    bool GetPrinterName(PrinterHandle, char16_t* name, size_t limit) const override {
        CopyToField(name, limit, u"Engraver");
        return true;
    }
};

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultDevMode(names, reinterpret_cast<PrinterHandle>(1), &defaults); }
    FakeNames names;
    EngraverDevMode defaults;
    test::TestFolder folder{L"lasfiles"};
};

TEST_F(ProfileFile, NamesWithBlanksAndQuotesSurviveOnDisk) {
    EngraverDevMode saved = defaults;
    CopyToField(saved.Shoulder.ShoulderName, u"SUPER WIDE");
    const char16_t* pens[] = {u"Deep cut", u"", u"'single'", u"\"q\"", u"a b c", u"x", u"  ", u"end"};
    for (int i = 0; i < kPenCount; ++i) CopyToField(saved.Pens[i].Name, pens[i]);
    saved.LanguageOffset = 7000;
    const std::wstring path = folder.File(L"job.las");
    ASSERT_EQ(SaveDevModeFile(path.c_str(), saved), 1);
    // Loading starts from the defaults, not from the saved record, so the names checked below can
    // only have come from the file.
    EngraverDevMode loaded = defaults;
    ASSERT_EQ(LoadDevModeFile(path.c_str(), loaded, nullptr), 0);
    EXPECT_EQ(FieldView(loaded.Shoulder.ShoulderName), u"SUPER WIDE");
    for (int i = 0; i < kPenCount; ++i) EXPECT_EQ(FieldView(loaded.Pens[i].Name), pens[i]) << i;
    EXPECT_EQ(loaded.LanguageOffset, 7000);
    // The single-model file: the first section is the model's own.
    wchar_t section[32] = L"unchanged";
    EngraverDevMode other = defaults;
    LookupMachineModel(u"Model 03", &other.Model, false);
    // The file has a section for Model 12 alone, so a Model 03 record gets -2 and the name of the
    // section that was found, which a caller can show to the user.
    EXPECT_EQ(LoadDevModeFile(path.c_str(), other, section), -2);
    EXPECT_STREQ(section, L"Model 12");
}

TEST_F(ProfileFile, FilesOfTheOldRuleStillRead) {
    const std::wstring path = folder.File(L"old.las");
    {
        std::ofstream old(std::string(path.begin(), path.end()));
        // Names without quotes are split at blanks, so Blue is the third and belongs to pen 2.
        // DPI=2 comes back as 500 and the language code DEU as offset 4000.
        old << "[Model 12]\r\nPenPowers=10 20 30 40 50 60 70 80\r\nPenColorName=Red Green Blue Black"
               " A B C D\r\nShoulderName=NARROW\r\nDPI=2\r\nLanguage=DEU\r\n";
    }
    EngraverDevMode r = defaults;
    ASSERT_EQ(LoadDevModeFile(path.c_str(), r, nullptr), 0);
    EXPECT_EQ(r.Pens[7].Power, 80);
    EXPECT_EQ(FieldView(r.Pens[2].Name), u"Blue");
    EXPECT_EQ(FieldView(r.Shoulder.ShoulderName), u"NARROW");
    EXPECT_EQ(r.DPI, 500u);
    EXPECT_EQ(r.LanguageOffset, 4000);
}

TEST_F(ProfileFile, MissingFileAndUnwritablePath) {
    EngraverDevMode r = defaults;
    EXPECT_EQ(LoadDevModeFile(folder.File(L"none.las").c_str(), r, nullptr), -1);
    // A failed load must leave the caller's record as it was, byte for byte.
    EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0);
    EXPECT_EQ(SaveDevModeFile(folder.File(L"no\\such\\folder.las").c_str(), r), 0);
}

}  // namespace
}  // namespace klv
