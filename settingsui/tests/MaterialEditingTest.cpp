// The material and category editors' database work against real databases
// on the embedded engine: a standard material with recipes for every power
// class, a customer category with two numbered copies of it.
#include <gtest/gtest.h>

#include "common/materials/DatabaseText.h"
#include "common/materials/tests/EmbeddedDatabases.h"
#include "settingsui/core/CategoryEditing.h"
#include "settingsui/core/DatabaseMaterials.h"
#include "settingsui/core/MaterialEditing.h"

namespace klv::zrvgui {
namespace {

using test::Fixture;
using test::Row;

constexpr int kEnglish = 0;  // columns: English, French, German, Dutch
constexpr int kGerman = 2;
// Must match the ModelNo in the seeded power rows, or reading a recipe by model would not find
// them.
constexpr char kModel = 'K';
// The power class the editor works in. Its seeded raster power is 1000 + 100 * 3 = 1300.
constexpr int32_t kPowerSet = 3;
constexpr int32_t kStandardCode = 1234;
constexpr int32_t kCustomerCategory = 900;

// The seeded recipe of a power class: every value differs by class.
int32_t SourcePower(int32_t set) { return 1000 + 100 * set; }

// Seeds both databases before each test and opens them through the database layer under test.
// Tests act through source and context, then look at the tables with direct SQL, so a result is
// not judged by the same code that wrote it.
struct Editing : ::testing::Test {
    void SetUp() override {
        f.dbs.exec(
            kStandardDatabase,
            {"INSERT INTO CATEGORIES (CategoryID, English, German) VALUES (1, 'Plastics', 'Kunststoffe')",
             "INSERT INTO MATERIALS (Pelmocode, CategoryID, PrintMode, ImageDensity, VectorMarkPPI, "
             "VectorCutPPI, Enabled, DoExport) VALUES (1234, 1, 0, 4, 400, 600, 'T', 'T')",
             "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English, French, German, Dutch) VALUES "
             "(1234, 'T', 'Cast', 'Coulé', 'Guss', 'Gegoten')",
             "INSERT INTO RES_STRINGS (ResourceID, English, French, German, Dutch) VALUES "
             "(23, 'Copy of', 'Copie de', 'Kopie von', 'Kopie van')"});
        // One row for each power class. The table holds whole percents and the records hold
        // hundredths, so class 3 is written as 13 and must read back as 1300. SourcePower() gives
        // multiples of 100, so the division loses nothing.
        for (int32_t set = 0; set < kPowerSetCount; ++set)
            f.dbs.exec(kStandardDatabase,
                       "INSERT INTO PWR_SETTINGS (PowerSet, Pelmocode, ModelNo, RasterTweak, MaxCutDepth, "
                       "RasterPower, RasterSpeed) VALUES (" +
                           std::to_string(set) + ", 1234, 'K', 2, 6350, " +
                           std::to_string(SourcePower(set) / 100) + ", 20)");
        // The codes 9000 and 9003 leave a gap at 9001, and the name numbers 2 and 5 leave gaps as
        // well. This tells a search for the first free code from one for the number after the
        // highest.
        f.dbs.exec(
            kCustomerDatabase,
            {"INSERT INTO CATEGORIES (CategoryID, English, German) VALUES (900, 'Mine', 'Meins')",
             "INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (9000, 900, 'T')",
             "INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (9003, 900, 'T')",
             "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English) VALUES (9000, 'T', 'Copy of Cast (2)')",
             "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English) VALUES (9003, 'T', 'Copy of Cast (5)')"});
        ASSERT_TRUE(f.db.openDatabases(kAllDatabases));
    }
    void TearDown() override {
        f.db.Close();
        // An error box the test did not announce through expectedErrors makes it fail, even when
        // its own checks pass.
        EXPECT_EQ(f.host.errorCount(), expectedErrors) << f.host.lastErrorUtf8();
    }
    std::string scalar(int database, const std::string& sql) { return f.dbs.scalar(database, sql); }
    // Reads nothing from the database in spite of its name: it prepares an edit with a code and
    // the customer category, and LoadForEditing() does the reading. Code 0 asks for a new
    // material.
    MaterialEdit Loaded(int32_t code) {
        MaterialEdit edit;
        initMaterial(edit.record);
        edit.record.code = code;
        edit.category = kCustomerCategory;
        return edit;
    }

