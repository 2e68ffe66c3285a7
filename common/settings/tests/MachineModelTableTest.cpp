/*
 * Pins down the machine model table and the lookup that copies rows out of it. Lookup results are
 * traced back to a row index by comparing whole records, so the expectations are written as row
 * numbers. Selected rows are checked value by value, the order of names is rebuilt from runs of
 * single and paired models, and the other table tests check relations between columns over ranges
 * of rows. Inserting or moving a row therefore changes numbers in several tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/Utf16.h"
#include "common/settings/MachineModel.h"

namespace klv {
namespace {

std::u16string NameOf(int row) { return std::u16string(FieldView(MachineModelTable[row].Name)); }

// Compares all bytes of the record, padding included, and gives the first equal row or -1. A name
// would not be enough: rows 12 and 13 are both Model 12 and differ in their width, 8128 against
// 4064.
int RowOf(const MachineModel& found) {
    for (int i = 0; i < kMachineModelCount; ++i)
        if (std::memcmp(&found, &MachineModelTable[i], sizeof found) == 0) return i;
    return -1;
}

TEST(LookupMachineModel, FindsRowsByNameAndHead) {
    struct Case {
        const char16_t* name;
        bool dualHead;
        int found;
        int row;
    };
    // The name picks the first row that carries it, and the flag then follows that row's
    // DualHeadRow. Row 12 holds 13 there, so the flag leads to 13. Row 91 holds 91, so the flag
    // stays there although row 92 has the same name.
    const Case cases[] = {
        {u"Model 12", false, 1, 12},
        {u"Model 12", true, 1, 13},  // the dual-head alternate
        {u"model 12", true, 1, 13},  // letter case is ignored
        {u"MODEL 48", false, 1, 66},
        {u"Model 48", true, 1, 67},
        {u"BRX6.60", false, 1, 91},  // names itself as its alternate
        {u"brx6.60", true, 1, 91},
        {u"ZRV9.150D", true, 1, 95},  // no alternate: the flag changes nothing
        {u"Model 57", true, 1, 82},
        {u"INVALID MACHINE", false, 1, 0},
        {u"Model 12 ", false, 0, 0},  // no partial or padded matches
        {u"UNKNOWN DRIVERNAME", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const Case& c : cases) {
        MachineModel found;
        // The fill pattern makes a match depend on the lookup writing the whole record. A miss
        // must write too: it returns 0 and leaves row 0 in the target, so only the return value
        // tells an unknown name from INVALID MACHINE, which returns 1.
        std::memset(&found, 0xAB, sizeof found);
        EXPECT_EQ(LookupMachineModel(c.name, &found, c.dualHead), c.found) << ToUtf8(c.name);
        EXPECT_EQ(RowOf(found), c.row) << ToUtf8(c.name) << (c.dualHead ? " dual" : "");
    }
}

TEST(LookupMachineModel, MissingTargetOrNameIsHandled) {
    // With no target even a known name counts as not found. With a target but no name, the call
    // fails and the target still receives row 0, as for an unknown name.
    EXPECT_EQ(LookupMachineModel(u"Model 12", nullptr, false), 0);
    MachineModel found;
    EXPECT_EQ(LookupMachineModel(nullptr, &found, false), 0);
    EXPECT_EQ(RowOf(found), 0);
}

// The rows whose every value is fixed; the columns in table order from
// DualHeadMaxSpeed to MaxZMils.
TEST(MachineModelTable, FixedRowsHoldTheirValues) {
    struct Fixed {
        int row;
        const char16_t* name;
        std::vector<int32_t> columns;
        const char16_t* library;
    };
    const Fixed rows[] = {
        {0,
         u"INVALID MACHINE",
         {0, 10, 10, 10, 10, 10, 10, 10, 1000, 1000, 255, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         u""},
        {1,
         u"Model 01",
         {0, 1680, 40, 40, 2921, 4318, 11684, 17272, 1000, 1000, 255, 0, 1, 0,
          0, 0,    0,  0,  0,    0,    0,     1,     0,    0,    0,   2, 2, 0},
         u""},
        {12,
         u"Model 12",
         {5000, 6480, 20, 10, 4572,  8128, 18000, 32000, 1000, 1000, 3, 1, 0, 0,
          0,    1,    1,  13, 10000, 9500, 9750,  0,     0,    0,    0, 5, 5, 8000},
         u""},
        {13,
         u"Model 12",
         {5000, 6480, 20, 10, 4572,  4064, 18000, 16000, 1000, 1000, 6, 1, 0, 0,
          0,    1,    1,  13, 10000, 9500, 9750,  0,     0,    0,    0, 5, 5, 8000},
         u""},
        {57,
         u"Model 42",
         {0, 6480, 10, 10, 4572,  8128, 18000, 32000, 1000, 1000, 60, 0, 0, 0,
          0, 1,    0,  0,  10000, 9500, 9750,  0,     1,    4,    0,  5, 7, 8000},
         u""},
        {66,
         u"Model 48",
         {6480, 10000, 28, 10, 4572,  8128, 18000, 32000, 1000, 1000, 88, 1, 0, 0,
          0,    1,     1,  67, 10000, 9500, 9750,  0,     0,    4,    1,  6, 9, 8000},
         u""},
        {82,
         u"Model 57",
         {0, 5000, 10, 5, 3048,  4064,  12000, 16000, 1000, 1000, 83, 1, 0,  0,
          0, 1,    0,  0, 20930, 18930, 19930, 0,     0,    5,    0,  7, 11, 4000},
         u""},
        {91,
         u"BRX6.60",
         {10000, 10000, 10, 10, 4572,  8128,  18000, 32000, 1000, 1000, 23, 1, 0,  0,
          0,     1,     0,  91, 20880, 18880, 19880, 0,     0,    6,    0,  8, 12, 8000},
         u"KLVGUI.DLL"},
        {95,
         u"ZRV9.150D",
         {10000, 10000, 10, 10, 6096,  9144,  24000, 36000, 1000, 1000, 38, 1, 0,  0,
          0,     1,     0,  0,  20880, 18880, 19880, 0,     0,    6,    1,  8, 12, 12000},
         u"ZRVGUI.DLL"},
    };
    for (const Fixed& f : rows) {
        const MachineModel& m = MachineModelTable[f.row];
        EXPECT_EQ(NameOf(f.row), f.name) << "row " << f.row;
        std::vector<int32_t> actual(28);
        // Reads 28 consecutive four-byte values starting at DualHeadMaxSpeed, so these columns
        // must stay adjacent, in this order and of this type. Adding a column between them shifts
        // all that follow, and both counts of 28 and each list above must change with it.
        std::memcpy(actual.data(), &m.DualHeadMaxSpeed, 28 * sizeof(int32_t));
        EXPECT_EQ(actual, f.columns) << "row " << f.row;
        EXPECT_EQ(FieldView(m.SettingsLibrary), std::u16string_view(f.library)) << "row " << f.row;
    }
}

// Builds the list of names row by row from number ranges, so the place of a name in the list is
// its row number.
TEST(MachineModelTable, NamesFollowTheTableOrder) {
    std::vector<std::u16string> expected = {u"INVALID MACHINE"};
    auto model = [](int n) {
        char name[16];
        std::snprintf(name, sizeof name, "Model %02d", n);
        return WidenAscii(name);
    };
    auto singles = [&](int from, int to) {
        for (int n = from; n <= to; ++n) expected.push_back(model(n));
    };
    // Adds each name twice in a row, for two neighbouring rows under one name: pairs(12, 17) fills
    // rows 12 to 23.
    auto pairs = [&](int from, int to) {
        for (int n = from; n <= to; ++n) {
            expected.push_back(model(n));
            expected.push_back(model(n));
        }
    };
    // Together these runs fill rows 1 to 84. Moving a number from singles to pairs pushes each
    // later name down by one row.
    singles(1, 11);
    pairs(12, 17);
    singles(18, 29);
    pairs(30, 36);
    singles(37, 39);
    pairs(40, 41);
    singles(42, 42);
    pairs(43, 45);
    singles(46, 47);
    pairs(48, 52);
    singles(53, 53);
    pairs(54, 55);
    singles(56, 59);
    for (const char16_t* name :
         {u"TBR2.30", u"TBR2.30", u"TBR3.50", u"TBR3.50", u"BRX3.60", u"BRX4.60", u"BRX6.60", u"BRX6.60",
          u"BRX6.120D", u"BRX6.120D", u"ZRV9.150D", u"ZRV12.150D", u"GXA3.60", u"GXA4.60", u"GXA6.60"})
        expected.push_back(name);
    // Must stop the test on a mismatch, because the loop below indexes the list up to
    // kMachineModelCount. Row 0, 84 numbered rows and 15 named ones make 100.
    ASSERT_EQ(expected.size(), static_cast<size_t>(kMachineModelCount));
    for (int i = 0; i < kMachineModelCount; ++i) EXPECT_EQ(NameOf(i), expected[i]) << "row " << i;
}

TEST(MachineModelTable, PairsAndAlternatesAreConsistent) {
    for (int i = 1; i < kMachineModelCount; ++i) {
        const MachineModel& m = MachineModelTable[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // The range is asserted before DualHeadRow serves as an index below; a failure ends the
        // test instead of reading outside the table.
        ASSERT_GE(m.DualHeadRow, 0);
        ASSERT_LT(m.DualHeadRow, kMachineModelCount);
        // Zero can mean "no alternate" because row 0 is the invalid machine and so is never a real
        // alternate.
        if (m.DualHeadRow == 0) continue;
        const MachineModel& alternate = MachineModelTable[m.DualHeadRow];
        EXPECT_EQ(NameOf(m.DualHeadRow), NameOf(i));
        // This makes the link stable: following it from row 12 gives 13, and following it again
        // stays on 13.
        EXPECT_EQ(alternate.DualHeadRow, m.DualHeadRow) << "an alternate names itself";
        EXPECT_GT(m.DualHeadMaxSpeed, 0);
        // A row that is its own alternate, such as 91, has nothing to halve. For a separate
        // alternate the width halves in both units: row 12 has 8128 and 32000, row 13 has 4064 and
        // 16000.
        if (m.DualHeadRow != i) {
            EXPECT_EQ(m.DualHeadRow, i + 1) << "the alternate follows its single-head row";
            EXPECT_EQ(alternate.FieldWidth, m.FieldWidth / 2);
            EXPECT_EQ(alternate.FieldWidthMils, m.FieldWidthMils / 2);
            EXPECT_NE(alternate.MachineID, m.MachineID);
        }
    }
}

TEST(MachineModelTable, GenerationsAndClassesStayInTheirBands) {
    struct Band {
        int first, last;
        std::vector<int> generations, classes;
    };
    // The bands join without a gap from row 1 to row 99. Row 0 is left out, since no band accepts
    // its generation of 0. A new row needs a band that covers it, or these checks pass it by.
    const Band bands[] = {
        {1, 11, {2, 4}, {2, 3, 4}},
        {12, 80, {5, 6}, {5, 7, 8, 9, 10}},
        {81, 84, {7}, {5, 11}},
        {85, 99, {8}, {12}},
    };
    auto in = [](int v, const std::vector<int>& set) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    for (const Band& band : bands) {
        for (int i = band.first; i <= band.last; ++i) {
            const MachineModel& m = MachineModelTable[i];
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_TRUE(in(m.Generation, band.generations)) << m.Generation;
            EXPECT_TRUE(in(m.UiClass, band.classes)) << m.UiClass;
            EXPECT_EQ(m.StepsPerInchX, 1000);
            EXPECT_EQ(m.StepsPerInchY, 1000);
            // The nominal value is the midpoint in whole numbers: row 82 gives (20930 + 18930) / 2
            // = 19930.
            EXPECT_EQ(m.RotaryNominal, (m.RotaryMax + m.RotaryMin) / 2);
            // Comparing two conditions checks both directions: a row of this class must name a
            // library, and a row of another class must leave the name empty.
            EXPECT_EQ(m.SettingsLibrary[0] != u'\0', m.UiClass == kUiClassSettingsLibrary);
            EXPECT_EQ(m.MaxZMils == 0, i <= 11) << "only the oldest models lack Z";
            EXPECT_GE(m.Family, 0);
            EXPECT_LE(m.Family, 6);
            if (m.TwoBeam && m.Generation == 6) {
                EXPECT_EQ(m.UiClass, 9);
            }
            if (m.PulsedLaser && m.Generation <= 6) {
                EXPECT_TRUE(m.UiClass == 7 || m.UiClass == 10);
            }
        }
    }
}

// The field view page set (class 8) belongs to one model; its generation-6
// single-beam kin get the three-page set with the engraving field page.
TEST(MachineModelTable, OnlyRow65HasTheFieldViewPageSet) {
    constexpr int kFieldViewClass = 8;
    constexpr int kStandardClass = 5;
    constexpr int kNoPagesClass = 6;
    for (int i = 0; i < kMachineModelCount; ++i) {
        const MachineModel& m = MachineModelTable[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // Fails both when another row takes class 8 and when row 65 loses it.
        EXPECT_EQ(m.UiClass == kFieldViewClass, i == 65);
        EXPECT_NE(m.UiClass, kNoPagesClass) << "a model of this class would get no driver pages";
        if (i != 65 && m.Generation == 6 && !m.TwoBeam && !m.PulsedLaser) {
            EXPECT_EQ(m.UiClass, kStandardClass);
        }
    }
    // The field view page draws a 16 x 12 inch field: its ruler and origin
    // limits (16000 x 12000 mils) are those of the model's own field.
    const MachineModel& fieldView = MachineModelTable[65];
    // The same size is stated in tenths of a millimetre and in mils: 16 inches are 406.4 mm, hence
    // 4064 beside 16000.
    EXPECT_EQ(fieldView.FieldWidth, 4064);
    EXPECT_EQ(fieldView.FieldHeight, 3048);
    EXPECT_EQ(fieldView.FieldWidthMils, 16000);
    EXPECT_EQ(fieldView.FieldHeightMils, 12000);
}

}  // namespace
}  // namespace klv
