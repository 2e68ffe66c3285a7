// Writes against real databases: materials with their power settings,
// calibration and names; power settings passes; user settings; categories;
// deletes.
#include <gtest/gtest.h>

#include "common/materials/DatabaseText.h"
#include "common/materials/tests/EmbeddedDatabases.h"

namespace klv::test {
namespace {

constexpr int kEnglishLanguage = 0;  // languages: English, French, German, Dutch
// The SQL texts in this file spell the letter out as 'K', so changing the constant alone would
// make their row counts fail.
constexpr char kModel = 'K';

std::string NumberText(int32_t n) { return std::to_string(n); }

// The options are a constructor argument because f is built from them before SetUp runs. The
// default value keeps the fixture default-constructible, which TEST_F needs, and a derived fixture
// can pass another schema.
struct Writes : ::testing::Test {
    explicit Writes(const SchemaOptions& options = {}) : f(options) {}
    void SetUp() override { ASSERT_TRUE(f.db.openDatabases(kAllDatabases)); }
    void TearDown() override {
        EXPECT_EQ(f.db.Close(), 0);
        EXPECT_EQ(f.host.errorCount(), expectedErrors) << f.host.lastErrorUtf8();
    }
    // The result is the number as text, so it is compared with "0" or "1". The condition is pasted
    // into the statement unchanged.
    std::string count(int database, const std::string& table, const std::string& where) {
        return f.dbs.scalar(database, "SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    MaterialRecord newMaterial(int32_t code) {
        MaterialRecord record;
        initMaterial(record);
        record.code = code;
        return record;
    }
    Fixture f;
    size_t expectedErrors = 0;
};

TEST_F(Writes, NewMaterialWithAllZeroCalibrationWritesNoCalibrationRow) {
    MaterialRecord record = newMaterial(9001);
    // The names stand in the order of the language indexes, so the second one lands in the French
    // column.
    const LanguageNames names = {u"Cork", u"Li\u00E8ge", u"Kork", u"Kurk"};
    // The arguments after the category are the power set, the model, the enabled flag, the record,
    // the names and whether the material is new. The record is changed by the call: a successful
    // save notes in it which rows now exist.
    ASSERT_TRUE(f.db.saveMaterial(900, 8, kModel, true, record, &names, true));
    EXPECT_EQ(record.Have3DEntry, 0);
    EXPECT_EQ(record.namesStored, 1);
    EXPECT_EQ(count(kCustomerDatabase, "PWR_3D_CAL", "Pelmocode = 9001"), "0");
    // The values 500 and 53 are not set by the test; they are the defaults from initMaterial. If
    // the row were missing, at(0) would throw and the test would fail.
    const Row row =
        f.dbs
            .query(kCustomerDatabase,
                   "SELECT CategoryID, Enabled, Have3DEntry, DoExport, VectorMarkPPI, ImageDensity FROM "
                   "MATERIALS WHERE Pelmocode = 9001")
            .at(0);
    EXPECT_EQ(row, (Row{"900", "T", "F", "T", "500", "53"}));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT French FROM MAT_NAMES WHERE Pelmocode = 9001"),
              "Li\xC3\xA8ge");
    EXPECT_EQ(count(kCustomerDatabase, "PWR_SETTINGS", "Pelmocode = 9001 AND PowerSet = 8 AND ModelNo = 'K'"),
              "1");

