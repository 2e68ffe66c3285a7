// The steps every query is built from: begin, prepare, bind, execute,
// fetch and end, with failures shown in the database error box.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"

namespace klv {
namespace {

constexpr unsigned short kDialect = 1;  // the installed databases are dialect 1
constexpr int kFetchRow = 0;
// isc_dsql_fetch returns this after the last row; a value other than this and kFetchRow is an
// error.
constexpr int kFetchEnd = 100;
constexpr size_t kStatusTextBuffer = 512;

// Firebird type codes of program buffers (the nullable form is code + 1).
constexpr short kSqlVarying = SQL_VARYING;
constexpr short kSqlText = SQL_TEXT;
constexpr short kSqlShort = SQL_SHORT;
constexpr short kSqlLong = SQL_LONG;
constexpr short kSqlFloat = SQL_FLOAT;
constexpr short kNullable = 1;

// Bytes between two VARCHAR(n) slots: the length word, the text and two
// bytes of padding.
constexpr size_t SlotStride(size_t n) { return n + 4; }

}  // namespace

// Readies the descriptor, optionally starts a transaction, and allocates a statement handle. If
// the last step fails, a transaction started here is still running, which is why beginRead calls
// abandonQuery on failure. Pass startTransaction as false to work inside a transaction that is
// already open.
bool MaterialDatabase::initSelect(int columns, int database, bool startTransaction) {
    if (!connection_.open || client_ == nullptr) return false;
    if (!query_.descriptor && !allocateDescriptor(query_.maxOutputColumns)) return false;
    if (columns > query_.maxOutputColumns && !ensureOutputCapacity(columns)) return false;
    query_.descriptor->version = SQLDA_VERSION1;
    // sqln tells the client library how many entries it may fill, so it has to be set before the
    // statement is prepared.
    query_.descriptor->sqln = short(columns);
    query_.descriptor->sqld = 1;
    // No entry keeps a buffer of an earlier query.
    std::memset(query_.descriptor->sqlvar, 0, sizeof(XSQLVAR) * size_t(columns));
    // endSelect judges the read by this status, so an error left from an earlier query has to be
    // cleared.
    query_.lastFetchStatus = kFetchRow;
    query_.bindingParameters = false;
    query_.boundEntries = 0;
    if (startTransaction && !this->startTransaction(database, "initSelect")) return false;
    query_.statement = 0;
    if (client_->isc_dsql_allocate_statement(query_.status, &connection_.handles[database],
                                             &query_.statement) != 0) {
        query_.statement = 0;
        reportError(nullptr);
        return false;
    }
    return true;
}

bool MaterialDatabase::startTransaction(int database, const char* tag) {
    // One transaction at a time: a second one would lose the first's handle.
    if (query_.transaction != 0) {
        reportText("A database transaction is already running", tag);
        return false;
    }
    // With no parameter block, Firebird uses its defaults: a read-write snapshot transaction that
    // waits on locks.
    if (client_->isc_start_transaction(query_.status, &query_.transaction, 1, &connection_.handles[database],
                                       0, nullptr) != 0) {
        query_.transaction = 0;
        reportError(tag);
        return false;
    }
    return true;
}

// Having no transaction counts as success. After a failure the handle is zero as well, so the next
// startTransaction is not refused.
bool MaterialDatabase::commitTransaction(const char* tag) {
    if (query_.transaction == 0) return true;
    const bool ok = client_->isc_commit_transaction(query_.status, &query_.transaction) == 0;
    if (!ok) {
        reportError(tag);
        // A transaction that failed to commit is still open on the server.
        rollbackTransaction();
    }
    query_.transaction = 0;
    return ok;
}

void MaterialDatabase::rollbackTransaction() {
    if (query_.transaction == 0 || client_ == nullptr) return;
    // A separate status vector keeps the error in query_.status intact; the outcome of the
    // rollback itself is ignored.
    ISC_STATUS scratch[ISC_STATUS_LENGTH];
    client_->isc_rollback_transaction(scratch, &query_.transaction);
    query_.transaction = 0;
}

// Ends a query in a fixed order: judge the last fetch, close the cursor, commit, drop the
// statement. A failure is noted but does not stop the later steps, so the handles are released
// either way. With commit false the transaction stays open for the caller; with report false no
// error box appears.
bool MaterialDatabase::endSelect(bool commit, bool report, bool closeCursor) {
    bool ok = true;
    const auto fail = [&](const char* tag) {
        ok = false;
        if (report) reportError(tag);
    };
    if (closeCursor) {
        // This comes first because the calls below overwrite query_.status, which still holds the
        // fetch error. A loop left before the last row ends with kFetchRow and is no error.
        if (query_.lastFetchStatus != kFetchRow && query_.lastFetchStatus != kFetchEnd) fail("endSelect 1");
        if (query_.statement != 0 &&
            client_->isc_dsql_free_statement(query_.status, &query_.statement, DSQL_close) != 0)
            fail("endSelect 2");
    }
    if (commit && query_.transaction != 0) {
        if (client_->isc_commit_transaction(query_.status, &query_.transaction) != 0) {
            fail("endSelect 3");
            rollbackTransaction();
        }
        query_.transaction = 0;
    }
    if (query_.statement != 0) {
        if (client_->isc_dsql_free_statement(query_.status, &query_.statement, DSQL_drop) != 0)
            fail("endSelect 4");
        query_.statement = 0;
    }
    query_.lastFetchStatus = kFetchRow;
    return ok;
}

// Drops the statement and rolls back from whatever stage a query has reached, without an error
// box. Callers report their error before or after it equally well, since query_.status is not
// touched.
void MaterialDatabase::abandonQuery() {
    if (client_ == nullptr) return;
    ISC_STATUS scratch[ISC_STATUS_LENGTH];
    if (query_.statement != 0) client_->isc_dsql_free_statement(scratch, &query_.statement, DSQL_drop);
    query_.statement = 0;
    rollbackTransaction();
    query_.lastFetchStatus = kFetchRow;
}

bool MaterialDatabase::formatStatement(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(query_.text, sizeof query_.text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs without its terminator, so a length equal
    // to the buffer size already means a cut. The buffer is emptied so that half a statement
    // cannot be run.
    if (length < 0 || size_t(length) >= sizeof query_.text) {
        query_.text[0] = '\0';
        reportText("Statement too long", nullptr);
        return false;
    }
    return true;
}

// The length 0 marks query_.text as zero-terminated. Preparing also fills the descriptor with the
// result columns and their count in sqld, so buffers have to be bound afterwards or they would be
// overwritten.
bool MaterialDatabase::prepareStatement(const char* tag) {
    if (client_->isc_dsql_prepare(query_.status, &query_.transaction, &query_.statement, 0, query_.text,
                                  kDialect, query_.descriptor.get()) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

// Reuses query_.descriptor for the placeholders, which replaces the description of the result
// columns. From here until the next initSelect, bindColumns writes parameter types. Call it after
// preparing and before binding.
bool MaterialDatabase::describeParameters(const char* tag) {
    if (client_->isc_dsql_describe_bind(query_.status, &query_.statement, SQLDA_VERSION1,
                                        query_.descriptor.get()) != 0) {
        reportError(tag);
        return false;
    }
    query_.bindingParameters = true;
    return true;
}

bool MaterialDatabase::executeStatement(const char* tag, bool withParameters) {
    // Every placeholder (or result column) gets exactly one buffer, or nothing runs.
    if (query_.descriptor->sqld != query_.boundEntries) {
        reportText("The program's buffers do not match the statement's columns or parameters", tag);
        return false;
    }
    if (client_->isc_dsql_execute(query_.status, &query_.transaction, &query_.statement, SQLDA_VERSION1,
                                  withParameters ? query_.descriptor.get() : nullptr) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

// Runs query_.text in the current transaction without a statement handle, so it suits statements
// with neither parameters nor rows. A failure leaves the transaction open for the caller to end.
bool MaterialDatabase::executeImmediate(int database, const char* tag) {
    if (client_->isc_dsql_execute_immediate(query_.status, &connection_.handles[database],
                                            &query_.transaction, 0, query_.text, kDialect, nullptr) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

// False means either the end of the rows or an error. Only endSelect with closeCursor set tells
// the two apart, so call it after the loop.
bool MaterialDatabase::fetchRow() {
    query_.lastFetchStatus = int32_t(
        client_->isc_dsql_fetch(query_.status, &query_.statement, SQLDA_VERSION1, query_.descriptor.get()));
    return query_.lastFetchStatus == kFetchRow;
}

// Covers everything up to binding: the caller then binds its buffers, calls runRead or
// executeWithText, fetches, and calls endSelect. After any result other than kReadRunning the
// query is already cleaned up.
MaterialDatabase::ReadStart MaterialDatabase::beginRead(int database, int columns, const char* prepareTag) {
    if (!initSelect(columns, database, true)) {
        abandonQuery();
        return kReadNotBegun;
    }
    if (!prepareStatement(prepareTag)) {
        abandonQuery();
        return kReadNotPrepared;
    }
    return kReadRunning;
}

bool MaterialDatabase::runRead(const char* executeTag) {
    if (executeStatement(executeTag, false)) return true;
    abandonQuery();
    return false;
}

// Drops the statement but leaves the transaction running, so that another statement can follow in
// it.
bool MaterialDatabase::freeStatement(const char* tag) {
    if (query_.statement == 0) return true;
    const bool ok = client_->isc_dsql_free_statement(query_.status, &query_.statement, DSQL_drop) == 0;
    if (!ok) reportError(tag);
    query_.statement = 0;
    return ok;
}

// Points count consecutive entries at the elements of array, stride bytes apart, and advances
// entry so that the next call goes on from there. In runNameSearch, bindShorts takes entry 0 and
// the name takes entry 1, leaving boundEntries at 2. The library writes straight into these
// buffers, so they have to outlive the last fetch.
void MaterialDatabase::bindColumns(int& entry, short type, short length, int count, void* array,
                                   size_t stride) {
    char* element = static_cast<char*>(array);
    for (int i = 0; i < count && entry < query_.descriptor->sqln; ++i, ++entry, element += stride) {
        XSQLVAR& var = query_.descriptor->sqlvar[entry];
        // Result columns take the nullable codes, parameters the plain ones.
        var.sqltype = query_.bindingParameters ? short(type & ~kNullable) : type;
        // For VARCHAR this counts the text bytes only, without the length word in front.
        var.sqllen = length;
        var.sqlscale = 0;
        var.sqlsubtype = 0;
        var.sqldata = element;
        query_.nullFlags[size_t(entry)] = 0;
        var.sqlind = &query_.nullFlags[size_t(entry)];
    }
    query_.boundEntries = entry;
}

void MaterialDatabase::bindVarchar50(int& entry, int count, void* slots) {
    bindColumns(entry, kSqlVarying + kNullable, kCategoryNameBytes, count, slots,
                SlotStride(kCategoryNameBytes));
}
void MaterialDatabase::bindShorts(int& entry, int count, int16_t* values) {
    bindColumns(entry, kSqlShort + kNullable, sizeof(int16_t), count, values, sizeof(int16_t));
}
// These are CHAR(1) values packed one byte apart with no terminator, so values is an array of
// flags and not a C string.
void MaterialDatabase::bindBytes(int& entry, int count, char* values) {
    bindColumns(entry, kSqlText + kNullable, 1, count, values, 1);
}
void MaterialDatabase::bindVarchar180(int& entry, int count, void* slots) {
    bindColumns(entry, kSqlVarying + kNullable, kMaterialTextBytes, count, slots,
                SlotStride(kMaterialTextBytes));
}
void MaterialDatabase::bindInts(int& entry, int count, int32_t* values) {
    bindColumns(entry, kSqlLong + kNullable, sizeof(int32_t), count, values, sizeof(int32_t));
}
void MaterialDatabase::bindFloats(int& entry, int count, float* values) {
    bindColumns(entry, kSqlFloat + kNullable, sizeof(float), count, values, sizeof(float));
}
void MaterialDatabase::bindVarchar1000(int& entry, int count, void* slots) {
    bindColumns(entry, kSqlVarying + kNullable, kResourceTextBytes, count, slots,
                SlotStride(kResourceTextBytes));
}

// Firebird sets the indicator to a negative value for NULL. Ask after a successful fetch; entry
// counts from 0 in binding order.
bool MaterialDatabase::isNull(int entry) const { return query_.nullFlags[size_t(entry)] < 0; }

void MaterialDatabase::reportError(const char* tag) {
    char text[kStatusTextBuffer] = {};
    if (client_ != nullptr) {
        // fb_interpret moves the pointer it is given, so it gets a local one. A single call yields
        // the first message of the vector.
        const ISC_STATUS* vector = query_.status;
        client_->fb_interpret(text, sizeof text, &vector);
    }
    reportText(text, tag);
}

void MaterialDatabase::reportText(std::string_view text, const char* tag) {
    host_.showErrorBox(owner_, Utf8ToWide(FormatErrorText(text, tag)));
}

}  // namespace klv
