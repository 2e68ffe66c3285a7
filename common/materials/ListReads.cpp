// Reads for the material lists: codes, names and categories.
#include <cstdio>

#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

// Room the material lists of a category have.
constexpr int32_t kCategoryListRoom = 100;

}  // namespace

// Standard codes come before customer codes, each group in whatever order the server returns it,
// as the statement has no ORDER BY. count is reset before the first query, so after a failure it
// tells how many codes were stored up to then. The first database found unattached ends the
// listing with true, not with a failure.
bool MaterialDatabase::readMaterialCodes(int32_t category, int32_t* codes, int32_t& count, bool enabledOnly) {
    const int32_t room = count;
    count = 0;
    std::string where;
    // A category of 0 or less means every category. Category 12 with enabledOnly gives " WHERE
    // CategoryID = 12 and Enabled = 'T'"; with neither condition the text stays empty and the
    // whole table is read.
    if (category > 0 || enabledOnly) where = " WHERE ";
    if (category > 0) where += "CategoryID = " + std::to_string(category);
    if (category > 0 && enabledOnly) where += " and ";
    if (enabledOnly) where += "Enabled = 'T'";
    for (const int database : {kStandardDatabase, kCustomerDatabase}) {
        if (!isAttached(database)) break;
        if (!formatStatement("SELECT Pelmocode,Enabled FROM MATERIALS%s", where.c_str())) return false;
        if (beginRead(database, 2, "MATERIALS *1") != kReadRunning) return false;
        int16_t code = 0;
        char enabled = 0;
        int entry = 0;
        // The bind calls share entry, so their order has to follow the select list; isNull counts
        // the columns by the same positions.
        bindShorts(entry, 1, &code);
        bindBytes(entry, 1, &enabled);
        if (!runRead("MATERIALS *2")) return false;
        while (fetchRow()) {
            // Rows beyond the room don't fail the call: it still answers true, with count equal to
            // the room.
            if (count >= room) continue;  // fetched and dropped
            // A NULL flag counts as disabled. The sum is made in 32 bits because the offset can
            // carry a code past the 16-bit range: a disabled 15000 is listed as 35000.
            const bool isEnabled = !isNull(1) && enabled == kTrueFlag;
            codes[count++] = int32_t(code) + (isEnabled ? 0 : kDisabledCodeOffset);
        }
        if (!endSelect(true, true, true)) return false;
    }
    return true;
}

bool MaterialDatabase::readMaterialCategory(int32_t code, int32_t& category, bool* enabled) {
    category = 0;
    if (enabled != nullptr) *enabled = false;
    const int database = databaseOfCode(code);
    if (!isAttached(database)) return false;
    if (!formatStatement("SELECT CategoryID,Enabled FROM MATERIALS where Pelmocode=%d;",
                         int(lookupCode(code))))
        return false;
    if (beginRead(database, 2, "MATERIALS N1") != kReadRunning) return false;
    int16_t id = 0;
    char flag = 0;
    int entry = 0;
    bindShorts(entry, 1, &id);
    bindBytes(entry, 1, &flag);
    if (!runRead("MATERIALS N2")) return false;
    // Without a row the loop never runs, so the defaults set at the start stand and the result is
    // still true; false means that the database could not be asked.
    while (fetchRow()) {
        category = isNull(0) ? 0 : id;
        if (enabled != nullptr) *enabled = !isNull(1) && flag == kTrueFlag;
    }
    return endSelect(true, true, true);
}

