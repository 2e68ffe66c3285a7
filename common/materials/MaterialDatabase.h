#pragma once
// The materials database object: the one way into the three Firebird
// databases of materials (standard, customer and text). Callers open, run
// reads and writes, and close; one statement and one transaction run at a
// time, on the user-interface thread only. Every failure of the database is
// shown in the "FireBird Error" box with a short step tag; callers only see
// the failed result. Texts are stored as UTF-8 and reach the database only
// as query parameters; statement text is made of program numbers and
// catalogue names alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/materials/FirebirdClient.h"
#include "common/materials/MaterialDatabaseHost.h"
#include "common/materials/MaterialRecords.h"
#include "common/materials/MaterialSchema.h"

namespace klv {

// Kinds of id that nextFreeId finds.
enum FreeIdKind : int {
    kNextJobSettingsId = 4,  // USER_SETTINGS.JobSettingsID
    kNextCategoryId = 5,     // CATEGORIES.CategoryID
};

// The two passes of writePowerSettings.
enum PowerSettingsPass : int {
    kUpdatePass = 0,  // rows that exist
    kInsertPass = 1,  // rows still to be inserted
};

// Names of one material in every language column, in column order.
using LanguageNames = std::vector<std::u16string>;

class MaterialDatabase {
public:
    static constexpr size_t kConnectionBlockBytes = 1024;  // room of the connection parameter block
    static constexpr size_t kStatementChars = 1000;        // room of a formatted statement
    static constexpr int32_t kInitialOutputColumns = 32;   // more than any statement of the layer has

    explicit MaterialDatabase(MaterialDatabaseHost& host);
    ~MaterialDatabase();
    MaterialDatabase(const MaterialDatabase&) = delete;
    MaterialDatabase& operator=(const MaterialDatabase&) = delete;

    // Window that owns the error boxes (the desktop until a page takes it).
    OwnerWindow ownerWindow() const { return owner_; }
    void setOwnerWindow(OwnerWindow owner) { owner_ = owner; }

    // --- Connection ---
    // Attaches the databases of the mask (1 standard, 2 customer, 4 text; 0
    // all three) in that order, stopping at the first that fails. False when
    // the standard or customer database failed; a missing text database never
    // fails an open.
    bool openDatabases(unsigned mask);
    // Up to ten attempts, 100 ms apart; no error box.
    bool attachDatabase(int index);
    // Frees the descriptor and detaches everything; 0 unless a detach failed.
    int Close();
    bool ensureOutputCapacity(int columns);
    // The program files folder + "KLVDB", narrow, ending in a separator.
    const std::string& databaseFolder();
    bool isOpen() const { return connection_.open != 0; }
    // Whether the client library can be had; shows no error box (callers
    // that do without the databases ask before they open).
    bool clientAvailable();
    bool isAttached(int index) const;

    // --- Language columns of the names tables ---
    void readLanguageColumns();
    bool languageColumnsRead() const { return languages_.read; }
    int languageColumnCount();
    // The column of the index (the first for an index beyond the list); empty
    // when there is no list.
    std::string languageColumn(int index);
    // Index of the column whose name equals the UTF-8 form of the name; -1
    // when none.
    int languageIndex(std::u16string_view name);
    // Column names of a table of this schema, each with its position, in the
    // order the catalogue returns them. Their number; -1 database not attached
    // or query not begun, -2 prepare failed, -3 execution failed.
    int readColumnNames(int database, const char* table, NameList& list);

