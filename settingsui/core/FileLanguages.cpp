/*
 * Maps a language's list index to the word stored for it in a settings file, and back. WordOf goes
 * from name to table row to code, and IndexOfWord tries the list first and the language table
 * second.
 */
#include "settingsui/core/FileLanguages.h"

#include "Control/localisation/LanguageTable.h"
#include "Control/localisation/Localisation.h"
#include "common/settings/EngraverSettingsFile.h"

namespace klv::zrvgui {

std::u16string FileLanguages::WordOf(uint32_t index) const {
    const std::u16string name = languages_.GetLanguageName(static_cast<int32_t>(index));
    if (name.empty()) return name;
    const char16_t* code = SettingsFileLanguageCode(LanguageRowOfName(name));
    return code != nullptr ? std::u16string(code) : name;
}

// List names win over codes. A word found only in the table is translated to its row and then
// looked up again, so the result is an index into the list and not a table row.
int32_t FileLanguages::IndexOfWord(std::u16string_view word) const {
    const int32_t direct = languages_.LanguageIndexByName(word);
    if (direct >= 0) return direct;
    int32_t row = SettingsFileLanguageRow(word);
    if (row < 0) row = LanguageRowOfName(word);
    if (row < 0) return -1;
    // The database lists a language under one of the row's two names.
    const int32_t byName = languages_.LanguageIndexByName(kLanguageTable[row].name);
    return byName >= 0 ? byName : languages_.LanguageIndexByName(kLanguageTable[row].databaseName);
}

}  // namespace klv::zrvgui