    // The order of these members matters. They are initialised from top to bottom, source is built
    // on f.db and context on source.
    Fixture f;
    DatabaseMaterials source{f.db};
    EditContext context{source, kEnglish, kPowerSet, kModel};
    size_t expectedErrors = 0;
};

TEST_F(Editing, AStandardMaterialIsOfferedAsACopyWithTheNextCodeAndNumber) {
    MaterialEdit edit = Loaded(kStandardCode);
    // Code 1234 is in the standard database, so the load fills the record but reports kStandard.
    // The edit then has to become a copy through StartCopy() before it is saved.
    ASSERT_EQ(LoadForEditing(context, edit), LoadOutcome::kStandard);
    EXPECT_EQ(edit.record.name, u"Cast");
    EXPECT_EQ(edit.record.power.RasterPower, SourcePower(kPowerSet));
    ASSERT_TRUE(StartCopy(context, edit));
    EXPECT_EQ(edit.record.code, 9001);                 // the first gap from 9000
    EXPECT_EQ(edit.record.name, u"Copy of Cast (6)");  // after (2) and (5)
    EXPECT_EQ(edit.copySuffix, 6u);
    // The source code is kept because the recipes of the other power classes are still to be
    // copied from it when the edit is saved.
    EXPECT_EQ(edit.sourceCode, kStandardCode);
    EXPECT_TRUE(edit.isNew);
    EXPECT_TRUE(edit.clone);
}

TEST_F(Editing, ACopyStoresEveryPowerClassFromTheSourceAndItsNamesInEveryLanguage) {
    MaterialEdit edit = Loaded(kStandardCode);
    ASSERT_EQ(LoadForEditing(context, edit), LoadOutcome::kStandard);
    ASSERT_TRUE(StartCopy(context, edit));
    // The edit holds the recipe of one power class only. The save must store this value for class
    // 3 and take the others from the source material.
    edit.record.power.RasterPower = 4242;  // edited in the current class
    ASSERT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kSaved);
    EXPECT_FALSE(edit.isNew);
    EXPECT_FALSE(edit.clone);

    // One row for each power class, 27 in all.
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM PWR_SETTINGS WHERE Pelmocode = 9001"), "27");
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        SCOPED_TRACE(set);
        PowerSettingsRecord power;
        ASSERT_TRUE(f.db.readPowerSettings(9001, set, kModel, power));
        // For example, class 0 must read 1000 and class 26 must read 3600, while class 3 has the
        // edited 4242.
        EXPECT_EQ(power.RasterPower, set == kPowerSet ? 4242 : SourcePower(set));
        EXPECT_EQ(power.MaxCutDepth, 6350);
    }
    // The copy belongs to the customer category, not to category 1 of its source.
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT CategoryID FROM MATERIALS WHERE Pelmocode = 9001"), "900");
    // Each language gets its own prefix from string 23, its own source name and the shared number,
    // so the German name is "Kopie von" + "Guss" + "(6)".
    const Row names =
        f.dbs
            .query(kCustomerDatabase,
                   "SELECT English, French, German, Dutch FROM MAT_NAMES WHERE Pelmocode = 9001")
            .at(0);
    EXPECT_EQ(names, (Row{"Copy of Cast (6)", "Copie de Coul\xC3\xA9 (6)", "Kopie von Guss (6)",
                          "Kopie van Gegoten (6)"}));

    // Apply again: the copy is an existing material now, updated in place.
    edit.record.power.RasterPower = 4343;
    // The first save cleared isNew and clone, so this one must update. The counts below would
    // grow, or the insert would fail, if it were treated as a copy again.
    ASSERT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kSaved);
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM PWR_SETTINGS WHERE Pelmocode = 9001"), "27");
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM MATERIALS WHERE Pelmocode = 9001"), "1");
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT German FROM MAT_NAMES WHERE Pelmocode = 9001"),
              "Kopie von Guss (6)");
}