    // --- Reads ---
    bool readMaterial(int32_t code, MaterialRecord& record);
    bool readPowerSettings(int32_t code, int32_t set, char modelLetter, PowerSettingsRecord& record);
    bool read3DCalibration(int32_t code, MaterialRecord& record);
    bool readUserSettings(int32_t code, MaterialRecord& record);
    bool loadMaterial(int32_t code, int32_t set, char modelLetter, MaterialRecord& record);
    // count: the room in codes on entry, the codes stored on return. A
    // disabled material is listed as its code + 20000.
    bool readMaterialCodes(int32_t category, int32_t* codes, int32_t& count, bool enabledOnly);
    // Category 0 (and not enabled) when the code has no row.
    bool readMaterialCategory(int32_t code, int32_t& category, bool* enabled = nullptr);
    bool readMaterialNames(int language, const int32_t* codes, int32_t count, NameList& list);
    bool readMaterialName(int32_t code, int language, std::u16string& name);
    bool readCategoryMaterials(int32_t category, int language, NameList& list);
    bool readCategories(int language, NameList& list);
    bool readCategoryName(int32_t category, int language, std::u16string& name);
    bool readDbVersion(std::u16string& text, bool fromTextDatabase);
    std::string readResourceString(int language, int32_t id);
    std::u16string readResourceStringW(int language, int32_t id);
    bool readWarningText(int32_t flags, int language, std::u16string& text);
    // Free codes and ids answer 0 when they cannot be found (database missing
    // or failed), -1 when none is free (codes) or the kind is unknown (ids).
    int32_t nextFreeMaterialCode(int32_t lowest, int32_t highest);
    int32_t readMaterialRanges(int32_t category);
    int32_t nextFreeId(int kind, int32_t hint);
    bool findMaterialByName(int language, std::u16string_view name, int32_t& code);
    bool searchContaining(int language, std::u16string_view text, bool categories);
    bool searchMaterials(int language, std::u16string_view text, NameList& list);

    // --- Writes ---
    // The material row, its power settings for one set (none when the set is
    // negative or the letter 0), its 3D calibration and its names, in one
    // transaction: written whole or not at all.
    bool saveMaterial(int32_t category, int32_t set, char modelLetter, bool enabled, MaterialRecord& record,
                      const LanguageNames* names, bool insert);
    // The same; when names are given, the record's name becomes the stored
    // name of the given language.
    bool saveMaterial(int32_t category, int language, int32_t set, char modelLetter, bool enabled,
                      MaterialRecord& record, const LanguageNames* names, bool insert);
    bool writePowerSettings(int32_t code, char modelLetter, PowerSetEntry (&entries)[kPowerSetCount],
                            int pass);
    bool savePowerSettings(int32_t code, char modelLetter, PowerSetEntry (&entries)[kPowerSetCount]);
    bool readJobSettingsId(int32_t code, int32_t& id);
    bool writeUserSettings(int32_t code, int32_t jobSettingsId, bool insert, const MaterialRecord& record);
    bool saveUserSettings(int32_t code, const MaterialRecord& record);
    void buildNameStatements();
    bool insertCategory(int32_t id, std::string_view name);
    // Inserts the category, or updates it when it exists, with the name (cut
    // to 50 bytes) in every language column.
    bool writeNames(int32_t id, std::string_view name);
    bool renameCategory(int32_t id, int language, std::u16string_view name);
    bool deleteMaterial(int32_t code);
    // Deletes every material of the category, enabled or not, then the category.
    bool deleteCategory(int32_t id);

private:
    struct DescriptorFree {
        void operator()(XSQLDA* descriptor) const;
    };
    class ConnectionBlockScope;

