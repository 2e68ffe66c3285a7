// Reads against real databases: languages, materials, lists, texts, free
// codes and searches.
#include <gtest/gtest.h>

#include "common/materials/DatabaseText.h"
#include "common/materials/tests/EmbeddedDatabases.h"

namespace klv::test {
namespace {

// With the default schema (German, Dutch, Pelmocode, Enabled, English,
// French) the languages are English, French, German, Dutch.
constexpr int kEnglish = 0;
// The index follows the reading order, not the column order: reading starts behind Pelmocode with
// English and French, then wraps round to German and Dutch. German is the first column of the
// table and still gets index 2.
constexpr int kGerman = 2;

std::string Number(int32_t n) { return std::to_string(n); }

// The row goes to the database that databaseOfCode picks for the code, so a test can mix codes
// such as 100 and 9000 without naming a database. The flag is stored as the letter T or F.
// Have3DEntry is left out; the test that needs it updates the row afterwards.
void AddMaterial(EmbeddedDatabases& dbs, int32_t code, int32_t category, bool enabled = true) {
    dbs.exec(databaseOfCode(code), "INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (" +
                                       Number(code) + ", " + Number(category) + ", '" +
                                       (enabled ? "T" : "F") + "')");
}

// The names are pasted between single quotes as they come, so a name with an apostrophe cannot go
// through here; the O'Brien row below has its own INSERT with doubled quotes. Enabled is T in the
// names row even if the material itself was added as disabled.
void AddName(EmbeddedDatabases& dbs, int32_t code, const std::string& english,
             const std::string& german = "") {
    dbs.exec(databaseOfCode(code), "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English, German) VALUES (" +
                                       Number(code) + ", 'T', '" + english + "', '" + german + "')");
}

// GoogleTest builds a new fixture object for each test, so f and expectedErrors start afresh. The
// ASSERT in SetUp keeps the test body from running when the databases do not open.
struct Reads : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(f.db.openDatabases(kAllDatabases)); }
    void TearDown() override {
        // Closing comes before the count, so an error reported during the close is counted as
        // well.
        EXPECT_EQ(f.db.Close(), 0);
        EXPECT_EQ(f.host.errorCount(), expectedErrors) << f.host.lastErrorUtf8();
    }
    Fixture f;
    // How many errors the host must have received by the end of the test. At 0, a reported error
    // fails the test even if the call that caused it returned true.
    size_t expectedErrors = 0;
};

TEST_F(Reads, LanguagesFollowTheCodeColumnThenWrapAround) {
    ASSERT_EQ(f.db.languageColumnCount(), 4);
    EXPECT_TRUE(f.db.languageColumnsRead());
    const char* expected[] = {"ENGLISH", "FRENCH", "GERMAN", "DUTCH"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.db.languageColumn(i), expected[i]);
    EXPECT_EQ(f.db.languageColumn(7), "ENGLISH");  // beyond the list: the first
    EXPECT_EQ(f.db.languageIndex(u"GERMAN"), 2);
    EXPECT_EQ(f.db.languageIndex(u"German"), -1);   // callers pass upper case
    EXPECT_EQ(f.db.languageIndex(u"ENABLED"), -1);  // the flag column is no language
}