TEST_F(Editing, ANewMaterialAppliedTwiceIsInsertedOnceThenUpdated) {
    MaterialEdit edit = Loaded(0);
    // With code 0 there is nothing to read, so the edit receives the first free customer code and
    // default values.
    ASSERT_EQ(LoadForEditing(context, edit), LoadOutcome::kEditing);
    EXPECT_EQ(edit.record.code, 9001);
    EXPECT_TRUE(edit.isNew);
    EXPECT_EQ(edit.record.ImageDensity, 5);  // the default density, as the editor offers 1 to 6
    edit.record.name = u"Birch";
    edit.record.Notes = u"first";
    ASSERT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kSaved);
    edit.record.Notes = u"second";
    // The same edit object is saved again without a reload. The first save has to leave it in a
    // state where the second one updates row 9001.
    ASSERT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kSaved);
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT Notes FROM MATERIALS WHERE Pelmocode = 9001"), "second");
    // Every language column has the new name.
    EXPECT_EQ(
        f.dbs.query(kCustomerDatabase, "SELECT English, German FROM MAT_NAMES WHERE Pelmocode = 9001").at(0),
        (Row{"Birch", "Birch"}));
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM USER_SETTINGS WHERE Pelmocode = 9001"), "1");
}

TEST_F(Editing, ACopyWhoseMaterialSaveFailsLeavesNoPowerRows) {
    MaterialEdit edit = Loaded(kStandardCode);
    ASSERT_EQ(LoadForEditing(context, edit), LoadOutcome::kStandard);
    ASSERT_TRUE(StartCopy(context, edit));
    // Another program takes the code meanwhile: the insert fails.
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (9001, 900, 'T')");
    // Has to be set before the save, whose failed insert raises one error that TearDown() counts.
    expectedErrors = 1;  // the database's own box
    EXPECT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kMaterialFailed);
    // A failed save must not leave recipes or names behind under a code that now belongs to
    // another material.
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM PWR_SETTINGS WHERE Pelmocode = 9001"), "0");
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM MAT_NAMES WHERE Pelmocode = 9001"), "0");
    // The copy was not stored, so it must still count as new. With the flags cleared, a later save
    // would be an update of the other program's row.
    EXPECT_TRUE(edit.isNew);
    EXPECT_TRUE(edit.clone);
}

TEST_F(Editing, ATypedCodeIsTakenReplacedOrRefused) {
    // Each row starts from code 9002, which no material has. 1234 lies outside the customer range
    // like 8500, yet it is reported as taken, so existing codes are looked up before the range is
    // checked. Both replaced entries get 9001, the first free code.
    const struct {
        const char16_t* typed;
        CodeOutcome outcome;
        int32_t code;
    } cases[] = {
        {u"8500", CodeOutcome::kReplaced, 9001},  // outside the customer range: the next free code
        {u"9000", CodeOutcome::kTaken, 9002},     // an existing customer code: the old one stays
        {u"1234", CodeOutcome::kTaken, 9002},    {u"9005", CodeOutcome::kAccepted, 9005},
        {u"9002", CodeOutcome::kIgnored, 9002},  // unchanged
        {u"x", CodeOutcome::kIgnored, 9002},     {u"123456", CodeOutcome::kReplaced, 9001},
    };
    for (const auto& c : cases) {
        MaterialEdit edit = Loaded(9002);
        EXPECT_EQ(ValidateCode(context, edit, c.typed), c.outcome);
        EXPECT_EQ(edit.record.code, c.code);
    }
}

TEST_F(Editing, AStoredMaterialGivenAnotherCodeIsStoredAsANewRowThere) {
    MaterialEdit edit = Loaded(9000);
    ASSERT_EQ(LoadForEditing(context, edit), LoadOutcome::kEditing);
    ASSERT_FALSE(edit.isNew);
    ASSERT_EQ(ValidateCode(context, edit, u"9005"), CodeOutcome::kAccepted);
    // Accepting another code marks a loaded material as new. Without this the save would try to
    // update row 9005, which does not exist.
    EXPECT_TRUE(edit.isNew);
    ASSERT_EQ(SaveMaterialEdits(context, edit), SaveOutcome::kSaved);
    // Both rows exist afterwards: the material is stored under 9005 and the one under 9000 is not
    // moved or deleted.
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT COUNT(*) FROM MATERIALS WHERE Pelmocode IN (9000, 9005)"),
              "2");
    EXPECT_EQ(scalar(kCustomerDatabase, "SELECT English FROM MAT_NAMES WHERE Pelmocode = 9005"),
              "Copy of Cast (2)");
}

