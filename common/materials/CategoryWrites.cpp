// Writes of categories and the deletes of materials and categories.
#include <memory>

#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

// Tables that hold rows of a material, in the order they are deleted.
constexpr const char* kMaterialTables[] = {"MATERIALS", "MAT_NAMES", "PWR_3D_CAL", "PWR_SETTINGS",
                                           "USER_SETTINGS"};
// Counts the leading entries of kMaterialTables, so USER_SETTINGS has to stay last in that list.
constexpr int kStandardMaterialTables = 4;  // the standard database keeps no user settings
constexpr const char* kUserSettingsTable = "USER_SETTINGS";
// Room for every code of both material databases, disabled ones included.
constexpr int32_t kEveryCode = 2 * kCodeLimit;

// "VALUES(?,...,?);" with one placeholder per language and one for the id.
std::string ValuesPart(size_t languages) {
    // Two languages give "VALUES(?,?,?);".
    std::string values = "VALUES(";
    for (size_t i = 0; i < languages; ++i) values += "?,";
    return values + "?);";
}

}  // namespace

// Builds the four statements once; a filled namesInsert marks them as done. Without language
// columns they all stay empty, which the callers test for, and the next call tries again.
void MaterialDatabase::buildNameStatements() {
    if (!languages_.namesInsert.empty()) return;
    readLanguageColumns();
    if (languages_.columns.empty()) return;
    // The statements name the same columns as the language list, so the
    // values bound always match their placeholders (also for the fallback list).
    std::string columns;
    std::string assignments;
    for (const std::string& column : languages_.columns) {
        columns += column + ",";
        if (!assignments.empty()) assignments += ",";
        assignments += column + "=?";
    }
    const std::string values = ValuesPart(languages_.columns.size());
    // With columns A and B this gives "INSERT INTO CATEGORIES(A,B,CategoryID) VALUES(?,?,?);" and
    // the update "SET A=?,B=? WHERE CategoryID=?;". The id comes last in both forms, so
    // writeCategoryRow can bind either one in the same way.
    languages_.categoryInsert = "INSERT INTO CATEGORIES(" + columns + "CategoryID) " + values;
    languages_.categoryUpdate = "UPDATE CATEGORIES SET " + assignments + " WHERE CategoryID=?;";
    languages_.namesInsert = "INSERT INTO MAT_NAMES(" + columns + "PelmoCode) " + values;
    languages_.namesUpdate = "UPDATE MAT_NAMES SET " + assignments + " WHERE Pelmocode=?;";
}

// Runs a prepared insert or update that puts the same name into all language columns. The
// statement must come from buildNameStatements, since the number of values bound is taken from the
// same column list.
bool MaterialDatabase::writeCategoryRow(int32_t id, std::string_view name, const std::string& statement,
                                        const char* tag) {
    const int database = databaseOfCategory(id);
    const int languages = int(languages_.columns.size());
    if (!isAttached(database) || languages == 0) return false;
    // From here on a failure has to go through abandonQuery, so that the started query does not
    // stay behind for the next call.
    const auto fail = [&]() {
        abandonQuery();
        return false;
    };
    // One parameter per language column and one for the id.
    if (!initSelect(languages + 1, database, true)) return fail();
    // The statement is passed as an argument, not as the format, so a percent sign in it would not
    // be read as a placeholder.
    if (!formatStatement("%s", statement.c_str())) return fail();
    if (!prepareStatement(tag) || !describeParameters(tag)) return fail();
    // The nothrow form gives null when memory runs out, so that this case also leaves through
    // fail() instead of by an exception.
    std::unique_ptr<VarcharSlot<kCategoryNameBytes>[]> texts(
        new (std::nothrow) VarcharSlot<kCategoryNameBytes>[size_t(languages)]);
    if (!texts) return fail();
    // The limit counts bytes, not characters; CutUtf8 shortens the name without splitting a
    // character.
    for (int i = 0; i < languages; ++i) texts[size_t(i)].set(CutUtf8(name, kCategoryNameBytes));
    // The id is bound as a 16-bit value, so it has to fit the range of int16_t.
    int16_t idValue = int16_t(id);
    int entry = 0;
    // The names are bound before the id because the id's placeholder is the last one in the
    // statement.
    bindVarchar50(entry, languages, texts.get());
    bindShorts(entry, 1, &idValue);
    if (!executeStatement(tag, true)) return fail();
    if (!endSelect(true, true, false)) return fail();
    return true;
}

bool MaterialDatabase::insertCategory(int32_t id, std::string_view name) {
    buildNameStatements();
    if (languages_.categoryInsert.empty()) return false;
    return writeCategoryRow(id, name, languages_.categoryInsert, nullptr);
}

// The return value tells whether the query worked, and exists is meaningful only when it did. A
// category that is not there gives true with exists false.
bool MaterialDatabase::categoryExists(int32_t id, bool& exists) {
    exists = false;
    const int database = databaseOfCategory(id);
    if (!isAttached(database)) return false;
    if (!formatStatement("SELECT CategoryID FROM CATEGORIES WHERE CategoryID = %d", int(id))) return false;
    if (beginRead(database, 1, "CATEGORIES N1") != kReadRunning) return false;
    int16_t found = 0;
    int entry = 0;
    bindShorts(entry, 1, &found);
    if (!runRead("CATEGORIES N2")) return false;
    // A fetched row is the whole answer. The value in found is not looked at, but the selected
    // column needs a place to go.
    exists = fetchRow();
    return endSelect(true, true, true);
}