    // Saved again as an existing material, everything is updated in place.
    record.Notes = u"second";
    // The record holds hundredths, so 4250 is 42.5 percent. Reading it back below checks the
    // conversion in both directions.
    record.power.RasterPower = 4250;
    const LanguageNames renamed = {u"Cork board", u"Li\u00E8ge", u"Kork", u"Kurk"};
    ASSERT_TRUE(f.db.saveMaterial(900, 8, kModel, false, record, &renamed, false));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT Enabled FROM MATERIALS WHERE Pelmocode = 9001"), "F");
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT English FROM MAT_NAMES WHERE Pelmocode = 9001"),
              "Cork board");
    PowerSettingsRecord power;
    ASSERT_TRUE(f.db.readPowerSettings(9001, 8, kModel, power));
    EXPECT_EQ(power.RasterPower, 4250);
}

TEST_F(Writes, APowerRowWrittenOnceIsUpdatedOnTheNextSave) {
    // An existing material whose power set had no row: the read filled defaults.
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (9009, 900, 'T')");
    MaterialRecord record = newMaterial(9009);
    // The load succeeds without a row for power set 3. It fills in defaults and leaves stored at
    // 0, the state in which the next save has to insert.
    ASSERT_TRUE(f.db.loadMaterial(9009, 3, kModel, record));
    ASSERT_EQ(record.power.stored, 0);
    ASSERT_TRUE(f.db.saveMaterial(900, 3, kModel, true, record, nullptr, false));
    record.power.RasterPower = 1200;
    // The first save must have noted in the record that the row now exists; otherwise this one
    // would try to insert it a second time. The query expects exactly one row, with 1200
    // hundredths stored as 12.
    ASSERT_TRUE(f.db.saveMaterial(900, 3, kModel, true, record, nullptr, false));  // Apply pressed again
    EXPECT_EQ(f.dbs.query(kCustomerDatabase,
                          "SELECT CAST(RasterPower AS INTEGER) FROM PWR_SETTINGS WHERE "
                          "Pelmocode = 9009 AND PowerSet = 3"),
              (std::vector<Row>{{"12"}}));
}

TEST_F(Writes, ALoadedMaterialUpdatesTheRowsItHasAndInsertsThoseItLacks) {
    // An existing material with names and a calibration row; the editor loads
    // it (which tells nothing of its names row) and saves it with new names.
    f.dbs.exec(
        kCustomerDatabase,
        {"INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled, Have3DEntry) VALUES (9010, 900, 'T', 'T')",
         "INSERT INTO MAT_NAMES (Pelmocode, English, French, German, Dutch) VALUES (9010, 'Slate', "
         "'Ardoise', 'Schiefer', 'Lei')",
         "INSERT INTO PWR_3D_CAL (Pelmocode, Val0) VALUES (9010, 5)"});
    MaterialRecord record = newMaterial(9010);
    ASSERT_TRUE(f.db.loadMaterial(9010, 3, kModel, record));
    // The names row exists, but the load leaves namesStored at 0. A save therefore cannot take 0
    // to mean that there is no row, or it would insert a second one.
    ASSERT_EQ(record.namesStored, 0);
    record.calibration[0] = 6;
    const LanguageNames names = {u"Dark slate", u"Ardoise", u"Schiefer", u"Lei"};
    ASSERT_TRUE(f.db.saveMaterial(900, 3, kModel, true, record, &names, false));
    // The whole result is compared, not just its first value, so a duplicate row would fail the
    // test as well.
    EXPECT_EQ(f.dbs.query(kCustomerDatabase, "SELECT English FROM MAT_NAMES WHERE Pelmocode = 9010"),
              (std::vector<Row>{{"Dark slate"}}));
    EXPECT_EQ(f.dbs.query(kCustomerDatabase, "SELECT Val0 FROM PWR_3D_CAL WHERE Pelmocode = 9010"),
              (std::vector<Row>{{"6"}}));
    // Set 3 had no row when the material was loaded, so the save inserted the defaults.
    EXPECT_EQ(count(kCustomerDatabase, "PWR_SETTINGS", "Pelmocode = 9010 AND PowerSet = 3"), "1");

    // A material marked as having a calibration and names whose rows are
    // missing gets them inserted rather than updates that change nothing.
    f.dbs.exec(kCustomerDatabase, {"DELETE FROM MAT_NAMES WHERE Pelmocode = 9010",
                                   "DELETE FROM PWR_3D_CAL WHERE Pelmocode = 9010"});
    // Now the record errs the other way: it says that names are stored although the row has just
    // been deleted. An UPDATE would succeed and change zero rows, so the new values would be lost
    // without an error.
    ASSERT_EQ(record.namesStored, 1);
    record.calibration[0] = 7;
    ASSERT_TRUE(f.db.saveMaterial(900, 3, kModel, true, record, &names, false));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT English FROM MAT_NAMES WHERE Pelmocode = 9010"),
              "Dark slate");
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT Val0 FROM PWR_3D_CAL WHERE Pelmocode = 9010"), "7");
}

