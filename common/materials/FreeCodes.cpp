// Free material codes and ids for new rows. A failed query answers 0, never
// a code or id that may already be taken.
#include <algorithm>

#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

constexpr int32_t kNotFound = 0;   // the database could not be asked
constexpr int32_t kNoneFree = -1;  // every code of the range is taken; or an unknown kind of id
// Code 0 stands for "no material" wherever a code is kept, so it is never
// handed out as a free code.
constexpr int32_t kFirstUsableCode = 1;
// Range of codes of a category that MAT_RANGES does not list.
constexpr int32_t kStandardRangeLowest = 0;
constexpr int32_t kHighestCode = kCodeLimit - 1;
// MAT_RANGES, read by position: the category, its lowest and its highest code.
constexpr int kRangeColumns = 3;
constexpr int kRangeLowestColumn = 1;
constexpr int kRangeHighestColumn = 2;

}  // namespace

int32_t MaterialDatabase::nextFreeMaterialCode(int32_t lowest, int32_t highest) {
    const int database = databaseOfCode(lowest);
    if (!isAttached(database)) return kNotFound;
    if (!formatStatement("SELECT Pelmocode FROM MATERIALS WHERE Pelmocode >= %d and Pelmocode <= %d ORDER BY "
                         "Pelmocode;",
                         int(lowest), int(highest)))
        return kNotFound;
    if (beginRead(database, 1, "MATERIALS S1") != kReadRunning) return kNotFound;
    int16_t code = 0;
    int entry = 0;
    bindShorts(entry, 1, &code);
    if (!runRead("MATERIALS S2")) return kNotFound;
    const int32_t first = std::max(lowest, kFirstUsableCode);
    int32_t previous = first - 1;
    int32_t gap = kNoneFree;
    while (fetchRow()) {
        if (isNull(0) || code < first) continue;
        if (previous + 1 < code) {
            gap = previous + 1;
            break;
        }
        previous = code;
    }
    if (!endSelect(true, true, true)) return kNotFound;
    if (gap != kNoneFree) return gap;
    return previous < highest ? previous + 1 : kNoneFree;
}

int32_t MaterialDatabase::readMaterialRanges(int32_t category) {
    if (!isAttached(kStandardDatabase)) return kNotFound;
    if (!formatStatement("SELECT * FROM MAT_RANGES WHERE CategoryID=%d;", int(category))) return kNotFound;
    if (beginRead(kStandardDatabase, kRangeColumns, "MAT_RANGES 1") != kReadRunning) return kNotFound;
    int16_t columns[kRangeColumns] = {};
    int entry = 0;
    bindArray(entry, columns);
    if (!runRead("MAT_RANGES 2")) return kNotFound;
    const bool found = fetchRow();
    const int32_t rowLowest = isNull(kRangeLowestColumn) ? 0 : columns[kRangeLowestColumn];
    const int32_t rowHighest = isNull(kRangeHighestColumn) ? 0 : columns[kRangeHighestColumn];
    if (!endSelect(true, true, true)) return kNotFound;
    if (found) return nextFreeMaterialCode(rowLowest, rowHighest);
    if (category < kFirstCustomerCategory) return nextFreeMaterialCode(kStandardRangeLowest, kHighestCode);
    return nextFreeMaterialCode(kFirstCustomerCode, kHighestCode);
}

int32_t MaterialDatabase::nextFreeId(int kind, int32_t hint) {
    int database;
    int32_t start;
    const char* statement;
    switch (kind) {
    case kNextJobSettingsId:
        database = kCustomerDatabase;
        start = 0;
        statement = "SELECT JobSettingsID FROM USER_SETTINGS ORDER BY JobSettingsID;";
        break;
    case kNextCategoryId:
        database = databaseOfCategory(hint);
        start = hint > 0 ? hint - 1 : 0;
        statement = "SELECT CategoryID FROM CATEGORIES ORDER BY CategoryID;";
        break;
    default: return kNoneFree;
    }
    if (!isAttached(database)) return kNotFound;
    if (!formatStatement("%s", statement)) return kNotFound;
    if (beginRead(database, 1, "CATEGORIES S1") != kReadRunning) return kNotFound;
    int16_t id = 0;
    int entry = 0;
    bindShorts(entry, 1, &id);
    if (!runRead("CATEGORIES S2")) return kNotFound;
    // The first unused id from the start on; ids below the start do not count.
    int32_t previous = start;
    int32_t gap = kNotFound;
    while (fetchRow()) {
        if (isNull(0)) continue;
        if (id > previous + 1) {
            gap = previous + 1;
            break;
        }
        previous = std::max(previous, int32_t(id));
    }
    if (!endSelect(true, true, true)) return kNotFound;
    return gap != kNotFound ? gap : previous + 1;
}

}  // namespace klv
