#pragma once
// What the three materials databases hold and which one holds a row. The
// databases come with the installation; the program reads and writes rows
// but never creates or alters a table.
#include <cstdint>

namespace klv {

// Database indices, also the bits of an open mask (1 << index).
enum DatabaseIndex : int {
    kStandardDatabase = 0,  // the maker's materials and categories
    kCustomerDatabase = 1,  // the user's materials and categories, every material's user settings
    kTextDatabase = 2,      // translated texts and the database version
};
inline constexpr int kDatabaseCount = 3;
inline constexpr unsigned kAllDatabases = 0;  // open mask meaning "all three"

// File names of the customer and text databases; the standard database's
// name is a setting of the hosting program.
inline constexpr char kCustomerFile[] = "klv_cust.fdb";
inline constexpr char kTextFile[] = "klv_text.fdb";
// The folder under the program files folder that holds the three files.
inline constexpr char kDatabaseFolderName[] = "KLVDB";

// Material codes from 9000 are the user's own; codes lie below 10000.
inline constexpr int32_t kFirstCustomerCode = 9000;
inline constexpr int32_t kCodeLimit = 10000;
// Code lists that include disabled materials add this to a disabled code.
inline constexpr int32_t kDisabledCodeOffset = 20000;
// Category ids from 900 are the user's own.
inline constexpr int32_t kFirstCustomerCategory = 900;

// The row a listed code stands for: codes above 9999 taken modulo 10000.
inline int32_t lookupCode(int32_t code) { return code >= kCodeLimit ? code % kCodeLimit : code; }
inline int databaseOfCode(int32_t code) {
    return lookupCode(code) >= kFirstCustomerCode ? kCustomerDatabase : kStandardDatabase;
}
inline int databaseOfCategory(int32_t id) {
    return id >= kFirstCustomerCategory ? kCustomerDatabase : kStandardDatabase;
}

// Column of the material code in every table, recognised in the catalogue by
// its first nine characters.
inline constexpr char kCodeColumn[] = "Pelmocode";
inline constexpr unsigned kCodeColumnCompareLength = 9;
// The flag column of MAT_NAMES, which is no language.
inline constexpr char kNamesEnabledColumn[] = "Enabled";

// The languages used when the names table does not list at least two columns.
inline constexpr int kFallbackLanguageCount = 11;
inline constexpr const char* kFallbackLanguages[kFallbackLanguageCount] = {
    "English",  "Spanish", "French",     "Dutch",  "German",   "Italian",
    "Japanese", "Polish",  "Portuguese", "Danish", "Croatian",
};

// Largest stored sizes of texts, in bytes of UTF-8.
inline constexpr int kCategoryNameBytes = 50;    // CATEGORIES language columns, DB_VERSION
inline constexpr int kMaterialTextBytes = 180;   // MAT_NAMES language columns, Notes
inline constexpr int kResourceTextBytes = 1000;  // RES_STRINGS language columns

}  // namespace klv