// Updates the category when its row exists and inserts it otherwise. A failed existence check
// writes nothing, because taking it as "not there" would try to insert an id that may already be
// present.
bool MaterialDatabase::writeNames(int32_t id, std::string_view name) {
    buildNameStatements();
    if (languages_.categoryUpdate.empty()) return false;
    bool exists = false;
    if (!categoryExists(id, exists)) return false;
    return exists ? writeCategoryRow(id, name, languages_.categoryUpdate, "writeNames")
                  : insertCategory(id, name);
}

// Changes the name in one language and leaves the other columns as they are. SQL takes no
// parameter for a column name, so it goes into the statement text and comes from
// languageColumnFor; the new name itself is bound as a parameter and may contain quotes.
bool MaterialDatabase::renameCategory(int32_t id, int language, std::u16string_view name) {
    const int database = databaseOfCategory(id);
    std::string column;
    if (!isAttached(database) || !connection_.open || !languageColumnFor(language, column)) return false;
    const auto fail = [&]() {
        abandonQuery();
        return false;
    };
    // A failed start returns directly, as there is no statement yet to abandon.
    if (!startTransaction(database, "CATEGORIES U1")) return false;
    if (!initSelect(1, database, false)) return fail();
    if (!formatStatement("UPDATE CATEGORIES SET %s=? WHERE CategoryID=%d", column.c_str(), int(id)))
        return fail();
    if (!prepareStatement("CATEGORIES U2") || !describeParameters("CATEGORIES U2")) return fail();
    VarcharSlot<kCategoryNameBytes> text = {};
    // The name is converted before it is cut, because the column limit applies to UTF-8 bytes.
    text.set(CutUtf8(WideToUtf8(name), kCategoryNameBytes));
    int entry = 0;
    bindVarchar50(entry, 1, &text);
    if (!executeStatement("CATEGORIES U2", true) || !freeStatement(nullptr)) return fail();
    return commitTransaction(nullptr);
}

// Deletes the rows of one material in one database within a single transaction: if any table
// fails, the rollback brings back the rows already deleted from the others. With userSettingsOnly
// the loop runs once, on USER_SETTINGS.
bool MaterialDatabase::deleteMaterialRows(int database, int32_t code, bool userSettingsOnly) {
    if (!startTransaction(database, "MATERIALS D1")) return false;
    // The standard database has four of the tables; the customer database is cleared in all five.
    const int tables =
        database == kStandardDatabase ? kStandardMaterialTables : int(std::size(kMaterialTables));
    for (int i = 0; i < tables; ++i) {
        const char* table = userSettingsOnly ? kUserSettingsTable : kMaterialTables[i];
        if (!formatStatement("DELETE FROM %s WHERE PelmoCode = %d", table, int(code)) ||
            !executeImmediate(database, "MATERIALS D2")) {
            rollbackTransaction();
            return false;
        }
        if (userSettingsOnly) break;
    }
    return commitTransaction("MATERIALS D3");
}

bool MaterialDatabase::deleteMaterial(int32_t code) {
    // The code is looked up first, because the result decides which database holds the material.
    code = lookupCode(code);
    const int database = databaseOfCode(code);
    // A standard material's user settings are in the customer database; both
    // must be there before anything is deleted.
    if (!connection_.open || !isAttached(database) || !isAttached(kCustomerDatabase)) return false;
    if (!deleteMaterialRows(database, code, false)) return false;
    // Two transactions: the standard rows stay deleted when the user
    // settings cannot be.
    if (database == kStandardDatabase) return deleteMaterialRows(kCustomerDatabase, code, true);
    return true;
}

// Deletes the materials of the category first and its own row last. When a material cannot be
// deleted the category stays and the call can be repeated, but materials already deleted do not
// come back, since they were committed one by one.
bool MaterialDatabase::deleteCategory(int32_t id) {
    // Id 0 would select every material; the materials of a category may lie
    // in both databases.
    if (id <= 0 || !connection_.open || !isAttached(kStandardDatabase) || !isAttached(kCustomerDatabase))
        return false;
    std::unique_ptr<int32_t[]> codes(new (std::nothrow) int32_t[kEveryCode]);
    if (!codes) return false;
    // Goes in as the room in the array and comes back as the number of codes read.
    int32_t count = kEveryCode;
    // The codes are collected in full before the first delete, so no material is removed while the
    // list is still being read.
    if (!readMaterialCodes(id, codes.get(), count, false)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!deleteMaterial(codes[i])) return false;
    }
    const int database = databaseOfCategory(id);
    if (!startTransaction(database, "CATEGORIES D1")) return false;
    if (!formatStatement("DELETE FROM CATEGORIES WHERE CategoryID = %d", int(id)) ||
        !executeImmediate(database, "CATEGORIES D2")) {
        rollbackTransaction();
        return false;
    }
    return commitTransaction("CATEGORIES D3");
}

}  // namespace klv
