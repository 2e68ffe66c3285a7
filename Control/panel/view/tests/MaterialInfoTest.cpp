// The stored-jobs dialog's material particulars on real databases (the
// embedded engine): the name in the language and the thickness in mils.
#include <gtest/gtest.h>

#include "Control/panel/view/MaterialInfo.h"
#include "common/materials/tests/EmbeddedDatabases.h"

namespace klv::test {
namespace {

constexpr int kEnglish = 0;  // the default schema's languages: English, French, German, Dutch
constexpr int kGerman = 2;

// The three rows share the material code 9020, which ties the names to the user's settings. The
// thickness is stored in micrometres and returned in mils: 3175 / 25.4 = 125.
TEST(MaterialInfo, NameAndThicknessOfAMaterial) {
    Fixture f;
    f.dbs.exec(kCustomerDatabase,
               {"INSERT INTO MATERIALS (Pelmocode, CategoryID, Enabled) VALUES (9020, 900, 'T')",
                "INSERT INTO MAT_NAMES (Pelmocode, Enabled, English, German) VALUES "
                "(9020, 'T', 'Cherry', 'Kirsche')",
                "INSERT INTO USER_SETTINGS (JobSettingsID, Pelmocode, MaterialThickness, "
                "RasterIntensity) VALUES (1, 9020, 3175, 40)"});
    MaterialInfo info;
    EXPECT_EQ(GetMaterialInfo(f.db, 9020, kEnglish, info), 1);
    EXPECT_EQ(info.name, u"Cherry");
    EXPECT_EQ(info.thicknessMils, 125) << "3175 micrometres";
    EXPECT_EQ(info.rasterIntensity, 40);
    EXPECT_FALSE(f.db.isOpen()) << "closed after the read";
    // The same info is passed again, so the German name must replace the English one. The first
    // call closed the database, so this one has to open it afresh.
    EXPECT_EQ(GetMaterialInfo(f.db, 9020, kGerman, info), 1);
    EXPECT_EQ(info.name, u"Kirsche");
    EXPECT_EQ(f.host.errorCount(), 0u);
}

// The stale values prove that the call clears its output. Code 0, for no material, and a removed
// customer database both still return 1, so a caller has to look at the empty name and not at the
// return value.
TEST(MaterialInfo, NoMaterialAndMissingDatabasesGiveAnEmptyName) {
    Fixture f;
    MaterialInfo info;
    info.name = u"stale";
    info.thicknessMils = 7;
    EXPECT_EQ(GetMaterialInfo(f.db, 0, kEnglish, info), 1);
    EXPECT_EQ(info.name, u"");
    EXPECT_EQ(info.thicknessMils, 0);

    f.dbs.remove(kCustomerDatabase);
    info.name = u"stale";
    EXPECT_EQ(GetMaterialInfo(f.db, 9020, kEnglish, info), 1);
    EXPECT_EQ(info.name, u"");
    EXPECT_EQ(info.thicknessMils, 0);
}

}  // namespace
}  // namespace klv::test