TEST_F(Writes, CalibrationValuesGiveTheMaterialA3DEntry) {
    MaterialRecord record = newMaterial(9002);
    // One non-zero value is enough for a calibration row, and negative ones count. The save sets
    // Have3DEntry from the values; the test leaves it at its default.
    record.calibration[0] = 100;
    record.calibration[15] = -3;
    ASSERT_TRUE(f.db.saveMaterial(900, -1, kModel, true, record, nullptr, true));
    EXPECT_EQ(record.Have3DEntry, 1);
    EXPECT_EQ(
        f.dbs.query(kCustomerDatabase, "SELECT Val0, Val15 FROM PWR_3D_CAL WHERE Pelmocode = 9002").at(0),
        (Row{"100", "-3"}));
    EXPECT_EQ(count(kCustomerDatabase, "PWR_SETTINGS", "Pelmocode = 9002"), "0");  // power set -1
    EXPECT_EQ(count(kCustomerDatabase, "MAT_NAMES", "Pelmocode = 9002"), "0");     // no names given
}

TEST_F(Writes, ACopyOfAMaterialWithA3DEntryGetsItsOwnCalibrationRow) {
    MaterialRecord copy = newMaterial(9003);
    // The flag is already 1 although 9003 has no calibration row yet. Choosing between UPDATE and
    // INSERT by the flag alone would write nothing.
    copy.Have3DEntry = 1;  // as loaded from the source material
    copy.calibration[3] = 42;
    ASSERT_TRUE(f.db.saveMaterial(900, -1, kModel, true, copy, nullptr, true));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT Val3 FROM PWR_3D_CAL WHERE Pelmocode = 9003"), "42");
}

TEST_F(Writes, AFailedStatementLeavesTheDatabaseAsItWas) {
    // The names row, written last, is refused by the database.
    f.dbs.exec(kCustomerDatabase, "ALTER TABLE MAT_NAMES ADD CONSTRAINT NoFelt CHECK (English <> 'Felt')");
    MaterialRecord record = newMaterial(9004);
    // A non-zero value makes the save write a calibration row as well, so that material, power and
    // calibration rows all have to be undone when the names row is refused.
    record.calibration[1] = 7;
    const LanguageNames names = {u"Felt", u"Feutre", u"Filz", u"Vilt"};
    EXPECT_FALSE(f.db.saveMaterial(900, 8, kModel, true, record, &names, true));
    // The save makes several statements, but just one error reaches the host, and its text names
    // the step that failed.
    expectedErrors = 1;
    EXPECT_NE(f.host.lastErrorUtf8().find(" - saveMaterial end"), std::string::npos);
    EXPECT_EQ(count(kCustomerDatabase, "MATERIALS", "Pelmocode = 9004"), "0");
    EXPECT_EQ(count(kCustomerDatabase, "PWR_3D_CAL", "Pelmocode = 9004"), "0");
    EXPECT_EQ(count(kCustomerDatabase, "PWR_SETTINGS", "Pelmocode = 9004"), "0");
    EXPECT_EQ(count(kCustomerDatabase, "MAT_NAMES", "Pelmocode = 9004"), "0");
    EXPECT_EQ(record.Have3DEntry, 0);  // the record still says what the database holds
    EXPECT_EQ(record.namesStored, 0);
}

TEST_F(Writes, LongNotesAndNamesAreCutOnACharacterBoundary) {
    const std::u16string euros(60, char16_t(0x20AC));  // 180 bytes of UTF-8
    MaterialRecord record = newMaterial(9005);
    // The prefixes of two and one bytes shift the three-byte signs so that the cut falls inside
    // the last one. What remains is 2 + 59 * 3 = 179 bytes for the notes and 1 + 59 * 3 = 178 for
    // the name.
    record.Notes = u"ab" + euros;
    const LanguageNames names = {u"a" + euros, u"", u"", u""};
    ASSERT_TRUE(f.db.saveMaterial(900, -1, kModel, true, record, &names, true));
    // 182 and 181 bytes: the last euro sign does not fit and goes whole.
    EXPECT_EQ(
        f.dbs.scalar(kCustomerDatabase, "SELECT OCTET_LENGTH(Notes) FROM MATERIALS WHERE Pelmocode = 9005"),
        "179");
    EXPECT_EQ(
        f.dbs.scalar(kCustomerDatabase, "SELECT OCTET_LENGTH(English) FROM MAT_NAMES WHERE Pelmocode = 9005"),
        "178");
    MaterialRecord back = newMaterial(9005);
    ASSERT_TRUE(f.db.readMaterial(9005, back));
    // Dropping one of the sixty signs leaves 59. A cut in the middle of a sign would leave broken
    // UTF-8 here instead of equal text.
    EXPECT_EQ(back.Notes, u"ab" + euros.substr(1));
}

