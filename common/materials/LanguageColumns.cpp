// The languages of the databases: the language columns of the names table.
#include <cstring>

#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

constexpr char kNamesTable[] = "MAT_NAMES";
// A names table of fewer columns is no usable list of languages.
constexpr int kLeastCatalogueColumns = 2;

bool IsCodeColumn(const std::string& name) {
    return name.size() >= kCodeColumnCompareLength &&
           EqualsNoCaseAscii(std::string_view(name).substr(0, kCodeColumnCompareLength), kCodeColumn);
}

}  // namespace

int MaterialDatabase::readColumnNames(int database, const char* table, NameList& list) {
    if (!isAttached(database)) return -1;
    if (!initSelect(1, database, true)) return -1;
    // The table's name goes to the server as a parameter.
    if (!formatStatement("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=?;")) {
        abandonQuery();
        return -1;
    }
    if (!prepareStatement("RDB$RELATION_FIELDS 1")) {
        abandonQuery();
        return -2;
    }
    VarcharSlot<kMaterialTextBytes> name = {};
    int entry = 0;
    bindVarchar180(entry, 1, &name);
    switch (executeWithText(table, "RDB$RELATION_FIELDS 1", "RDB$RELATION_FIELDS 2")) {
    case kTextFailed: return -3;
    case kTextTooLong: endSelect(true, false, false); return 0;  // no table has so long a name
    case kTextExecuted: break;
    }
    int count = 0;
    while (fetchRow()) {
        list.push_back(NameEntry{count, std::string(name.view(isNull(0)))});
        ++count;
    }
    endSelect(true, true, true);
    return count;
}

void MaterialDatabase::readLanguageColumns() {
    // Read only while open, so that a call before the first open does not
    // keep the fallback languages for good.
    if (languages_.read || !connection_.open) return;
    // Both the standard and the customer database hold a names table.
    const int database = isAttached(kStandardDatabase) ? kStandardDatabase : kCustomerDatabase;
    NameList columns;
    const int count = readColumnNames(database, kNamesTable, columns);
    languages_.columns.clear();
    if (count < kLeastCatalogueColumns) {
        for (const char* language : kFallbackLanguages) languages_.columns.emplace_back(language);
    } else {
        // The columns after the code column first, then those before it.
        std::vector<std::string> before;
        std::vector<std::string>* into = &before;
        for (const NameEntry& column : columns) {
            const std::string name = trimRight(column.name);
            if (IsCodeColumn(name)) {
                into = &languages_.columns;
                continue;
            }
            // The flag column is no language, and a name that is not a plain
            // identifier never goes into a statement.
            if (EqualsNoCaseAscii(name, kNamesEnabledColumn) || !IsPlainIdentifier(name)) continue;
            into->push_back(name);
        }
        if (into == &before) {  // no code column: the catalogue's order
            languages_.columns = std::move(before);
        } else {
            languages_.columns.insert(languages_.columns.end(), before.begin(), before.end());
        }
    }
    languages_.read = true;
}

int MaterialDatabase::languageColumnCount() {
    readLanguageColumns();
    return int(languages_.columns.size());
}

std::string MaterialDatabase::languageColumn(int index) {
    readLanguageColumns();
    if (languages_.columns.empty()) return std::string();
    if (index < 0 || size_t(index) >= languages_.columns.size()) return languages_.columns.front();
    return languages_.columns[size_t(index)];
}

int MaterialDatabase::languageIndex(std::u16string_view name) {
    readLanguageColumns();
    const std::string utf8 = WideToUtf8(name);
    for (size_t i = 0; i < languages_.columns.size(); ++i) {
        if (languages_.columns[i] == utf8) return int(i);
    }
    return -1;
}

bool MaterialDatabase::languageColumnFor(int language, std::string& column) {
    column = languageColumn(language);
    return !column.empty();
}

}  // namespace klv