TEST_F(Editing, CategoryIdsAreCheckedAgainstTheOtherCategories) {
    f.dbs.exec(kCustomerDatabase, "INSERT INTO CATEGORIES (CategoryID, English) VALUES (901, 'Other')");
    // A category may keep its own id, but taking that of another is a duplicate. 900 is ignored
    // rather than called a duplicate although that category exists, so it is ruled out before the
    // comparison. Except for the accepted 950, the id stays as it was.
    const struct {
        int32_t id;
        const char16_t* typed;
        CategoryIdOutcome outcome;
        int32_t after;
    } cases[] = {
        {901, u"900", CategoryIdOutcome::kIgnored, 901},   {901, u"901", CategoryIdOutcome::kAccepted, 901},
        {902, u"901", CategoryIdOutcome::kDuplicate, 902}, {902, u"950", CategoryIdOutcome::kAccepted, 950},
        {902, u"x", CategoryIdOutcome::kIgnored, 902},     {902, u"1000", CategoryIdOutcome::kIgnored, 902},
    };
    for (const auto& c : cases) {
        int32_t id = c.id;
        EXPECT_EQ(CheckCategoryId(source, kEnglish, c.typed, id), c.outcome);
        EXPECT_EQ(id, c.after);
    }
    // Names are compared without regard to letter case, and a category's own name is left out:
    // "MINE" is fine for 900, but "other" clashes with category 901. An empty name or a leading
    // space is refused.
    EXPECT_EQ(CheckCategoryName(source, kEnglish, 900, u"MINE"), CategoryNameOutcome::kAccepted);
    EXPECT_EQ(CheckCategoryName(source, kEnglish, 902, u"other"), CategoryNameOutcome::kDuplicate);
    EXPECT_EQ(CheckCategoryName(source, kEnglish, 902, u" Leading"), CategoryNameOutcome::kRefused);
    EXPECT_EQ(CheckCategoryName(source, kEnglish, 902, u""), CategoryNameOutcome::kRefused);
    // 900 and 901 are in use, so 902 comes next.
    EXPECT_EQ(NewCategoryId(source), 902);
}

TEST_F(Editing, ANewCategoryOffers900WhenThereIsNone) {
    // Only the customer table is emptied. Category 1 in the standard database stays and must not
    // affect the id offered.
    f.dbs.exec(kCustomerDatabase, "DELETE FROM CATEGORIES");
    EXPECT_EQ(NewCategoryId(source), 900);
}

TEST_F(Editing, CategoryNamesOutsideAsciiReadBackUnchanged) {
    const std::u16string lodz = u"\u0141\u00F3d\u017A";                          // Łódź
    ASSERT_TRUE(StoreCategory(source, kEnglish, 950, kCustomerCategory, lodz));  // a new category
    std::u16string name;
    // A new category gets the name in the other languages too, so the German column must not be
    // empty after a store made in English.
    for (const int language : {kEnglish, kGerman}) {
        ASSERT_TRUE(f.db.readCategoryName(950, language, name));
        EXPECT_EQ(name, lodz);
    }
    const std::u16string krakow = u"Krak\u00F3w";
    // Both ids are the same here, so the existing row is changed, and only in the language given.
    // The English name checked below must stay "Mine".
    ASSERT_TRUE(StoreCategory(source, kGerman, kCustomerCategory, kCustomerCategory, krakow));  // a rename
    ASSERT_TRUE(f.db.readCategoryName(kCustomerCategory, kGerman, name));
    EXPECT_EQ(name, krakow);
    ASSERT_TRUE(f.db.readCategoryName(kCustomerCategory, kEnglish, name));
    EXPECT_EQ(name, u"Mine");
}

}  // namespace
}  // namespace klv::zrvgui