TEST_F(Writes, SixtyByteCategoryNameIsStoredCutToFiftyInEveryLanguage) {
    std::string name;
    for (int i = 0; i < 20; ++i) name += "\xE2\x82\xAC";  // 60 bytes
    ASSERT_TRUE(f.db.insertCategory(950, name));
    const Row row = f.dbs
                        .query(kCustomerDatabase,
                               "SELECT English, French, German, Dutch FROM CATEGORIES WHERE CategoryID = 950")
                        .at(0);
    // Sixteen signs take 48 bytes and a seventeenth would need 51, so 48 is the most that fits
    // into fifty. insertCategory gets one name and puts it in every language column.
    for (const std::string& stored : row) EXPECT_EQ(stored, name.substr(0, 48));
}

TEST_F(Writes, CategoryNamesAreInsertedUpdatedAndRenamed) {
    // The first call finds no row for 951 and inserts it, the second updates it. Both write the
    // same name to the language columns.
    ASSERT_TRUE(f.db.writeNames(951, "Stone"));
    ASSERT_TRUE(f.db.writeNames(951, "Rock"));
    EXPECT_EQ(
        f.dbs.query(kCustomerDatabase, "SELECT English, Dutch FROM CATEGORIES WHERE CategoryID = 951").at(0),
        (Row{"Rock", "Rock"}));
    // Unlike writeNames, this changes one language: index 2 is German, and English keeps Rock.
    ASSERT_TRUE(f.db.renameCategory(951, 2, u"Stein"));
    EXPECT_EQ(
        f.dbs.query(kCustomerDatabase, "SELECT English, German FROM CATEGORIES WHERE CategoryID = 951").at(0),
        (Row{"Rock", "Stein"}));
    ASSERT_TRUE(f.db.renameCategory(951, 0, u"It's; DROP TABLE CATEGORIES"));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT English FROM CATEGORIES WHERE CategoryID = 951"),
              "It's; DROP TABLE CATEGORIES");
}

// The power is in hundredths, so 2500 is stored as 25. The entry counts as having values to write
// unless a test sets settings.stored to 0 afterwards.
PowerSetEntry Entry(int32_t rasterPower, bool newRow, bool changed) {
    PowerSetEntry entry;
    initPowerSettings(entry.settings);
    entry.settings.RasterPower = rasterPower;
    entry.newRow = newRow;
    entry.changed = changed;
    return entry;
}

TEST_F(Writes, PowerSettingsUpdateThenInsertOnlyChangedStoredRows) {
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO PWR_SETTINGS (Pelmocode, PowerSet, ModelNo, RasterPower) VALUES "
               "(9006, 0, 'K', 10)");
    // The index in the array is the PowerSet number of the row, so entries[1] becomes the row with
    // PowerSet 1.
    PowerSetEntry entries[kPowerSetCount];
    for (PowerSetEntry& e : entries) e = Entry(1000, false, false);
    entries[0] = Entry(2500, false, true);  // existing row, changed
    entries[1] = Entry(3500, true, true);   // new row
    entries[2] = Entry(4500, true, true);
    entries[2].settings.stored = 0;  // defaults only: not written
    // Changed entries are updated if their row exists and inserted if newRow is set. The unchanged
    // ones hold 1000 but must not appear in the table.
    ASSERT_TRUE(f.db.savePowerSettings(9006, kModel, entries));
    EXPECT_EQ(
        f.dbs.query(kCustomerDatabase,
                    "SELECT PowerSet, CAST(RasterPower AS INTEGER) FROM PWR_SETTINGS WHERE Pelmocode = 9006 "
                    "ORDER BY PowerSet"),
        (std::vector<Row>{{"0", "25"}, {"1", "35"}}));
    EXPECT_EQ(entries[0].changed, 0);
    // A written entry loses its marks, so the next save will not write it again. Entry 2 was
    // skipped and stays marked as changed.
    EXPECT_EQ(entries[1].newRow, 0);
    EXPECT_EQ(entries[1].changed, 0);
    EXPECT_EQ(entries[2].changed, 1);
}

