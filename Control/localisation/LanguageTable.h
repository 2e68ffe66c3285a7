#pragma once
// The built-in languages of the control panel. Each language owns a block of
// string ids; a text of another language has the same offset from its
// block's start as the English text from 2000. A language listed by the
// materials database finds its row by name, never by its column's place.
#include <cstdint>
#include <string_view>

namespace klv {

inline constexpr int32_t kLanguageTableRows = 10;
inline constexpr int32_t kEnglishBase = 2000;

struct LanguageRow {
    const char16_t* name;          // the built-in name, used when the materials database is absent
    int32_t standardBase;          // the base set at start-up; 0: no block, texts resolve to English
    const char16_t* databaseName;  // the English name the materials database's columns use
};

// English, Espanol, Francais, Nederland, Deutsch, Italiano, Japanese,
// Polski, Portugues, Dansk, in this index order.
extern const LanguageRow kLanguageTable[kLanguageTableRows];

// The row of a language name, built-in ("Deutsch") or as the database lists
// it ("GERMAN"), compared without case and accents ("FRAN\u00c7AIS" is
// "Francais"); -1 for a language the table does not have.
int32_t LanguageRowOfName(std::u16string_view name);

}  // namespace klv