TEST_F(Reads, MaterialRowFillsItsFieldsAndLeavesTheOthers) {
    // The literal for Notes is split because a hex escape takes in all hex digits that follow it,
    // and the e after the sharp s would become part of the escape. The number -858993460 is
    // 0xCCCCCCCC as a signed 32-bit value.
    f.dbs.exec(
        kCustomerDatabase,
        "INSERT INTO MATERIALS (Pelmocode, CategoryID, PrintMode, TaperIndex, DitherType, PrintDirec, "
        "VectorCutPPI, VectorMarkPPI, ImageDensity, ReductionWidth, FilterUtil, VectorShallowCutDepth, "
        "VectorDeepCutDepth, WarningFlags, Enabled, EnhancedMode, Have3DEntry, DoExport, Notes) VALUES "
        "(9010, 900, 2, 3, 1, -1, 700, 300, 4, 12, 5, 1000, 6350, -858993460, 'T', 'T', 'F', 'F', "
        "'Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC')");
    MaterialRecord record;
    initMaterial(record);
    // A marker value: reading the MATERIALS row must not reset fields that are filled from other
    // tables.
    record.MaterialThickness = 77;  // not a MATERIALS column
    ASSERT_TRUE(f.db.readMaterial(9010, record));
    EXPECT_EQ(record.PrintMode, 2);
    EXPECT_EQ(record.TaperIndex, 3);
    EXPECT_EQ(record.DitherType, 1);
    EXPECT_EQ(record.PrintDirec, -1);
    EXPECT_EQ(record.VectorCutPPI, 700);
    EXPECT_EQ(record.VectorMarkPPI, 300);
    EXPECT_EQ(record.ImageDensity, 4);
    EXPECT_EQ(record.ReductionWidth, 12);
    EXPECT_EQ(record.FilterUtil, 5);
    EXPECT_EQ(record.VectorShallowCutDepth, 1000);
    EXPECT_EQ(record.VectorDeepCutDepth, 6350);
    EXPECT_EQ(record.WarningFlags, 0);  // 0xCCCCCCCC reads as no warnings
    EXPECT_EQ(record.EnhancedMode, 1);
    EXPECT_EQ(record.Have3DEntry, 0);
    // The field is the reverse of its column: DoExport F gives noExport 1.
    EXPECT_EQ(record.noExport, 1);
    EXPECT_EQ(record.Notes,
              u"Gr\u00FC\u00DF"
              "e \u20AC");
    EXPECT_EQ(record.MaterialThickness, 77);
}

TEST_F(Reads, PowerSettingsConvertPercentAndDefaultWithoutARow) {
    f.dbs.exec(
        kStandardDatabase,
        "INSERT INTO PWR_SETTINGS (Pelmocode, PowerSet, ModelNo, RasterTweak, MaxCutDepth, RasterPower, "
        "EnhancedContrast, EnhancedDefinition, EnhancedDensity, VectorMarkPower, VectorShallowCutPower, "
        "VectorDeepCutPower, RasterSpeed, VectorMarkSpeed, VectorShallowCutSpeed, VectorDeepCutSpeed) "
        "VALUES (120, 8, 'K', -12, 3175, 55.5, 12.25, 3, 0.5, 20, 80, 95.125, 100, 7.5, 2, 1.25)");
    PowerSettingsRecord power;
    initPowerSettings(power);
    ASSERT_TRUE(f.db.readPowerSettings(120, 8, 'K', power));
    EXPECT_EQ(power.RasterTweak, -12);
    EXPECT_EQ(power.MaxCutDepth, 3175);
    // Powers and speeds are held as hundredths, so 55.5 becomes 5550 and a speed of 7.5 becomes
    // 750. The three Enhanced values are held as tenths, while RasterTweak and MaxCutDepth are
    // taken over unscaled.
    EXPECT_EQ(power.RasterPower, 5550);
    EXPECT_EQ(power.EnhancedContrast, 123);  // tenths: 122.5 rounds away from zero
    EXPECT_EQ(power.EnhancedDefinition, 30);
    EXPECT_EQ(power.EnhancedDensity, 5);
    EXPECT_EQ(power.VectorMarkPower, 2000);
    EXPECT_EQ(power.VectorShallowCutPower, 8000);
    // 95.125 gives 9512.5, an exact tie that goes up to 9513. Rounding to the even neighbour would
    // give 9512 here and 122 for the contrast, so both values pin the rounding rule.
    EXPECT_EQ(power.VectorDeepCutPower, 9513);
    EXPECT_EQ(power.RasterSpeed, 10000);
    EXPECT_EQ(power.VectorMarkSpeed, 750);
    EXPECT_EQ(power.VectorShallowCutSpeed, 200);
    EXPECT_EQ(power.VectorDeepCutSpeed, 125);
    EXPECT_EQ(power.stored, 1);

    // A missing row is no failure: the call returns true, sets stored to 0 and fills in defaults.
    // The record still holds the values of set 8, so these checks also show that they are
    // overwritten.
    ASSERT_TRUE(f.db.readPowerSettings(120, 9, 'K', power));
    EXPECT_EQ(power.stored, 0);
    EXPECT_EQ(power.RasterPower, 10000);
    EXPECT_EQ(power.VectorMarkSpeed, 1000);

    // A letter that could end the quoted text never reaches a statement.
    power.RasterPower = 1;
    // The refused call returns false, leaves the marker 1 in place and reports nothing to the
    // host, since expectedErrors stays 0.
    EXPECT_FALSE(f.db.readPowerSettings(120, 8, '\'', power));
    EXPECT_EQ(power.RasterPower, 1);
}

