#pragma once
// The built-in languages of the control panel. Each language owns a block of
// string ids; a text of another language has the same offset from its
// block's start as the English text from 2000.
#include <cstdint>

namespace klv {

inline constexpr int32_t kLanguageTableRows = 10;
inline constexpr int32_t kEnglishBase = 2000;

struct LanguageRow {
    const char16_t* name;  // the built-in name, used when the materials database is absent
    int32_t standardBase;  // the base set at start-up; 0: no block, texts resolve to English
};

// English, Espanol, Francais, Nederland, Deutsch, Italiano, Japanese,
// Polski, Portugues, Dansk, in this index order.
extern const LanguageRow kLanguageTable[kLanguageTableRows];

}  // namespace klv
