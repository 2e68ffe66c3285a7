#pragma once
// Materials databases for the tests on Firebird's embedded engine: the three
// files in a folder of their own, made from materials-schema.sql, plus a
// host that points the layer at that folder and records its error boxes.
// Every test process works in a private lock and temporary folder, so that
// test programs may run side by side.
#include <string>
#include <vector>

#include "common/materials/MaterialDatabase.h"

namespace klv::test {

struct SchemaOptions {
    // Language columns in table order.
    std::vector<std::string> languages = {"German", "Dutch", "English", "French"};
    // How many languages come before MAT_NAMES's code column (so 2 puts the
    // code column third).
    size_t languagesBeforeCode = 2;
    // The standard database's MAT_NAMES has the code column alone.
    bool standardNamesCodeOnly = false;
    // MATERIALS.Notes is wider than the program's 180 bytes, so that a long
    // note fails the fetch.
    bool wideNotes = false;
};

using Row = std::vector<std::string>;  // column values as text; NULL as "<null>"

class EmbeddedDatabases {
public:
    explicit EmbeddedDatabases(const SchemaOptions& options = {});
    ~EmbeddedDatabases();
    EmbeddedDatabases(const EmbeddedDatabases&) = delete;
    EmbeddedDatabases& operator=(const EmbeddedDatabases&) = delete;

    // The folder that takes the place of the program files folder.
    const std::string& programFiles() const { return programFiles_; }
    std::string file(int database) const;
    // Deletes a database file, as if it were not installed.
    void remove(int database);

    // Runs statements, each in a transaction of its own; fails the test on error.
    void exec(int database, const std::string& sql);
    void exec(int database, std::initializer_list<std::string> statements);
    std::vector<Row> query(int database, const std::string& sql);
    std::string scalar(int database, const std::string& sql);

private:
    isc_db_handle attach(int database);
    void detachAll();

    std::string folder_;
    std::string programFiles_;
    isc_db_handle handles_[kDatabaseCount] = {};
};

// The system host with the test's folder, no real pauses (it counts them)
// and a login of the test's choice.
class TestHost : public SystemDatabaseHost {
public:
    explicit TestHost(std::string programFiles) : programFiles_(std::move(programFiles)) {}
    std::string programFilesFolder() override { return programFiles_; }
    void pause(unsigned) override { ++pauses; }
    bool readLogin(DatabaseLogin& login) override {
        login.user = user;
        login.password = password;
        ++loginReads;
        return true;
    }
    std::u16string lastError() const { return recordedErrors().empty() ? u"" : recordedErrors().back(); }
    std::string lastErrorUtf8() const;
    size_t errorCount() const { return recordedErrors().size(); }

    int pauses = 0;
    int loginReads = 0;
    std::string user = kDefaultDatabaseUser;
    std::string password;

private:
    std::string programFiles_;
};

// A database object over a fresh set of databases.
struct Fixture {
    explicit Fixture(const SchemaOptions& options = {}) : dbs(options), host(dbs.programFiles()), db(host) {}
    ~Fixture() { db.Close(); }
    EmbeddedDatabases dbs;
    TestHost host;
    MaterialDatabase db;
};

}  // namespace klv::test
