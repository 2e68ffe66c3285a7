/*
 * Builds real Firebird files for the tests and gives each test its own copies to change and query.
 * A global test environment makes the private root folder and points the engine at it before the
 * tests run. The first use of a set of schema options creates template files from the schema
 * script, and each EmbeddedDatabases copies them into a new folder. Its statements run over
 * handles that are attached on first use and kept until remove or destruction. An engine error in
 * this setup code ends the whole process through Fail, not just one test.
 */
#include "common/materials/tests/EmbeddedDatabases.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/materials/DatabaseText.h"

// The embedded engine keeps threads and allocations to the end of the
// process, where the leak checker cannot walk them; the rest of the
// sanitizers stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace klv::test {
namespace fs = std::filesystem;
namespace {

// Indexed by database number; these are the words looked for in the "--@" lines of the schema
// script.
constexpr const char* kDatabaseWords[kDatabaseCount] = {"standard", "customer", "text"};
constexpr short kValueBytes = 1100;  // every test query reads values as text of up to this length

[[noreturn]] void Fail(const std::string& what, const ISC_STATUS* status) {
    char text[512] = {};
    // fb_interpret moves the pointer it is given on to the next message, so it gets a copy. The
    // first message is the one printed.
    const ISC_STATUS* vector = status;
    fb_interpret(text, sizeof text, &vector);
    std::fprintf(stderr, "test databases: %s: %s\n", what.c_str(), text);
    std::abort();
}

// One private folder per test process: its databases, and the engine's lock
// and temporary files.
class PrivateFolder : public ::testing::Environment {
public:
    // Empty until SetUp has run, so databases can be made from within tests but not during static
    // initialisation.
    static fs::path root;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/klv-materials-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "lock");
        fs::create_directories(root / "tmp");
        // Set before a test makes the first database call, since the engine takes its folders from
        // the environment when it starts.
        setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
        setenv("FIREBIRD_TMP", (root / "tmp").c_str(), 1);
    }
    void TearDown() override {
        // The engine runs inside this process and may still hold files in the folder, so it is
        // shut down before the folder is removed.
        fb_shutdown(0, fb_shutrsn_app_stopped);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};
fs::path PrivateFolder::root;
// The initialiser registers the environment before main starts the tests. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const gPrivateFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateFolder);

std::string ReadSchema() {
    std::ifstream in(KLV_MATERIALS_SCHEMA);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// For German and Dutch with "VARCHAR(50)" this gives "German VARCHAR(50), Dutch VARCHAR(50)". A
// leading comma lets the list follow other columns; without names the result is empty either way.
std::string Columns(const std::vector<std::string>& names, const std::string& type, bool leadingComma) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty() || leadingComma) out += ", ";
        out += name + " " + type;
    }
    return out;
}

// The statements of the schema for one database, placeholders filled in.
std::vector<std::string> SchemaStatements(const SchemaOptions& options, int database) {
    std::vector<std::string> statements;
    std::stringstream script(ReadSchema());
    std::string line;
    std::string current;
    bool wanted = false;
    while (std::getline(script, line)) {
        // A "--@" line starts a section and names the databases it is for; lines before the first
        // such line belong to none.
        if (line.rfind("--@", 0) == 0) {
            wanted = line.find(kDatabaseWords[database]) != std::string::npos;
            continue;
        }
        // Comment lines are dropped before the search for a semicolon, so one inside them does not
        // end a statement.
        if (line.rfind("--", 0) == 0 || !wanted) continue;
        current += line + "\n";
        if (line.find(';') != std::string::npos) {
            statements.push_back(current.substr(0, current.find(';')));
            current.clear();
        }
    }
    // languagesBeforeCode must not exceed the number of languages, or the iterators would leave
    // the vector.
    const std::vector<std::string> before(options.languages.begin(),
                                          options.languages.begin() + long(options.languagesBeforeCode));
    const std::vector<std::string> after(options.languages.begin() + long(options.languagesBeforeCode),
                                         options.languages.end());
    // The default options give German and Dutch, then Pelmocode and Enabled, then English and
    // French.
    std::string names = Columns(before, "VARCHAR(180)", false);
    if (!names.empty()) names += ", ";
    names += "Pelmocode SMALLINT NOT NULL, Enabled CHAR(1)" + Columns(after, "VARCHAR(180)", true);
    if (database == kStandardDatabase && options.standardNamesCodeOnly) names = "Pelmocode SMALLINT NOT NULL";
    for (std::string& statement : statements) {
        // Each pass searches from the start again, so the new text must not contain the token, or
        // the loop would not end.
        const auto replace = [&](const std::string& token, const std::string& by) {
            for (size_t at; (at = statement.find(token)) != std::string::npos;)
                statement.replace(at, token.size(), by);
        };
        replace("{NAMES}", names);
        replace("{LANGUAGES 50}", Columns(options.languages, "VARCHAR(50)", false));
        replace("{LANGUAGES 1000}", Columns(options.languages, "VARCHAR(1000)", false));
        if (options.wideNotes) replace("Notes VARCHAR(180)", "Notes VARCHAR(400)");
    }
    return statements;
}