TEST_F(Reads, LoadingAMaterialWithoutA3DEntryClearsTheCalibration) {
    AddMaterial(f.dbs, 9020, 900);
    // The calibration row exists, but the material's Have3DEntry flag is not set. The flag
    // decides, not the row, so the stored 5 and 6 must not show up in the first load.
    f.dbs.exec(kCustomerDatabase, "INSERT INTO PWR_3D_CAL (Pelmocode, Val0, Val15) VALUES (9020, 5, 6)");
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode, MaterialThickness, RasterIntensity, "
               "VectorMarkIntensity, VectorCutIntensity) VALUES (1, 9020, 3175, 10, -20, 30)");
    MaterialRecord record;
    initMaterial(record);
    // Filled with a non-zero value so that a load which merely skipped the calibration would leave
    // nines behind and fail.
    for (int32_t& slot : record.calibration) slot = 9;
    ASSERT_TRUE(f.db.loadMaterial(9020, 8, 'K', record));
    for (int32_t slot : record.calibration) EXPECT_EQ(slot, 0);
    EXPECT_EQ(record.MaterialThickness, 3175);
    EXPECT_EQ(record.VectorMarkIntensity, -20);

    // With the flag set, the same row is read. Slot 16 belongs to a column the INSERT left out and
    // comes back as 0.
    f.dbs.exec(kCustomerDatabase, "UPDATE MATERIALS SET Have3DEntry = 'T' WHERE Pelmocode = 9020");
    ASSERT_TRUE(f.db.loadMaterial(9020, 8, 'K', record));
    EXPECT_EQ(record.calibration[0], 5);
    EXPECT_EQ(record.calibration[15], 6);
    EXPECT_EQ(record.calibration[16], 0);
}

TEST_F(Reads, CodeListStopsStoringAtItsRoomButCountsNoMore) {
    for (int32_t code = 9000; code < 9120; ++code) AddMaterial(f.dbs, code, 901);
    int32_t codes[100];
    // The count goes both ways: on entry it is the room in the array, on return the number of
    // codes stored. Of the 120 materials the first 100 fit, 9000 to 9099, and the call still
    // succeeds.
    int32_t count = 100;
    ASSERT_TRUE(f.db.readMaterialCodes(901, codes, count, true));
    EXPECT_EQ(count, 100);
    EXPECT_EQ(codes[0], 9000);
    EXPECT_EQ(codes[99], 9099);
}

TEST_F(Reads, DisabledMaterialIsListedAboveTwentyThousandAndNamedByItsRow) {
    AddMaterial(f.dbs, 9123, 902, false);
    AddMaterial(f.dbs, 9124, 902, true);
    AddMaterial(f.dbs, 9125, 902, false);
    AddName(f.dbs, 9123, "Slate", "Schiefer");
    AddName(f.dbs, 9124, "Acrylic", "Acryl");
    int32_t codes[10];
    int32_t count = 10;
    // With false as the last argument disabled materials are listed too. Their codes come back
    // raised by 20000, so 9123 is reported as 29123 while the enabled 9124 stays as it is.
    ASSERT_TRUE(f.db.readMaterialCodes(902, codes, count, false));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(codes[0], 29123);
    EXPECT_EQ(codes[1], 9124);
    EXPECT_EQ(codes[2], 29125);

    // The list mixes the cases: 29123 and 9124 have names, 29125 has a material row but no names
    // row, and 42 has neither. An entry without a name is kept and gets a text made from its
    // listed code, padded to four digits for 42.
    const int32_t listed[] = {29123, 9124, 29125, 42};
    NameList names;
    ASSERT_TRUE(f.db.readMaterialNames(kGerman, listed, 4, names));
    ASSERT_EQ(names.size(), 4u);
    // Entries without a name row go to the front, the named ones are sorted.
    EXPECT_EQ(names[0].id, 42);
    EXPECT_EQ(names[0].name, "ID#0042");
    EXPECT_EQ(names[1].id, 29125);
    EXPECT_EQ(names[1].name, "ID#29125");
    EXPECT_EQ(names[2].name, "Acryl");
    EXPECT_EQ(names[3].id, 29123);
    EXPECT_EQ(names[3].name, "Schiefer");

    std::u16string name;
    // The raised code is accepted here too and leads to the names row of 9123.
    ASSERT_TRUE(f.db.readMaterialName(29123, kEnglish, name));
    EXPECT_EQ(name, u"Slate");
    NameList enabled;
    // This list leaves out disabled materials, so one of the three in category 902 remains.
    ASSERT_TRUE(f.db.readCategoryMaterials(902, kEnglish, enabled));
    ASSERT_EQ(enabled.size(), 1u);
    EXPECT_EQ(enabled[0].id, 9124);
}

