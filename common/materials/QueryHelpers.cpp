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

bool MaterialDatabase::initSelect(int columns, int database, bool startTransaction) {
    if (!open_ || client_ == nullptr) return false;
    if (!descriptor_ && !allocateDescriptor(maxOutputColumns_)) return false;
    if (columns > maxOutputColumns_ && !ensureOutputCapacity(columns)) return false;
    descriptor_->version = SQLDA_VERSION1;
    descriptor_->sqln = short(columns);
    descriptor_->sqld = 1;
    // No entry keeps a buffer of an earlier query.
    std::memset(descriptor_->sqlvar, 0, sizeof(XSQLVAR) * size_t(columns));
    lastFetchStatus_ = kFetchRow;
    bindingParameters_ = false;
    boundEntries_ = 0;
    queryDatabase_ = database;
    if (startTransaction && !this->startTransaction(database, "initSelect")) return false;
    statement_ = 0;
    if (client_->isc_dsql_allocate_statement(status_, &handles_[database], &statement_) != 0) {
        statement_ = 0;
        reportError(nullptr);
        return false;
    }
    return true;
}

bool MaterialDatabase::startTransaction(int database, const char* tag) {
    // One transaction at a time: a second one would lose the first's handle.
    if (transaction_ != 0) {
        reportText("A database transaction is already running", tag);
        return false;
    }
    if (client_->isc_start_transaction(status_, &transaction_, 1, &handles_[database], 0, nullptr) != 0) {
        transaction_ = 0;
        reportError(tag);
        return false;
    }
    return true;
}

bool MaterialDatabase::commitTransaction(const char* tag) {
    if (transaction_ == 0) return true;
    const bool ok = client_->isc_commit_transaction(status_, &transaction_) == 0;
    if (!ok) {
        reportError(tag);
        // A transaction that failed to commit is still open on the server.
        rollbackTransaction();
    }
    transaction_ = 0;
    return ok;
}

void MaterialDatabase::rollbackTransaction() {
    if (transaction_ == 0 || client_ == nullptr) return;
    ISC_STATUS scratch[ISC_STATUS_LENGTH];
    client_->isc_rollback_transaction(scratch, &transaction_);
    transaction_ = 0;
}

bool MaterialDatabase::endSelect(bool commit, bool report, bool closeCursor) {
    bool ok = true;
    const auto fail = [&](const char* tag) {
        ok = false;
        if (report) reportError(tag);
    };
    if (closeCursor) {
        if (lastFetchStatus_ != kFetchRow && lastFetchStatus_ != kFetchEnd) fail("endSelect 1");
        if (statement_ != 0 && client_->isc_dsql_free_statement(status_, &statement_, DSQL_close) != 0)
            fail("endSelect 2");
    }
    if (commit && transaction_ != 0) {
        if (client_->isc_commit_transaction(status_, &transaction_) != 0) {
            fail("endSelect 3");
            rollbackTransaction();
        }
        transaction_ = 0;
    }
    if (statement_ != 0) {
        if (client_->isc_dsql_free_statement(status_, &statement_, DSQL_drop) != 0) fail("endSelect 4");
        statement_ = 0;
    }
    lastFetchStatus_ = kFetchRow;
    return ok;
}

void MaterialDatabase::abandonQuery() {
    if (client_ == nullptr) return;
    ISC_STATUS scratch[ISC_STATUS_LENGTH];
    if (statement_ != 0) client_->isc_dsql_free_statement(scratch, &statement_, DSQL_drop);
    statement_ = 0;
    rollbackTransaction();
    lastFetchStatus_ = kFetchRow;
}

bool MaterialDatabase::formatStatement(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(statementText_, sizeof statementText_, format, args);
    va_end(args);
    if (length < 0 || size_t(length) >= sizeof statementText_) {
        statementText_[0] = '\0';
        reportText("Statement too long", nullptr);
        return false;
    }
    return true;
}

bool MaterialDatabase::prepareStatement(const char* tag) {
    if (client_->isc_dsql_prepare(status_, &transaction_, &statement_, 0, statementText_, kDialect,
                                  descriptor_.get()) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

bool MaterialDatabase::describeParameters(const char* tag) {
    if (client_->isc_dsql_describe_bind(status_, &statement_, SQLDA_VERSION1, descriptor_.get()) != 0) {
        reportError(tag);
        return false;
    }
    bindingParameters_ = true;
    return true;
}

bool MaterialDatabase::executeStatement(const char* tag, bool withParameters) {
    // Every placeholder (or result column) gets exactly one buffer, or nothing runs.
    if (descriptor_->sqld != boundEntries_) {
        reportText("The program's buffers do not match the statement's columns or parameters", tag);
        return false;
    }
    if (client_->isc_dsql_execute(status_, &transaction_, &statement_, SQLDA_VERSION1,
                                  withParameters ? descriptor_.get() : nullptr) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

bool MaterialDatabase::executeImmediate(int database, const char* tag) {
    if (client_->isc_dsql_execute_immediate(status_, &handles_[database], &transaction_, 0, statementText_,
                                            kDialect, nullptr) != 0) {
        reportError(tag);
        return false;
    }
    return true;
}

bool MaterialDatabase::fetchRow() {
    lastFetchStatus_ =
        int32_t(client_->isc_dsql_fetch(status_, &statement_, SQLDA_VERSION1, descriptor_.get()));
    return lastFetchStatus_ == kFetchRow;
}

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

bool MaterialDatabase::freeStatement(const char* tag) {
    if (statement_ == 0) return true;
    const bool ok = client_->isc_dsql_free_statement(status_, &statement_, DSQL_drop) == 0;
    if (!ok) reportError(tag);
    statement_ = 0;
    return ok;
}

void MaterialDatabase::bindColumns(int& entry, short type, short length, int count, void* array,
                                   size_t stride) {
    char* element = static_cast<char*>(array);
    for (int i = 0; i < count && entry < descriptor_->sqln; ++i, ++entry, element += stride) {
        XSQLVAR& var = descriptor_->sqlvar[entry];
        // Result columns take the nullable codes, parameters the plain ones.
        var.sqltype = bindingParameters_ ? short(type & ~kNullable) : type;
        var.sqllen = length;
        var.sqlscale = 0;
        var.sqlsubtype = 0;
        var.sqldata = element;
        nullFlags_[size_t(entry)] = 0;
        var.sqlind = &nullFlags_[size_t(entry)];
    }
    boundEntries_ = entry;
}

void MaterialDatabase::bindVarchar50(int& entry, int count, void* slots) {
    bindColumns(entry, kSqlVarying + kNullable, kCategoryNameBytes, count, slots,
                SlotStride(kCategoryNameBytes));
}
void MaterialDatabase::bindShorts(int& entry, int count, int16_t* values) {
    bindColumns(entry, kSqlShort + kNullable, sizeof(int16_t), count, values, sizeof(int16_t));
}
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

bool MaterialDatabase::isNull(int entry) const { return nullFlags_[size_t(entry)] < 0; }

void MaterialDatabase::reportError(const char* tag) {
    char text[kStatusTextBuffer] = {};
    if (client_ != nullptr) {
        const ISC_STATUS* vector = status_;
        client_->fb_interpret(text, sizeof text, &vector);
    }
    reportText(text, tag);
}

void MaterialDatabase::reportText(std::string_view text, const char* tag) {
    host_.showErrorBox(owner_, Utf8ToWide(FormatErrorText(text, tag)));
}

}  // namespace klv