TEST_F(Writes, AFailedPowerSettingsPassKeepsItsRowsMarkedForWriting) {
    // Set 5 exists already, so the insert pass fails after inserting set 4.
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO PWR_SETTINGS (Pelmocode, PowerSet, ModelNo) VALUES (9007, 5, 'K')");
    PowerSetEntry entries[kPowerSetCount];
    for (PowerSetEntry& e : entries) e = Entry(1000, false, false);
    entries[4] = Entry(2000, true, true);
    entries[5] = Entry(3000, true, true);
    // Just the insert pass is run. Set 4 goes in first, then set 5 collides with the existing row,
    // and the whole pass is rolled back.
    EXPECT_FALSE(f.db.writePowerSettings(9007, kModel, entries, kInsertPass));
    expectedErrors = 1;
    EXPECT_EQ(count(kCustomerDatabase, "PWR_SETTINGS", "Pelmocode = 9007 AND PowerSet = 4"), "0");
    // The marks may be cleared only once the pass has succeeded. With newRow at 0, a later save
    // would try to update a row that the rollback removed.
    EXPECT_EQ(entries[4].newRow, 1);
    EXPECT_EQ(entries[4].changed, 1);
}

TEST_F(Writes, UserSettingsAreInsertedWithTheNextIdThenUpdated) {
    f.dbs.exec(kCustomerDatabase, "INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode) VALUES (1, 9000)");
    // Code 120 belongs to the standard database, but its user settings are kept in the customer
    // database. Id 1 is taken by another material, so the new row gets 2.
    MaterialRecord record = newMaterial(120);
    record.MaterialThickness = 3175;
    record.RasterIntensity = 15;
    ASSERT_TRUE(f.db.saveUserSettings(120, record));
    EXPECT_EQ(f.dbs
                  .query(kCustomerDatabase,
                         "SELECT JobSettingsID, MaterialThickness, RasterIntensity, "
                         "MaterialUnits FROM USER_SETTINGS WHERE Pelmocode = 120")
                  .at(0),
              (Row{"2", "3175", "15", "F"}));
    record.RasterIntensity = -5;
    // The second save finds the row by its material code, changes it in place and keeps id 2
    // instead of drawing another.
    ASSERT_TRUE(f.db.saveUserSettings(120, record));
    EXPECT_EQ(f.dbs.query(kCustomerDatabase,
                          "SELECT JobSettingsID, RasterIntensity FROM USER_SETTINGS WHERE Pelmocode = 120"),
              (std::vector<Row>{{"2", "-5"}}));
}

// The four material tables get one row each in the database of the code, while the user settings
// go to the customer database for either kind of material. The code doubles as JobSettingsID, so
// ids do not collide as long as the codes differ.
void AddFullMaterial(EmbeddedDatabases& dbs, int32_t code, int32_t category, bool enabled) {
    const int database = databaseOfCode(code);
    const std::string c = NumberText(code);
    dbs.exec(database,
             {"INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (" + c + ", " +
                  NumberText(category) + ", '" + (enabled ? "T" : "F") + "')",
              "INSERT INTO MAT_NAMES (Pelmocode, English) VALUES (" + c + ", 'm" + c + "')",
              "INSERT INTO PWR_3D_CAL (Pelmocode, Val0) VALUES (" + c + ", 1)",
              "INSERT INTO PWR_SETTINGS (Pelmocode, PowerSet, ModelNo) VALUES (" + c + ", 0, 'K')"});
    dbs.exec(kCustomerDatabase,
             "INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode) VALUES (" + c + ", " + c + ")");
}

// USER_SETTINGS is left out because its rows lie in the customer database even for a standard
// material. The tests check it separately.
const char* const kTables[] = {"MATERIALS", "MAT_NAMES", "PWR_3D_CAL", "PWR_SETTINGS"};

TEST_F(Writes, DeletingAStandardMaterialSpansBothDatabases) {
    AddFullMaterial(f.dbs, 120, 5, true);
    // Material 121 is the control: it has the same rows and must keep them all, including its user
    // settings in the other database.
    AddFullMaterial(f.dbs, 121, 5, true);
    ASSERT_TRUE(f.db.deleteMaterial(120));
    for (const char* table : kTables) {
        EXPECT_EQ(count(kStandardDatabase, table, "Pelmocode = 120"), "0") << table;
        EXPECT_EQ(count(kStandardDatabase, table, "Pelmocode = 121"), "1") << table;
    }
    EXPECT_EQ(count(kCustomerDatabase, "USER_SETTINGS", "Pelmocode = 120"), "0");
    EXPECT_EQ(count(kCustomerDatabase, "USER_SETTINGS", "Pelmocode = 121"), "1");
}

