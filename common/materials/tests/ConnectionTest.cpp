// Opening and closing the databases, the query helpers' failure paths, and
// the login settings.
#include <gtest/gtest.h>

#include "common/materials/DatabaseText.h"
#include "common/materials/tests/EmbeddedDatabases.h"

namespace klv::test {
namespace {

TEST(Connection, OpensAllThreeAndClosesCleanly) {
    Fixture f;
    EXPECT_TRUE(f.db.openDatabases(kAllDatabases));
    EXPECT_TRUE(f.db.isOpen());
    for (int database = 0; database < kDatabaseCount; ++database) EXPECT_TRUE(f.db.isAttached(database));
    EXPECT_EQ(f.db.Close(), 0);
    EXPECT_FALSE(f.db.isOpen());
    EXPECT_FALSE(f.db.isAttached(kStandardDatabase));
    EXPECT_EQ(f.host.errorCount(), 0u);
    // The folder can still be read after Close, and it ends in a slash.
    EXPECT_EQ(f.db.databaseFolder(), f.dbs.programFiles() + "/KLVDB/");
}

TEST(Connection, MissingTextDatabaseNeverFailsAnOpen) {
    Fixture f;
    f.dbs.remove(kTextDatabase);
    // The mask has one bit per database, so this open asks for the text database alone. It
    // succeeds with nothing attached, which is why isOpen is checked apart from the result.
    EXPECT_TRUE(f.db.openDatabases(1u << kTextDatabase));
    EXPECT_FALSE(f.db.isOpen());
    EXPECT_FALSE(f.db.isAttached(kTextDatabase));
    EXPECT_EQ(f.host.pauses, 10);  // ten attempts, each followed by a pause
    EXPECT_EQ(f.host.errorCount(), 0u);
}

TEST(Connection, MissingCustomerDatabaseFailsTheOpenButKeepsTheStandardOne) {
    Fixture f;
    f.dbs.remove(kCustomerDatabase);
    EXPECT_FALSE(f.db.openDatabases(kAllDatabases));
    EXPECT_TRUE(f.db.isOpen());
    EXPECT_TRUE(f.db.isAttached(kStandardDatabase));
    EXPECT_FALSE(f.db.isAttached(kCustomerDatabase));
    EXPECT_FALSE(f.db.isAttached(kTextDatabase));  // not tried after the failure
    // The standard database attaches without a pause, so all ten come from the customer database.
    // TestHost counts the pauses instead of waiting.
    EXPECT_EQ(f.host.pauses, 10);
    EXPECT_EQ(f.host.errorCount(), 0u);
    EXPECT_EQ(f.db.Close(), 0);
}

TEST(Connection, SecondOpenAttachesNothingNew) {
    Fixture f;
    // A mask with the standard bit alone leaves the customer database for the third open to
    // attach.
    ASSERT_TRUE(f.db.openDatabases(1u << kStandardDatabase));
    EXPECT_FALSE(f.db.isAttached(kCustomerDatabase));
    EXPECT_TRUE(f.db.openDatabases(1u << kStandardDatabase));
    EXPECT_TRUE(f.db.openDatabases(kAllDatabases));  // attaches only those not attached yet
    EXPECT_TRUE(f.db.isAttached(kCustomerDatabase));
    EXPECT_EQ(f.db.Close(), 0);
}

TEST(Connection, QueriesNeedAnOpenObject) {
    Fixture f;
    NameList list;
    std::u16string name;
    EXPECT_FALSE(f.db.readCategories(0, list));
    EXPECT_FALSE(f.db.readMaterialName(9001, 0, name));
    // Zero is the answer for "no id", since the search for a free one would start at 900.
    EXPECT_EQ(f.db.nextFreeId(kNextCategoryId, 900), 0);
    EXPECT_EQ(f.host.errorCount(), 0u);
}

TEST(QueryHelpers, FetchErrorShowsEndSelectOneAndFreesEverything) {
    SchemaOptions options;
    options.wideNotes = true;  // a stored note longer than the program's 180 bytes
    Fixture f(options);
    // The note of 300 bytes fits the widened column of 400, so the insert works and the failure
    // comes at the fetch, where the program has room for 180.
    f.dbs.exec(kCustomerDatabase,
               "INSERT INTO MATERIALS (Pelmocode, CategoryID, Notes) VALUES (9001, 900, '" +
                   std::string(300, 'n') + "')");
    ASSERT_TRUE(f.db.openDatabases(kAllDatabases));
    MaterialRecord record;
    initMaterial(record);
    EXPECT_FALSE(f.db.readMaterial(9001, record));
    ASSERT_GE(f.host.errorCount(), 1u);
    // The first box is the one checked, because more than one may be recorded.
    EXPECT_NE(f.host.recordedErrors().front().find(u" - endSelect 1"), std::u16string::npos)
        << f.host.lastErrorUtf8();
    // Statement and transaction are gone: the next query runs and every
    // database detaches (a transaction left open would fail the detach).
    const size_t errors = f.host.errorCount();
    // A start value that is no category shows that the call wrote the 900.
    int32_t category = -1;
    EXPECT_TRUE(f.db.readMaterialCategory(9001, category));
    EXPECT_EQ(category, 900);
    EXPECT_EQ(f.db.Close(), 0);
    EXPECT_EQ(f.host.errorCount(), errors);
}

TEST(QueryHelpers, FailedPrepareIsShownWithItsTagAndLeavesNoTransactionOpen) {
    Fixture f;
    // The table goes before the open, so the query already fails when its statement is prepared.
    f.dbs.exec(kStandardDatabase, "DROP TABLE MAT_RANGES");
    ASSERT_TRUE(f.db.openDatabases(kAllDatabases));
    EXPECT_EQ(f.db.readMaterialRanges(5), 0);
    ASSERT_EQ(f.host.errorCount(), 1u);
    EXPECT_NE(f.host.lastErrorUtf8().find("MAT_RANGES"), std::string::npos);
    // The tag ends the text: " - MAT_RANGES 1" has 3 + 10 + 2 = 15 characters, hence the 15 taken
    // from the end.
    EXPECT_EQ(f.host.lastErrorUtf8().substr(f.host.lastErrorUtf8().size() - 15), " - MAT_RANGES 1");
    int32_t category = -1;
    EXPECT_TRUE(f.db.readMaterialCategory(9001, category));  // the next query starts afresh
    EXPECT_EQ(f.db.Close(), 0);
    EXPECT_EQ(f.host.errorCount(), 1u);  // no "Close" box for a leftover transaction
}

TEST(LoginSettings, TheLoginIsReadAtEveryOpenAndNeverShownOrLogged) {
    Fixture f;
    // Distinctive values, so that a match in the captured output or in a box would point to the
    // login and not to ordinary text.
    f.host.user = "KLVPROBE";
    f.host.password = "Pr0be-Secret-7731";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(f.db.openDatabases(kAllDatabases));
    // Failures that show error boxes: a missing table, a missing database.
    f.dbs.exec(kStandardDatabase, "DROP TABLE MAT_RANGES");
    EXPECT_EQ(f.db.readMaterialRanges(5), 0);
    EXPECT_EQ(f.db.Close(), 0);
    f.dbs.remove(kCustomerDatabase);
    // This second open reads the login again, attaches the standard database and then fails on the
    // customer one.
    EXPECT_FALSE(f.db.openDatabases(kAllDatabases));
    EXPECT_EQ(f.db.Close(), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Two opens give two reads: the login is read once per openDatabases, not once per database or
    // per repeated attempt.
    EXPECT_EQ(f.host.loginReads, 2);
    // Without at least one recorded box the loop over the shown texts below would check nothing.
    EXPECT_GE(f.host.errorCount(), 1u);
    for (const std::string& secret : {f.host.user, f.host.password}) {
        EXPECT_EQ(out.find(secret), std::string::npos);
        EXPECT_EQ(err.find(secret), std::string::npos);
        for (const std::u16string& shown : f.host.recordedErrors())
            EXPECT_EQ(WideToUtf8(shown).find(secret), std::string::npos);
    }
}

}  // namespace
}  // namespace klv::test
