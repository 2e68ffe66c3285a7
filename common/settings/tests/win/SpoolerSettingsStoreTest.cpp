/*
 * Runs the settings store against a test spooler that keeps stored records by printer and level,
 * counts writes and can make a level fail. Tests plant a record with Store, call GetPrinterDevMode
 * or SaveToRegistry through a real handle, and read the result back with Stored and the write
 * counts. Messages to the user go through a separate program whose log the fixture reads. Two
 * further tests cover reading registry values and printer names.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/MessageCommandLine.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

const wchar_t kPrinter[] = L"Engraver";

// Folder of the running test program, without the closing backslash. The message program is
// expected beside it.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

class SettingsStore : public ::testing::Test {
protected:
    // The order counts: the reset comes before the printer is added, the message program must lie
    // in subfolder 3 of the driver directory before a test can trigger a message, and the defaults
    // need the open handle to learn the printer's model.
    void SetUp() override {
        GetDesktopWindow();  // brings up the desktop shell the messages go through
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, L"Model 12", L"ZRV-1"));
        KlvSpoolSetDriverDirectory(folder.Path().c_str());
        const std::wstring messageFolder = folder.File(L"3");
        CreateDirectoryW(messageFolder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\KLVMSG.exe").c_str(),
                              (messageFolder + L"\\KLVMSG.EXE").c_str(), FALSE));
        ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, nullptr));
        SetDefaultDevMode(printer, &defaults);
    }
    // Test teardown also runs when an assertion ended SetUp early, so the handle may still be null
    // here.
    void TearDown() override { ClosePrinter(printer); }

    // Plants a record directly, past the code under test. It does not add to the write counts, so
    // a count other than zero comes from the store itself.
    void Store(DWORD level, const EngraverDevMode& record) {
        KlvSpoolSetStored(kPrinter, level, &record, sizeof record);
    }
    // False when nothing is stored at the level or the stored size differs, so a caller never
    // compares a partly filled record.
    bool Stored(DWORD level, EngraverDevMode& record) {
        return KlvSpoolGetStored(kPrinter, level, &record, sizeof record) == sizeof record;
    }
    // Lines the message program was started with.
    std::vector<std::u16string> Messages() {
        std::ifstream in(std::string(folder.Path().begin(), folder.Path().end()) + "\\3\\KLVMSG.log",
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string raw = bytes.str();
        std::u16string text(raw.size() / 2, u'\0');
        std::memcpy(text.data(), raw.data(), text.size() * 2);
        std::vector<std::u16string> lines;
        for (size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    test::TestFolder folder{L"spool"};
    HANDLE printer = nullptr;
    EngraverDevMode defaults;
};

TEST_F(SettingsStore, ValidStoredRecordIsCopied) {
    EngraverDevMode stored = defaults;
    stored.Pens[2].Power = 321;
    // The fields the settings library and the driver user interface added.
    stored.HelpShown = 1;
    stored.OriginX = -250;
    stored.OriginY = 4000;
    stored.CurrentPage = 1;
    stored.ZAxisControl = 1;
    stored.Pens[5].Laser = PenLaserBottom;
    Store(2, stored);
    EngraverDevMode r;
    EXPECT_EQ(GetPrinterDevMode(printer, &r, true), 1);
    // The whole record is compared, so a field added later is covered without a line of its own.
    EXPECT_EQ(std::memcmp(&r, &stored, sizeof r), 0);
    EXPECT_EQ(r.OriginX, -250);
    EXPECT_EQ(r.Pens[5].Laser, PenLaserBottom);
    EXPECT_TRUE(Messages().empty());
    // A plain read must not write the record back.
    EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), 0u);
}

TEST_F(SettingsStore, RecordOfAnotherBuildIsResetAndTheUserTold) {
    EngraverDevMode foreign = defaults;
    // Only the version stamp marks the record as foreign. The changed power shows that none of its
    // values survive the reset.
    CopyToField(foreign.VersionStamp, u"KLV2000 driver 3.9.0");
    foreign.Pens[0].Power = 999;
    Store(2, foreign);
    // The user's own copies of the printer settings. They are created first so that finding them
    // gone later proves the reset removed them.
    const std::wstring keys[] = {L"Printers\\DevModePerUser\\Engraver", L"Printers\\DevModes2\\Engraver"};
    for (const std::wstring& key : keys) {
        HKEY created;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, key.c_str(), &created), ERROR_SUCCESS);
        RegCloseKey(created);
    }

    EngraverDevMode r;
    EXPECT_EQ(GetPrinterDevMode(printer, &r, true), 0);
    // The return value 0 tells the caller that these are defaults and not the stored settings, yet
    // the record is complete and usable.
    EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0);

    const auto lines = Messages();
    ASSERT_EQ(lines.size(), 1u);
    MessageRequest shown;
    // Parses the logged line with the parser for message command lines, so this also checks that
    // text, caption and flags survive the quoting. Just the first sentence, 41 characters, is
    // compared.
    ASSERT_TRUE(ParseMessageCommandLine(lines[0], shown)) << ToUtf8(lines[0]);
    EXPECT_EQ(shown.text.substr(0, 41), u"Another user updated this printer driver.");
    EXPECT_EQ(shown.caption, u"KLV Printer Driver");
    EXPECT_EQ(shown.flags, static_cast<uint32_t>(MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL));

    for (const std::wstring& key : keys) {
        HKEY opened;
        EXPECT_NE(RegOpenKeyW(HKEY_CURRENT_USER, key.c_str(), &opened), ERROR_SUCCESS) << "key left behind";
    }
    // The defaults replace the foreign record at all three levels, with one write at each.
    for (DWORD level : {2u, 8u, 9u}) {
        EngraverDevMode written;
        ASSERT_TRUE(Stored(level, written)) << level;
        EXPECT_EQ(std::memcmp(&written, &defaults, sizeof written), 0) << level;
        EXPECT_EQ(KlvSpoolWriteCount(kPrinter, level), 1u) << level;
    }

    // Without the flag the reset is quiet.
    Store(2, foreign);
    // The foreign record had to be stored again because the first reset replaced it. The log still
    // holds the one line from before, so a count of 1 means that no second message was sent.
    EXPECT_EQ(GetPrinterDevMode(printer, &r, false), 0);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(SettingsStore, StoredSettingsFileOverridesStoredValues) {
    const std::wstring las = folder.File(L"job.las");
    {
        std::ofstream file(std::string(las.begin(), las.end()));
        file << "[Model 12]\r\nPenPowers=77 66\r\n";
    }
    EngraverDevMode stored = defaults;
    stored.Pens[0].Power = 5;
    CopyToField(stored.SettingsFile, std::u16string(las.begin(), las.end()));
    Store(2, stored);
    // Fetches twice, since the file must win every time the record is read and not just the first.
    // The stored 5 gives way to the file's 77.
    for (int fetch = 0; fetch < 2; ++fetch) {
        EngraverDevMode r;
        EXPECT_EQ(GetPrinterDevMode(printer, &r, false), 1);
        EXPECT_EQ(r.Pens[0].Power, 77);
        EXPECT_EQ(r.Pens[1].Power, 66);
    }
}

TEST_F(SettingsStore, SaveWritesAllThreeStoresOrSaysItDidNot) {
    EngraverDevMode record = defaults;
    record.Mirror = 1;
    struct Case {
        DWORD failing;
        int result;
        DWORD writes2;
        DWORD writes8;
        DWORD writes9;
    };
    // When level 9 fails, levels 2 and 8 keep what was written: the result 0 says that the save is
    // incomplete, not that nothing changed.
    const Case cases[] = {
        {0, 1, 1, 1, 1},
        {2, 0, 0, 0, 0},  // nothing fetched: no store is touched
        {9, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Clears write counts and failing levels from the case before. It also drops the printer,
        // which is added again under the same name so that the handle from SetUp still finds it.
        KlvSpoolReset();
        KlvSpoolAddPrinter(kPrinter, L"Model 12", L"ZRV-1");
        // Gives level 8 a known record with Mirror off, so the check below can tell an untouched
        // record from a written one.
        Store(8, defaults);
        if (c.failing) KlvSpoolFailLevel(c.failing, TRUE);
        EXPECT_EQ(SaveToRegistry(printer, &record), c.result) << c.failing;
        EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 2), c.writes2) << c.failing;
        EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 8), c.writes8) << c.failing;
        EXPECT_EQ(KlvSpoolWriteCount(kPrinter, 9), c.writes9) << c.failing;
        EngraverDevMode global;
        ASSERT_TRUE(Stored(8, global));
        EXPECT_EQ(global.Mirror, c.writes8 ? 1 : 0) << "global default kept unless written";
    }
    EXPECT_EQ(SaveToRegistry(printer, nullptr), 0);
}

// The dirty flag marks one sheet's edits: it is never stored, and a stored
// record that carries it (an older build saved it set) starts a sheet clean.
TEST_F(SettingsStore, TheDirtyFlagIsNeitherStoredNorReadBack) {
    EngraverDevMode edited = defaults;
    edited.Mirror = 1;
    edited.SettingsDirty = 1;
    ASSERT_EQ(SaveToRegistry(printer, &edited), 1);
    for (DWORD level : {2u, 8u, 9u}) {
        EngraverDevMode stored;
        ASSERT_TRUE(Stored(level, stored)) << level;
        EXPECT_EQ(stored.Mirror, 1) << level;
        EXPECT_EQ(stored.SettingsDirty, 0) << level;
    }
    // Plants the flag directly, because SaveToRegistry would clear it. Mirror stays 1 in both
    // directions, which shows that only the flag is dropped.
    Store(2, edited);
    EngraverDevMode r;
    EXPECT_EQ(GetPrinterDevMode(printer, &r, false), 1);
    EXPECT_EQ(r.Mirror, 1);
    EXPECT_EQ(r.SettingsDirty, 0);
}

// A value is read only when it has the type asked for and fits the buffer;
// otherwise the buffer is left as it was.
TEST_F(SettingsStore, RegistryValuesAreReadOnlyWithTheirTypeAndSize) {
    const wchar_t kKey[] = L"Software\\KLV\\SettingsStoreTest";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t text[] = L"C:\\Data";
    const DWORD number = 42;
    RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);

    struct Case {
        const wchar_t* name;
        DWORD type;
        DWORD size;
        int result;
    };
    // Sizes are in bytes. The text has seven characters and a terminator, 16 bytes in all, so a
    // buffer of exactly 16 is accepted and one of 14 is refused as a whole, not cut. Asking for
    // REG_BINARY does not match other types either.
    const Case cases[] = {
        {L"Text", REG_SZ, 64, 1},
        {L"Text", REG_SZ, sizeof text, 1},
        {L"Text", REG_SZ, sizeof text - 2, 0},  // longer than the buffer
        {L"Text", REG_DWORD, 64, 0},            // another type
        {L"Number", REG_DWORD, 4, 1},
        {L"Number", REG_SZ, 64, 0},
        {L"Number", REG_BINARY, 64, 0},
        {L"Missing", REG_SZ, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.size);
        unsigned char buffer[64];
        // A known pattern over the whole buffer makes a partial write visible.
        std::memset(buffer, 0xA5, sizeof buffer);
        // The size goes in by pointer, so the call gets a copy and the table stays constant.
        DWORD size = c.size;
        EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kKey, c.name, buffer, &size, c.type), c.result);
        if (c.result == 0) {
            for (unsigned char b : buffer) ASSERT_EQ(b, 0xA5) << "a refused value leaves the buffer alone";
        }
    }
    // The table checks just the return values of successful reads; this read checks that the value
    // itself arrives.
    DWORD read = 0;
    DWORD size = sizeof read;
    ASSERT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kKey, L"Number", &read, &size, REG_DWORD), 1);
    EXPECT_EQ(read, 42u);
    // The key lives in the real user registry and has to be removed by the test.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

TEST_F(SettingsStore, PrinterNamesComeFromLevelTwo) {
    wchar_t name[32];
    EXPECT_EQ(GetPrinterDriverName(printer, name), 1);
    EXPECT_STREQ(name, L"Model 12");
    // Room for three characters and the terminator: a long printer name is cut to Eng and the call
    // still succeeds.
    wchar_t shortName[4];
    EXPECT_EQ(GetPrinterName(printer, shortName, 4), 1);
    EXPECT_STREQ(shortName, L"Eng");
    // With level 2 failing, both calls return 0 but replace the old text with a fixed placeholder,
    // so a caller that ignores the result does not show the name of another printer.
    KlvSpoolFailLevel(2, TRUE);
    EXPECT_EQ(GetPrinterDriverName(printer, name), 0);
    EXPECT_STREQ(name, L"UNKNOWN DRIVERNAME");
    EXPECT_EQ(GetPrinterName(printer, name, 32), 0);
    EXPECT_STREQ(name, L"UNKNOWN CONTROLPANELNAME");
}

}  // namespace
}  // namespace klv