// Each statement is committed by itself, so that a table made by one can be used by the next.
void ExecOn(isc_db_handle& handle, const std::string& sql) {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, &handle, 0, nullptr)) Fail("start", status);
    if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, sql.c_str(), 1, nullptr))
        Fail("statement " + sql, status);
    if (isc_commit_transaction(status, &transaction)) Fail("commit", status);
}

// Creates a database file with its tables: dialect 1, no forced writes.
void CreateDatabase(const fs::path& path, const SchemaOptions& options, int database) {
    const char user[] = "SYSDBA";
    std::string dpb;
    dpb += char(isc_dpb_version1);
    dpb += char(isc_dpb_user_name);
    // sizeof counts the terminating zero, which is not part of the name: 7 - 1 = 6.
    dpb += char(sizeof user - 1);
    dpb += user;
    dpb += char(isc_dpb_sql_dialect);
    dpb += char(4);
    // The dialect is the number 1 in four bytes, lowest first. The length is given because the
    // zero bytes would otherwise end the string after the first byte.
    dpb.append("\1\0\0\0", 4);
    dpb += char(isc_dpb_force_write);
    dpb += char(1);
    dpb += char(0);
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_db_handle handle = 0;
    if (isc_create_database(status, 0, path.c_str(), &handle, short(dpb.size()), dpb.data(), 0))
        Fail("create " + path.string(), status);
    for (const std::string& statement : SchemaStatements(options, database)) ExecOn(handle, statement);
    // The file is copied later as a template, so nothing may be attached to it by then.
    if (isc_detach_database(status, &handle)) Fail("detach", status);
}

// Each field of SchemaOptions has to be part of the key, or two different schemas would share one
// template. The default options give "2--:German:Dutch:English:French".
std::string Key(const SchemaOptions& options) {
    std::string key = std::to_string(options.languagesBeforeCode) +
                      (options.standardNamesCodeOnly ? "c" : "-") + (options.wideNotes ? "w" : "-");
    for (const std::string& language : options.languages) key += ":" + language;
    return key;
}

// Databases of one schema are created once per process and copied for each test.
fs::path TemplateFolder(const SchemaOptions& options) {
    static std::map<std::string, fs::path> made;
    const std::string key = Key(options);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    // Entries are not taken out of the map, so its size is a fresh number each time: template-0,
    // template-1 and so on.
    const fs::path folder = PrivateFolder::root / ("template-" + std::to_string(made.size()));
    fs::create_directories(folder);
    const std::string standard = kControlPanelStandardFile;
    const std::string files[kDatabaseCount] = {standard, kCustomerFile, kTextFile};
    for (int database = 0; database < kDatabaseCount; ++database)
        CreateDatabase(folder / files[database], options, database);
    made.emplace(key, folder);
    return folder;
}

}  // namespace