TEST_F(Reads, MaterialCategoryIsZeroWithoutARow) {
    AddMaterial(f.dbs, 9300, 905, false);
    int32_t category = -1;
    bool enabled = true;
    ASSERT_TRUE(f.db.readMaterialCategory(9300, category, &enabled));
    EXPECT_EQ(category, 905);
    EXPECT_FALSE(enabled);
    // A code without a row still makes the call return true. Callers have to look for category 0
    // to notice it, not at the return value.
    ASSERT_TRUE(f.db.readMaterialCategory(9301, category, &enabled));
    EXPECT_EQ(category, 0);
    EXPECT_FALSE(enabled);
}

TEST_F(Reads, CategoriesOfBothDatabasesSortedByName) {
    // The names are chosen so that the language matters: sorted in German the order is Glas, Holz,
    // Meins, whereas in English Mine would stand between Glass and Wood. Category 900 comes from
    // the other database and is sorted in with the rest.
    f.dbs.exec(kStandardDatabase,
               {"INSERT INTO CATEGORIES (CategoryID, English, German) VALUES (5, 'Wood', 'Holz')",
                "INSERT INTO CATEGORIES (CategoryID, English, German) VALUES (6, 'Glass', 'Glas')"});
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO CATEGORIES (CategoryID, English, German) VALUES (900, 'Mine', 'Meins')");
    NameList list;
    ASSERT_TRUE(f.db.readCategories(kGerman, list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Glas");
    EXPECT_EQ(list[1].name, "Holz");
    EXPECT_EQ(list[2].id, 900);
    std::u16string name;
    ASSERT_TRUE(f.db.readCategoryName(900, kEnglish, name));
    EXPECT_EQ(name, u"Mine");
}

TEST_F(Reads, TextsComeFromTheStandardThenTheTextDatabase) {
    f.dbs.exec(kStandardDatabase,
               {"INSERT INTO DB_VERSION (VersionString) VALUES ('2.4 std')",
                "INSERT INTO RES_STRINGS (ResourceID, English) VALUES (8, 'Hot surface')"});
    f.dbs.exec(kTextDatabase, {"INSERT INTO DB_VERSION (VersionString) VALUES ('2.4 text')",
                               "INSERT INTO RES_STRINGS (ResourceID, English) VALUES (10, 'Toxic fumes')",
                               "INSERT INTO RES_STRINGS (ResourceID, English) VALUES (8, 'not this one')"});
    std::u16string version;
    ASSERT_TRUE(f.db.readDbVersion(version, false));
    EXPECT_EQ(version, u"2.4 std");
    ASSERT_TRUE(f.db.readDbVersion(version, true));
    EXPECT_EQ(version, u"2.4 text");
    // The standard database has no text 10, so the text database supplies it. Text 11 is in
    // neither and gives an empty string without an error.
    EXPECT_EQ(f.db.readResourceString(kEnglish, 10), "Toxic fumes");
    EXPECT_EQ(f.db.readResourceString(kEnglish, 11), "");

    std::u16string warnings = u"unchanged";
    // Bit n of the flags stands for text 8 + n: 0x05 has bits 0 and 2 set, which gives texts 8 and
    // 10, joined by a line break. Text 8 is in both databases and the standard one wins.
    ASSERT_TRUE(f.db.readWarningText(0x05, kEnglish, warnings));
    EXPECT_EQ(warnings, u"Hot surface\nToxic fumes");
    warnings = u"unchanged";
    // Bit 7 asks for text 15, which has no row. With no text found the call returns false and
    // leaves the caller's string alone.
    EXPECT_FALSE(f.db.readWarningText(0x80, kEnglish, warnings));
    EXPECT_EQ(warnings, u"unchanged");
}

TEST_F(Reads, NextFreeMaterialCodeFindsTheFirstGap) {
    struct Case {
        const char* what;
        std::vector<int32_t> stored;
        int32_t lowest, highest, expected;
    };
    // A result of -1 means that the range is full. In the last case the range starts at 0, yet 0
    // is passed over because the function returns it for a failed query; 1 is taken, so the answer
    // is 2.
    const Case cases[] = {
        {"gap", {9000, 9001, 9003}, 9000, 9999, 9002},
        {"no rows", {}, 9000, 9999, 9000},
        {"after the last", {9000, 9001}, 9000, 9999, 9002},
        {"full range", {9000, 9001, 9002}, 9000, 9002, -1},
        {"code 0 is never handed out", {1}, 0, 9999, 2},
    };
    for (const Case& c : cases) {
        // Both databases are emptied before each case because AddMaterial files the rows by code,
        // and a leftover row could close the gap the next case looks for.
        f.dbs.exec(kCustomerDatabase, "DELETE FROM MATERIALS");
        f.dbs.exec(kStandardDatabase, "DELETE FROM MATERIALS");
        for (int32_t code : c.stored) AddMaterial(f.dbs, code, 1);
        EXPECT_EQ(f.db.nextFreeMaterialCode(c.lowest, c.highest), c.expected) << c.what;
    }
    // The whole customer range taken.
    f.dbs.exec(kCustomerDatabase, "DELETE FROM MATERIALS");
    // The loop includes 9999, so the last code is taken too and the answer must be -1 rather than
    // 10000, which lies outside the range.
    for (int32_t code = 9000; code <= 9999; ++code) AddMaterial(f.dbs, code, 900);
    EXPECT_EQ(f.db.nextFreeMaterialCode(9000, 9999), -1);
}

TEST_F(Reads, MaterialRangesGiveTheCategoryItsCodes) {
    f.dbs.exec(kStandardDatabase,
               "INSERT INTO MAT_RANGES (CategoryID, LowestCode, HighestCode) VALUES (5, 100, 199)");
    AddMaterial(f.dbs, 100, 5);
    AddMaterial(f.dbs, 101, 5);
    AddMaterial(f.dbs, 9000, 900);
    // Category 5 has the range 100 to 199 with 100 and 101 taken, which gives 102. The other two
    // have no range row: 900 gets the first free code from 9000 up, and 6 gets 1.
    EXPECT_EQ(f.db.readMaterialRanges(5), 102);
    EXPECT_EQ(f.db.readMaterialRanges(900), 9001);
    EXPECT_EQ(f.db.readMaterialRanges(6), 1);
}

TEST_F(Reads, NextFreeIdsOfJobSettingsAndCategories) {
    // In an empty table a start of 0 gives 1, as 0 is not handed out as an id, while a start of
    // 900 is itself free and is returned.
    EXPECT_EQ(f.db.nextFreeId(kNextJobSettingsId, 0), 1);
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 900);
    f.dbs.exec(kCustomerDatabase, {"INSERT INTO CATEGORIES (CategoryID) VALUES (900)",
                                   "INSERT INTO CATEGORIES (CategoryID) VALUES (901)",
                                   "INSERT INTO CATEGORIES (CategoryID) VALUES (903)"});
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 902);
    f.dbs.exec(kCustomerDatabase, "INSERT INTO CATEGORIES (CategoryID) VALUES (902)");
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 904);
    // A stray low id in the customer database does not pull the answer below the start.
    f.dbs.exec(kCustomerDatabase, "INSERT INTO CATEGORIES (CategoryID) VALUES (3)");
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 904);
    f.dbs.exec(kStandardDatabase, {"INSERT INTO CATEGORIES (CategoryID) VALUES (1)",
                                   "INSERT INTO CATEGORIES (CategoryID) VALUES (2)"});
    // With a start of 0 the standard database is asked. It holds 1 and 2, so the answer is 3,
    // although the customer database has a category 3 from the step above.
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 0), 3);
    f.dbs.exec(kCustomerDatabase, {"INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode) VALUES (1, 9000)",
                                   "INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode) VALUES (2, 9001)"});
    EXPECT_EQ(f.db.nextFreeId(kNextJobSettingsId, 0), 3);
    // An unknown kind of id gives -1 and reports no error.
    EXPECT_EQ(f.db.nextFreeId(7, 0), -1);
}

