// Engraver settings files on disk through the system's profile functions,
// as the pages' Load and Save write and read them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/base/Utf16.h"
#include "common/framework/tests/win/TestSupport.h"
#include "settingsui/win/SettingsFileDialogs.h"

namespace klv::zrvgui {
namespace {

// The memset comes first so that fields not named below hold zero, and Size is set after it
// because the memset would wipe it. Both tests start from this block.
PrinterSettings Block() {
    PrinterSettings b;
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = 40;
    b.MaxSpeed = 10000;
    b.MaxZMils = 12000;
    b.DriverMode = kSettingsCallerDriver;
    b.RasterDir = 'E';
    b.PrintDir = 'U';
    b.MaterialCode = 9001;
    b.MaterialThickness = 250;
    CopyToField(b.Shoulder.ShoulderName, u"SUPER WIDE");
    // Each field has its own base, so pen 2 holds 102, 202 and 302. A pen or field stored in the
    // wrong place then shows up in the comparisons.
    for (int i = 0; i < kPrinterSettingsPens; ++i) {
        b.Pens[i].Power = 100 + i;
        b.Pens[i].Speed = 200 + i;
        b.Pens[i].Rate = 300 + i;
    }
    return b;
}

TEST(SettingsFileOnDisk, ASavedFileIsEmptiedFirstAndReadsBackWhole) {
    const std::wstring path = test::ProgramFolder() + L"\\disk-test.las";
    // The planted section [Other] shows whether the writer empties the file: had it merely added
    // its own section, this one would still be there.
    ASSERT_TRUE(test::WriteFileBytes(
        path, {'[', 'O', 't', 'h', 'e', 'r', ']', '\r', '\n', 'A', '=', '1', '\r', '\n'}));
    const PrinterSettings written = Block();
    ASSERT_EQ(WriteEngraverSettingsFile(path.c_str(), written), 1);
    // With a null section name the call returns the section names one after another, with a null
    // after each. The wstring below stops at the first null, so it compares the first name.
    wchar_t sections[64] = {};
    ::GetPrivateProfileStringW(nullptr, nullptr, L"", sections, 64, path.c_str());
    EXPECT_EQ(std::wstring(sections), L"ZRV12.150D");  // the old section went with the emptied file

    // The block to read into carries just the size, the machine with its limits and the driver
    // mode. The values checked below start at zero and must come from the file.
    PrinterSettings read;
    std::memset(&read, 0, sizeof read);
    read.Size = kPrinterSettingsSize;
    read.MachineID = 40;
    read.MaxSpeed = 10000;
    read.MaxZMils = 12000;
    read.DriverMode = kSettingsCallerDriver;
    ASSERT_EQ(ReadEngraverSettingsFile(nullptr, path.c_str(), read), 1);
    EXPECT_EQ(std::u16string(FieldView(read.Shoulder.ShoulderName)), u"SUPER WIDE");
    EXPECT_EQ(read.MaterialCode, 9001u);
    EXPECT_EQ(read.MaterialThickness, 250u);
    EXPECT_EQ(read.RasterDir, uint32_t{'E'});
    EXPECT_EQ(read.PrintDir, uint32_t{'U'});
    for (int i = 0; i < kPrinterSettingsPens; ++i) {
        EXPECT_EQ(read.Pens[i].Power, written.Pens[i].Power);
        EXPECT_EQ(read.Pens[i].Speed, written.Pens[i].Speed);
        EXPECT_EQ(read.Pens[i].Rate, written.Pens[i].Rate);
    }
    ::DeleteFileW(path.c_str());
}

TEST(SettingsFileOnDisk, AFileThatCannotBeOpenedOrCreatedGivesZero) {
    // The folder does not exist, so opening and creating both fail.
    const std::wstring missing = test::ProgramFolder() + L"\\no-such-folder\\x.las";
    PrinterSettings block = Block();
    const PrinterSettings before = block;
    EXPECT_EQ(ReadEngraverSettingsFile(nullptr, missing.c_str(), block), 0);
    // A failed read must leave the caller's block as it was.
    EXPECT_EQ(0, std::memcmp(&block, &before, sizeof block));
    EXPECT_EQ(WriteEngraverSettingsFile(missing.c_str(), block), 0);
}

}  // namespace
}  // namespace klv::zrvgui