    // Query helpers: begin, bind, run and end the one query of the object.
    bool initSelect(int columns, int database, bool startTransaction);
    bool endSelect(bool commit, bool report, bool closeCursor);
    void abandonQuery();
    bool startTransaction(int database, const char* tag);
    bool commitTransaction(const char* tag);
    void rollbackTransaction();
    bool formatStatement(const char* format, ...);
    bool prepareStatement(const char* tag);
    bool describeParameters(const char* tag);
    bool executeStatement(const char* tag, bool withParameters);
    bool executeImmediate(int database, const char* tag);
    bool fetchRow();
    // A read up to its execution: begun with a transaction of its own and
    // the formatted statement prepared; on failure the query is abandoned
    // after the failing step's tag was shown.
    enum ReadStart { kReadRunning, kReadNotBegun, kReadNotPrepared };
    ReadStart beginRead(int database, int columns, const char* prepareTag);
    bool runRead(const char* executeTag);
    bool freeStatement(const char* tag);
    void bindColumns(int& entry, short type, short length, int count, void* array, size_t stride);
    void bindVarchar50(int& entry, int count, void* slots);
    void bindShorts(int& entry, int count, int16_t* values);
    void bindBytes(int& entry, int count, char* values);
    void bindVarchar180(int& entry, int count, void* slots);
    void bindInts(int& entry, int count, int32_t* values);
    void bindFloats(int& entry, int count, float* values);
    void bindVarchar1000(int& entry, int count, void* slots);
    // A whole array of values, one entry each.
    template <size_t N>
    void bindArray(int& entry, int16_t (&values)[N]) {
        bindShorts(entry, int(N), values);
    }
    template <size_t N>
    void bindArray(int& entry, int32_t (&values)[N]) {
        bindInts(entry, int(N), values);
    }
    template <size_t N>
    void bindArray(int& entry, float (&values)[N]) {
        bindFloats(entry, int(N), values);
    }
    template <size_t N>
    void bindArray(int& entry, char (&values)[N]) {
        bindBytes(entry, int(N), values);
    }
    bool isNull(int entry) const;
    void reportError(const char* tag);
    void reportText(std::string_view text, const char* tag);
    bool allocateDescriptor(int columns);
    bool buildDpb();
    void wipeDpb();
    bool languageColumnFor(int language, std::string& column);
    // Runs the prepared statement with its one text parameter (described
    // into its own descriptor, so the result columns stay bound). On failure
    // the query is abandoned after the step's tag was shown.
    enum TextExecution { kTextExecuted, kTextTooLong, kTextFailed };
    TextExecution executeWithText(std::string_view text, const char* describeTag, const char* executeTag);
    bool runNameSearch(int database, const char* format, const std::string& column, int nameBytes,
                       const char* prepareTag, const char* executeTag, NameList& rows);
    // Whether the formatted query finds a row, asked inside the running
    // transaction; text, when given, is its one parameter.
    bool findsRow(int database, std::optional<std::string_view> text, bool& found);
    bool deleteMaterialRows(int database, int32_t code, bool userSettingsOnly);
    bool writeCategoryRow(int32_t id, std::string_view name, const std::string& statement, const char* tag);
    bool categoryExists(int32_t id, bool& exists);

    // The login block, the attachments and where the files are.
    struct Connection {
        uint16_t dpbLength = 0;           // bytes used in dpb
        char dpb[kConnectionBlockBytes];  // connection parameter block, filled only while an open runs
        uint8_t open = 0;                 // a database is attached and the descriptor exists
        isc_db_handle handles[kDatabaseCount] = {};  // 0 = not attached
        std::string folder;                          // the database folder, built on first need
        bool folderBuilt = false;
    };
    // The one query of the object: its statement, transaction and buffers.
    struct Query {
        std::unique_ptr<XSQLDA, DescriptorFree> descriptor;  // output, and input of prepared writes
        std::unique_ptr<short[]> nullFlags;                  // one per descriptor entry
        ISC_STATUS status[ISC_STATUS_LENGTH] = {};           // shared by every client call
        isc_stmt_handle statement = 0;                       // 0 when none
        isc_tr_handle transaction = 0;                       // 0 when none
        int32_t lastFetchStatus = 0;                         // 0 row, 100 end of rows, other = error
        bool bindingParameters = false;  // the descriptor describes parameters (after a describe)
        int boundEntries = 0;            // descriptor entries bound so far
        char text[kStatementChars];      // the statement, formatted from program numbers and catalogue names
        int32_t maxOutputColumns = kInitialOutputColumns;  // entries the descriptor has room for
    };
    // A statement's one text parameter (name searches, the catalogue's table name).
    struct TextParameter {
        std::string searchText;  // UTF-8 of the last name search
        std::string value;       // as a VARCHAR value: length word, then the bytes
        std::unique_ptr<XSQLDA, DescriptorFree> descriptor;  // its own input descriptor
        short null = 0;                                      // never NULL
    };
    // The language columns, read once, and the name statements made from them.
    struct Languages {
        bool read = false;
        std::vector<std::string> columns;
        std::string categoryInsert;
        std::string categoryUpdate;  // every language column of a category at once
        std::string namesInsert;
        std::string namesUpdate;
    };

    OwnerWindow owner_;  // first, as the layer's users know it
    Connection connection_;
    Query query_;
    TextParameter parameter_;
    Languages languages_;
    MaterialDatabaseHost& host_;
    const FirebirdClient* client_ = nullptr;  // taken from the host at each open
};

// The process's one database object, made on first use with the system host;
// user-interface thread only.
MaterialDatabase& GetMaterialsDatabase();

}  // namespace klv