// MATERIALS and CATEGORIES replaced by views whose code does not fit the
// program's SMALLINT: the queries start, then fail while they run.
void BreakCodesAndIds(EmbeddedDatabases& dbs) {
    // The tables go first because a view cannot take the name of an existing table. The row 9000
    // fits and 70000 exceeds the SMALLINT limit of 32767, so a reader that ignored the failure
    // could answer 9001 from the row it did get.
    dbs.exec(kCustomerDatabase,
             {"DROP TABLE MATERIALS", "DROP TABLE CATEGORIES", "CREATE TABLE RAW_CODES (Code INTEGER)",
              "INSERT INTO RAW_CODES (Code) VALUES (9000)", "INSERT INTO RAW_CODES (Code) VALUES (70000)",
              "CREATE VIEW MATERIALS (Pelmocode) AS SELECT CAST(Code AS SMALLINT) FROM RAW_CODES",
              "CREATE VIEW CATEGORIES (CategoryID) AS SELECT CAST(Code AS SMALLINT) FROM RAW_CODES"});
}

TEST_F(Reads, AFailedFreeCodeQueryIsAFailureNotACode) {
    BreakCodesAndIds(f.dbs);
    // 0 stands for a failed query and differs from -1, which means that no code is free. Each of
    // the two calls reports one error, hence the 2 below.
    EXPECT_EQ(f.db.nextFreeMaterialCode(9000, 9999), 0);
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 0);
    expectedErrors = 2;
}

