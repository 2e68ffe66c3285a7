// Searches by name. The searched text reaches the server only as a query
// parameter; the statement holds nothing but the language column's name.
#include <cstdlib>
#include <cstring>

#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

constexpr char kLikeAnyCharacters = '%';

}  // namespace

// Runs the statement that beginRead prepared, with text as its single parameter. Result columns
// keep query_.descriptor, so the parameter has its own one-entry descriptor, allocated on first
// use and then reused. On kTextFailed the query is already abandoned; on kTextTooLong it is still
// open and the caller has to end it.
MaterialDatabase::TextExecution MaterialDatabase::executeWithText(std::string_view text,
                                                                  const char* describeTag,
                                                                  const char* executeTag) {
    if (!parameter_.descriptor) {
        parameter_.descriptor.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1))));
        if (!parameter_.descriptor) {
            abandonQuery();
            return kTextFailed;
        }
    }
    parameter_.descriptor->version = SQLDA_VERSION1;
    parameter_.descriptor->sqln = 1;
    // Describing first gives the parameter's declared byte length in sqllen, which the size check
    // below needs. A statement with no placeholder, or with more than one, is refused here.
    if (client_->isc_dsql_describe_bind(query_.status, &query_.statement, SQLDA_VERSION1,
                                        parameter_.descriptor.get()) != 0 ||
        parameter_.descriptor->sqld != 1) {
        reportError(describeTag);
        abandonQuery();
        return kTextFailed;
    }
    // A text longer than the column can match no stored value.
    XSQLVAR& parameter = parameter_.descriptor->sqlvar[0];
    if (text.size() > size_t(parameter.sqllen)) return kTextTooLong;
    const int16_t length = int16_t(text.size());
    // A VARYING value is a two-byte length followed by the bytes: "Oak" becomes the number 3 and
    // three letters, 5 bytes in all. It is kept in a member because sqldata points into it until
    // the execute call.
    parameter_.value.assign(reinterpret_cast<const char*>(&length), sizeof length);
    parameter_.value += text;
    parameter.sqltype = SQL_VARYING;
    parameter.sqllen = short(text.size());
    parameter.sqlscale = 0;
    parameter.sqlsubtype = 0;
    parameter.sqldata = parameter_.value.data();
    parameter_.null = 0;
    parameter.sqlind = &parameter_.null;
    if (client_->isc_dsql_execute(query_.status, &query_.transaction, &query_.statement, SQLDA_VERSION1,
                                  parameter_.descriptor.get()) != 0) {
        reportError(executeTag);
        abandonQuery();
        return kTextFailed;
    }
    return kTextExecuted;
}

bool MaterialDatabase::runNameSearch(int database, const char* format, const std::string& column,
                                     int nameBytes, const char* prepareTag, const char* executeTag,
                                     NameList& rows) {
    if (!formatStatement(format, column.c_str(), column.c_str())) return false;
    if (beginRead(database, 2, prepareTag) != kReadRunning) return false;
    int16_t id = 0;
    VarcharSlot<kMaterialTextBytes> name = {};  // also holds the shorter category names
    int entry = 0;
    bindShorts(entry, 1, &id);
    if (nameBytes == kCategoryNameBytes) {
        bindVarchar50(entry, 1, &name);
    } else {
        bindVarchar180(entry, 1, &name);
    }
    switch (executeWithText(parameter_.searchText, prepareTag, executeTag)) {
    case kTextFailed: return false;
    // Nothing was executed, so there is no cursor to close; the transaction and statement are
    // still released, and the search succeeds with no rows.
    case kTextTooLong: endSelect(true, false, false); return true;
    case kTextExecuted: break;
    }
    while (fetchRow()) {
        // A row without an id is dropped, while a NULL name is kept as an empty string.
        if (isNull(0)) continue;
        const std::string_view text = name.view(isNull(1));
        rows.push_back(NameEntry{id, std::string(text.substr(0, size_t(nameBytes)))});
    }
    return endSelect(true, true, true);
}

// Looks for an enabled material in the standard database and then in the customer database. The
// loop does not stop at a hit, so a customer material replaces a standard one of the same name.
// Use code only when the result is true.
bool MaterialDatabase::findMaterialByName(int language, std::u16string_view name, int32_t& code) {
    std::string column;
    if (!languageColumnFor(language, column)) return false;
    parameter_.searchText = WideToUtf8(name);
    bool found = false;
    for (const int database : {kStandardDatabase, kCustomerDatabase}) {
        if (!isAttached(database)) continue;
        NameList rows;
        if (!runNameSearch(database, "SELECT Pelmocode,%s FROM MAT_NAMES WHERE Enabled = 'T' AND %s = ?",
                           column, kMaterialTextBytes, "MAT_NAMES M1", "MAT_NAMES M2", rows))
            return false;
        if (!rows.empty()) {
            code = rows.front().id;
            found = true;
        }
    }
    return found;
}

// Tells whether an entry bears the given name. CONTAINING only narrows the rows on the server,
// since it also accepts the text inside a longer name: "wood" fetches "Plywood" too. The
// comparison of the whole name below decides, and rows with id 0 do not count.
bool MaterialDatabase::searchContaining(int language, std::u16string_view text, bool categories) {
    std::string column;
    if (!languageColumnFor(language, column)) return false;
    parameter_.searchText = WideToUtf8(text);
    const std::string wanted = parameter_.searchText;
    const char* format = categories ? "SELECT CategoryID,%s FROM CATEGORIES WHERE %s CONTAINING ?"
                                    : "SELECT Pelmocode,%s FROM MAT_NAMES WHERE %s CONTAINING ?";
    const int nameBytes = categories ? kCategoryNameBytes : kMaterialTextBytes;
    for (const int database : {kStandardDatabase, kCustomerDatabase}) {
        if (!isAttached(database)) continue;
        NameList rows;
        if (!runNameSearch(database, format, column, nameBytes, nullptr, nullptr, rows)) return false;
        for (const NameEntry& row : rows) {
            if (row.id != 0 && EqualsNoCaseAscii(row.name, wanted)) return true;
        }
    }
    return false;
}

// Appends the customer materials whose name starts with text: "Bir" is sent as "Bir%". An empty
// text becomes "%" and matches every name that is not NULL. Entries already in list stay there.
bool MaterialDatabase::searchMaterials(int language, std::u16string_view text, NameList& list) {
    std::string column;
    if (!languageColumnFor(language, column) || !isAttached(kCustomerDatabase)) return false;
    // Wildcards inside the text keep their LIKE meaning.
    parameter_.searchText = WideToUtf8(text) + kLikeAnyCharacters;
    return runNameSearch(kCustomerDatabase, "SELECT Pelmocode,%s FROM MAT_NAMES WHERE %s LIKE ?", column,
                         kMaterialTextBytes, nullptr, nullptr, list);
}

}  // namespace klv