EmbeddedDatabases::EmbeddedDatabases(const SchemaOptions& options) {
    // Counts across all objects of the process, so that two sets of databases do not share a
    // folder.
    static int next = 0;
    const fs::path programFiles = PrivateFolder::root / ("programs-" + std::to_string(next++));
    const fs::path folder = programFiles / kDatabaseFolderName;
    fs::create_directories(folder);
    fs::copy(TemplateFolder(options), folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    programFiles_ = programFiles.string();
    folder_ = folder.string();
}

EmbeddedDatabases::~EmbeddedDatabases() {
    // Handles go first, while the files are still there. The removal then reports through an error
    // code, because a destructor must not throw.
    detachAll();
    std::error_code ignored;
    fs::remove_all(fs::path(programFiles_), ignored);
}

std::string EmbeddedDatabases::file(int database) const {
    // Same order as in TemplateFolder, which named the files that were copied.
    const std::string files[kDatabaseCount] = {kControlPanelStandardFile, kCustomerFile, kTextFile};
    return (fs::path(folder_) / files[database]).string();
}

void EmbeddedDatabases::remove(int database) {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    // The fixture's own attachment is closed before its file goes. With the handle at zero, a
    // later exec or query would try to attach again and end in Fail.
    if (handles_[database] != 0) isc_detach_database(status, &handles_[database]);
    handles_[database] = 0;
    fs::remove(file(database));
}

isc_db_handle EmbeddedDatabases::attach(int database) {
    if (handles_[database] != 0) return handles_[database];
    // The 6 is the length of the name that follows; the array has no terminating zero, so sizeof
    // gives the exact block length.
    const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
    ISC_STATUS status[ISC_STATUS_LENGTH];
    if (isc_attach_database(status, 0, file(database).c_str(), &handles_[database], sizeof dpb, dpb))
        Fail("attach " + file(database), status);
    return handles_[database];
}

void EmbeddedDatabases::detachAll() {
    ISC_STATUS status[ISC_STATUS_LENGTH];
    for (isc_db_handle& handle : handles_) {
        if (handle != 0) isc_detach_database(status, &handle);
        handle = 0;
    }
}

void EmbeddedDatabases::exec(int database, const std::string& sql) {
    attach(database);
    ExecOn(handles_[database], sql);
}

void EmbeddedDatabases::exec(int database, std::initializer_list<std::string> statements) {
    for (const std::string& sql : statements) exec(database, sql);
}

// Lets the engine turn each value into text: after the prepare, the output columns are redescribed
// as nullable VARCHAR with buffers of this function, whatever their own type. Rows are then
// fetched until the end.
std::vector<Row> EmbeddedDatabases::query(int database, const std::string& sql) {
    attach(database);
    ISC_STATUS status[ISC_STATUS_LENGTH];
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    if (isc_start_transaction(status, &transaction, 1, &handles_[database], 0, nullptr))
        Fail("start", status);
    if (isc_dsql_allocate_statement(status, &handles_[database], &statement)) Fail("allocate", status);
    // A query may select at most this many columns, as the descriptor has room for no more.
    constexpr int kColumns = 40;
    std::vector<char> block(XSQLDA_LENGTH(kColumns));
    XSQLDA* descriptor = reinterpret_cast<XSQLDA*>(block.data());
    descriptor->version = SQLDA_VERSION1;
    descriptor->sqln = kColumns;
    if (isc_dsql_prepare(status, &transaction, &statement, 0, sql.c_str(), 1, descriptor))
        Fail("prepare " + sql, status);
    const int columns = descriptor->sqld;
    // Two bytes more than the text, for the length that the engine puts in front of a VARCHAR. The
    // vectors are not resized afterwards, so the pointers set below stay valid.
    std::vector<std::vector<char>> values(size_t(columns), std::vector<char>(kValueBytes + 2));
    std::vector<short> nulls(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& var = descriptor->sqlvar[i];
        // The added 1 marks the column as nullable, which makes the engine report NULL through
        // sqlind.
        var.sqltype = SQL_VARYING + 1;
        var.sqllen = kValueBytes;
        var.sqlscale = 0;
        var.sqlsubtype = 0;
        var.sqldata = values[size_t(i)].data();
        var.sqlind = &nulls[size_t(i)];
    }
    if (isc_dsql_execute(status, &transaction, &statement, 1, nullptr)) Fail("execute " + sql, status);
    std::vector<Row> rows;
    ISC_STATUS fetched;
    while ((fetched = isc_dsql_fetch(status, &statement, 1, descriptor)) == 0) {
        Row row;
        for (int i = 0; i < columns; ++i) {
            // A negative indicator means NULL, and the buffer then holds no value of this row.
            if (nulls[size_t(i)] < 0) {
                row.push_back("<null>");
                continue;
            }
            int16_t length;
            std::memcpy(&length, values[size_t(i)].data(), sizeof length);
            // Trimming takes off the padding of CHAR columns: a CHAR(10) with "ENGLISH" reads as
            // "ENGLISH". A value of blanks alone stays as it is.
            row.push_back(trimRight(std::string(values[size_t(i)].data() + 2, size_t(length))));
        }
        rows.push_back(row);
    }
    // A fetch returns 0 for a row and 100 after the last one; other codes are errors.
    if (fetched != 100) Fail("fetch " + sql, status);
    isc_dsql_free_statement(status, &statement, DSQL_drop);
    if (isc_commit_transaction(status, &transaction)) Fail("commit", status);
    return rows;
}

std::string EmbeddedDatabases::scalar(int database, const std::string& sql) {
    const std::vector<Row> rows = query(database, sql);
    if (rows.empty() || rows.front().empty()) return "<none>";
    return rows.front().front();
}

std::string TestHost::lastErrorUtf8() const { return WideToUtf8(lastError()); }

}  // namespace klv::test