TEST_F(Reads, NameSearchesTakeTheTextAsAParameter) {
    AddMaterial(f.dbs, 9400, 900);
    AddMaterial(f.dbs, 9401, 900);
    AddMaterial(f.dbs, 9402, 900, false);
    AddName(f.dbs, 9400, "Acrylic Cast");
    AddName(f.dbs, 9401, "Acrylic");
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English) VALUES (9402, 'F', "
               "'O''Brien''s; DROP TABLE MATERIALS')");
    f.dbs.exec(kStandardDatabase, "INSERT INTO CATEGORIES (CategoryID, English) VALUES (7, 'Leather')");

    // The search compares whole names and ignores case. The last argument chooses the table: false
    // looks at material names, true at category names, which is why Leather is found with true and
    // not with false.
    EXPECT_TRUE(f.db.searchContaining(kEnglish, u"aCRYLIC", false));
    EXPECT_FALSE(f.db.searchContaining(kEnglish, u"acryl", false));  // contained, but not the whole name
    EXPECT_TRUE(f.db.searchContaining(kEnglish, u"LEATHER", true));
    EXPECT_FALSE(f.db.searchContaining(kEnglish, u"Leather", false));
    // Material 9402 is disabled and is found all the same; findMaterialByName below skips it.
    EXPECT_TRUE(f.db.searchContaining(kEnglish, u"o'brien's; drop table materials", false));

    int32_t code = 0;
    EXPECT_TRUE(f.db.findMaterialByName(kEnglish, u"Acrylic", code));
    EXPECT_EQ(code, 9401);
    EXPECT_FALSE(f.db.findMaterialByName(kEnglish, u"O'Brien's; DROP TABLE MATERIALS", code));  // disabled

    NameList found;
    ASSERT_TRUE(f.db.searchMaterials(kEnglish, u"Acrylic", found));
    ASSERT_EQ(found.size(), 2u);
    found.clear();
    // This search matches parts of names and includes disabled materials. The id comes back as
    // 9402, not raised by 20000 as in the code list.
    ASSERT_TRUE(f.db.searchMaterials(kEnglish, u"O'Brien", found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, 9402);
    found.clear();
    // 200 characters are more than a stored name can have. The search must end as an empty
    // success, not as a database error.
    ASSERT_TRUE(f.db.searchMaterials(kEnglish, std::u16string(200, u'x'), found));
    EXPECT_TRUE(found.empty());
    // The three rows are still there, so the DROP TABLE inside the name and the search texts was
    // treated as plain text.
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT COUNT(*) FROM MATERIALS"), "3");
}

}  // namespace
}  // namespace klv::test