// Runs one complete query per code. A failure part way leaves the names gathered so far in the
// list.
bool MaterialDatabase::readMaterialNames(int language, const int32_t* codes, int32_t count, NameList& list) {
    if (count < 1) return true;
    std::string column;
    if (!languageColumnFor(language, column)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = codes[i];
        // The row is looked up by the converted code, while the list entry keeps the code as the
        // caller passed it.
        const int32_t row = lookupCode(code);
        const int database = databaseOfCode(row);
        if (!isAttached(database)) return false;
        if (!formatStatement("SELECT %s FROM MAT_NAMES WHERE Pelmocode=%d", column.c_str(), int(row)))
            return false;
        if (beginRead(database, 1, "MAT_NAMES *1") != kReadRunning) return false;
        VarcharSlot<kMaterialTextBytes> name = {};
        int entry = 0;
        bindVarchar180(entry, 1, &name);
        if (!runRead("MAT_NAMES *2")) return false;
        if (fetchRow()) {
            // Status 100 is the plain end of rows, meaning that the material has no names row.
            // Another fetch status adds no entry.
            insertSorted(list, NameEntry{code, std::string(name.view(isNull(0)))});
        } else if (query_.lastFetchStatus == 100) {
            char placeholder[24];
            // "ID#%04.4d": at least four digits (the zero flag adds nothing to a precision).
            std::snprintf(placeholder, sizeof placeholder, "ID#%.4d", int(code));
            // Goes ahead of everything already listed instead of being sorted in; code 7 shows as
            // "ID#0007".
            list.push_front(NameEntry{code, placeholder});
        }
        if (!endSelect(true, true, true)) return false;
    }
    return true;
}

// A material without a names row yields the "ID#" placeholder as its name. The caller's text stays
// untouched when the read fails or gives no entry.
bool MaterialDatabase::readMaterialName(int32_t code, int language, std::u16string& name) {
    NameList list;
    if (!readMaterialNames(language, &code, 1, list)) return false;
    if (!list.empty()) name = Utf8ToWide(list.front().name);
    return true;
}

// Only enabled materials are asked for, so no listed code carries the disabled offset. Codes past
// the list room are left out without a failure.
bool MaterialDatabase::readCategoryMaterials(int32_t category, int language, NameList& list) {
    int32_t codes[kCategoryListRoom];
    int32_t count = kCategoryListRoom;
    if (!readMaterialCodes(category, codes, count, true)) return false;
    if (count == 0) return true;
    return readMaterialNames(language, codes, count, list);
}

bool MaterialDatabase::readCategories(int language, NameList& list) {
    std::string column;
    if (!languageColumnFor(language, column)) return false;
    for (const int database : {kStandardDatabase, kCustomerDatabase}) {
        // An unattached database is skipped, so customer categories are listed even without the
        // standard database.
        if (!isAttached(database)) continue;
        if (!formatStatement("SELECT CategoryID,%s FROM CATEGORIES ORDER BY %s;", column.c_str(),
                             column.c_str()))
            return false;
        if (beginRead(database, 2, "CATEGORIES *1") != kReadRunning) return false;
        int16_t id = 0;
        VarcharSlot<kCategoryNameBytes> name = {};
        int entry = 0;
        bindShorts(entry, 1, &id);
        bindVarchar50(entry, 1, &name);
        if (!runRead("CATEGORIES *2")) return false;
        // ORDER BY sorts within one database only; insertSorted merges the rows of both into one
        // list.
        while (fetchRow())
            insertSorted(list, NameEntry{isNull(0) ? 0 : id, std::string(name.view(isNull(1)))});
        if (!endSelect(true, true, true)) return false;
    }
    return true;
}

// The standard database is asked first, and its row wins over a customer row of the same id. When
// neither has one, name keeps its old value and the result is still true.
bool MaterialDatabase::readCategoryName(int32_t category, int language, std::u16string& name) {
    std::string column;
    if (!languageColumnFor(language, column)) return false;
    for (const int database : {kStandardDatabase, kCustomerDatabase}) {
        if (!isAttached(database)) continue;
        if (!formatStatement("SELECT %s FROM CATEGORIES WHERE CategoryID = %d", column.c_str(),
                             int(category)))
            return false;
        if (beginRead(database, 1, "CATEGORIES N1") != kReadRunning) return false;
        VarcharSlot<kCategoryNameBytes> text = {};
        int entry = 0;
        bindVarchar50(entry, 1, &text);
        if (!runRead("CATEGORIES N2")) return false;
        const bool found = fetchRow();
        if (found) name = Utf8ToWide(text.view(isNull(0)));
        // The query is ended before the answer is returned, as the object has only one and the
        // next read needs it free.
        if (!endSelect(true, true, true)) return false;
        if (found) return true;
    }
    return true;
}

}  // namespace klv
