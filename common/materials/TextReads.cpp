// Reads of texts: the database version, resource strings and warnings.
#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

// Warning bits 0..7 of a material select the resource strings 8..15.
constexpr int32_t kFirstWarningText = 8;
// Higher bits of the flags are ignored.
constexpr int kWarningBits = 8;

}  // namespace

// True means that the query ran. text is written only if a row came, and a NULL version makes it
// empty.
bool MaterialDatabase::readDbVersion(std::u16string& text, bool fromTextDatabase) {
    const int database = fromTextDatabase ? kTextDatabase : kStandardDatabase;
    if (!isAttached(database)) return false;
    if (!formatStatement("SELECT VersionString FROM DB_VERSION")) return false;
    if (beginRead(database, 1, "DB_VERSION 1") != kReadRunning) return false;
    VarcharSlot<kCategoryNameBytes> version = {};
    int entry = 0;
    bindVarchar50(entry, 1, &version);
    if (!runRead("DB_VERSION 2")) return false;
    if (fetchRow()) text = Utf8ToWide(version.view(isNull(0)));
    endSelect(true, true, true);
    return true;
}

// Asks the standard database first and the text database only if the first gave no row. A database
// that is not attached, or a step that fails before fetching, ends the search with an empty
// result.
std::string MaterialDatabase::readResourceString(int language, int32_t id) {
    std::string text;
    std::string column;
    if (!languageColumnFor(language, column)) return text;
    for (const int database : {kStandardDatabase, kTextDatabase}) {
        if (!isAttached(database)) break;
        if (!formatStatement("SELECT %s FROM RES_STRINGS WHERE ResourceID=%d", column.c_str(), int(id)))
            break;
        if (beginRead(database, 1, "RES_STRINGS 1") != kReadRunning) break;
        VarcharSlot<kResourceTextBytes> value = {};
        int entry = 0;
        bindVarchar1000(entry, 1, &value);
        if (!runRead("RES_STRINGS 2")) break;
        bool found = false;
        while (fetchRow()) {
            // If several rows share the id, the last one wins. A NULL or empty text still counts
            // as found and keeps the text database from being asked.
            text = std::string(value.view(isNull(0)));
            found = true;
        }
        endSelect(true, true, true);
        if (found) break;
    }
    return text;
}

std::u16string MaterialDatabase::readResourceStringW(int language, int32_t id) {
    return Utf8ToWide(readResourceString(language, id));
}

// Joins the texts of the set bits, one per line: flags 5 has bits 0 and 2 set and reads strings 8
// and 10. If none has a text, the result is false and text stays as it was.
bool MaterialDatabase::readWarningText(int32_t flags, int language, std::u16string& text) {
    std::string joined;
    for (int bit = 0; bit < kWarningBits; ++bit) {
        if ((flags & (1 << bit)) == 0) continue;
        const std::string warning = readResourceString(language, kFirstWarningText + bit);
        // Skipping a missing text before the separator is added avoids blank lines.
        if (warning.empty()) continue;
        if (!joined.empty()) joined += '\n';
        joined += warning;
    }
    if (joined.empty()) return false;
    text = Utf8ToWide(joined);
    return true;
}

}  // namespace klv