TEST_F(Writes, DeletingACategoryLeavesNoMaterialBehind) {
    f.dbs.exec(kCustomerDatabase, "INSERT INTO CATEGORIES (CategoryID, English) VALUES (960, 'Many')");
    // More materials than a category list holds, some of them disabled, and
    // one of the maker's materials filed under the user's category.
    for (int32_t code = 9000; code < 9105; ++code) AddFullMaterial(f.dbs, code, 960, code % 10 != 3);
    AddFullMaterial(f.dbs, 130, 960, false);
    AddFullMaterial(f.dbs, 9500, 961, true);  // another category
    ASSERT_TRUE(f.db.deleteCategory(960));
    EXPECT_EQ(count(kCustomerDatabase, "CATEGORIES", "CategoryID = 960"), "0");
    EXPECT_EQ(count(kCustomerDatabase, "MATERIALS", "CategoryID = 960"), "0");
    EXPECT_EQ(count(kStandardDatabase, "MATERIALS", "CategoryID = 960"), "0");
    for (const char* table : kTables) {
        // The one row left in each table belongs to 9500 in category 961. Counting whole tables
        // also catches names, calibration and power rows whose material is gone.
        EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, std::string("SELECT COUNT(*) FROM ") + table), "1")
            << table;
        EXPECT_EQ(f.dbs.scalar(kStandardDatabase, std::string("SELECT COUNT(*) FROM ") + table), "0")
            << table;
    }
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT COUNT(*) FROM USER_SETTINGS"), "1");
    // The call is refused before it does any harm and reports no error, as expectedErrors is still
    // 0.
    EXPECT_FALSE(f.db.deleteCategory(0));  // never "every material"
}

// The standard database's names table lists no languages: the eleven
// built-in ones are used, and the customer database has their columns.
struct FallbackLanguages : Writes {
    // Static, because it is called to build the argument for the base class constructor, before
    // the object itself exists.
    static SchemaOptions Options() {
        SchemaOptions options;
        options.languages.assign(std::begin(kFallbackLanguages), std::end(kFallbackLanguages));
        // With no language in front of the code column there is nothing to wrap round, so the
        // columns keep the order of the built-in list.
        options.languagesBeforeCode = 0;
        options.standardNamesCodeOnly = true;
        return options;
    }
    FallbackLanguages() : Writes(Options()) {}
};

TEST_F(FallbackLanguages, NamesOfAllElevenLanguagesAreWritten) {
    ASSERT_EQ(f.db.languageColumnCount(), kFallbackLanguageCount);
    // The built-in names are used as spelled in the list, in mixed case, while names read from a
    // database come in upper case.
    EXPECT_EQ(f.db.languageColumn(10), "Croatian");
    MaterialRecord record = newMaterial(9008);
    LanguageNames names;
    // The names end in a to k, so each column shows which index it was filled from: Danish is
    // index 9 and gets j, Croatian is index 10 and gets k.
    for (int i = 0; i < kFallbackLanguageCount; ++i)
        names.push_back(u"name " + std::u16string(1, char16_t(u'a' + i)));
    ASSERT_TRUE(f.db.saveMaterial(900, 0, -1, kModel, true, record, &names, true));
    EXPECT_EQ(record.name, u"name a");
    EXPECT_EQ(f.dbs
                  .query(kCustomerDatabase,
                         "SELECT English, Danish, Croatian FROM MAT_NAMES WHERE Pelmocode = 9008")
                  .at(0),
              (Row{"name a", "name j", "name k"}));
    // Changing the last language checks that the UPDATE reaches the end of the list as the INSERT
    // did.
    names[10] = u"renamed";
    ASSERT_TRUE(f.db.saveMaterial(900, -1, kModel, true, record, &names, false));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT Croatian FROM MAT_NAMES WHERE Pelmocode = 9008"),
              "renamed");
    // Category names follow the same language list, so the eleventh column is filled here too.
    ASSERT_TRUE(f.db.insertCategory(970, "Fallback"));
    EXPECT_EQ(f.dbs.scalar(kCustomerDatabase, "SELECT Croatian FROM CATEGORIES WHERE CategoryID = 970"),
              "Fallback");
}

}  // namespace
}  // namespace klv::test
