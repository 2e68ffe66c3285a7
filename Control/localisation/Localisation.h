#pragma once
// The control panel's languages: the list of selectable languages, the
// current one, and the lookup of a text in the current language's block of
// string ids with its fallbacks (the English text, then "????").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Control/localisation/LanguageTable.h"
#include "common/framework/StringSource.h"

namespace klv {

// What the localisation reads from the rest of the program: the settings
// file's "Lang" and the materials database's language columns. The control
// panel supplies it; without one the built-in table and English are used.
class LanguageEnvironment {
public:
    // The language column names in database order; false when the databases
    // cannot be opened.
    virtual bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) = 0;
    // The index of an upper-case language name in the database's list, or -1.
    virtual int32_t DatabaseLanguageIndex(std::u16string_view upperCaseName) = 0;
    virtual int32_t ReadLanguageSetting() = 0;  // "Lang", 0 when missing
    virtual void WriteLanguageSetting(int32_t languageIndex) = 0;

protected:
    ~LanguageEnvironment() = default;
};

class Localisation {
public:
    Localisation();

    // Remembers the string resources (the program's module), builds the
    // language list and makes the stored language current when it is valid.
    // Each listed language takes its block of string ids from the table row
    // of its name; a language the table does not have shows English.
    void InitLanguages(const StringSource* resources, LanguageEnvironment* environment);
    void FreeLanguageNames();

    // The string-id base of a row (start-up sets the standard ones); rows
    // outside the table are ignored.
    void SetLanguageBase(int32_t row, int32_t base);
    void SetStandardLanguageBases();

    // The current language's text of an English id; else the English text;
    // else "????" cut to min(capacity, 8) characters with the terminator, and 0.
    int LoadLocalizedString(uint32_t id, char16_t* buffer, int capacity) const;
    // The same rule into a 1000-character buffer, empty instead of "????".
    std::u16string LoadLocalizedWString(uint32_t id) const;

    int32_t GetLanguageIndex() const { return current_; }
    int32_t GetLanguageCount() const { return static_cast<int32_t>(names_.size()); }
    bool IsValidLanguage(int32_t index) const { return index >= 0 && index < GetLanguageCount(); }
    // Makes a valid index current and stores it as "Lang"; false otherwise.
    bool SetLanguage(int32_t index);
    // The name, or empty when the index is not in the list.
    std::u16string GetLanguageName(int32_t index) const;
    // The database's index of the name in upper case, or -1 without one.
    int32_t LanguageIndexByName(std::u16string_view name) const;

private:
    int32_t BaseOf(int32_t index) const;

    const StringSource* resources_ = nullptr;
    LanguageEnvironment* environment_ = nullptr;
    int32_t current_ = 0;
    int32_t bases_[kLanguageTableRows] = {};  // by table row
    std::vector<std::u16string> names_;       // the selectable languages, by index
    std::vector<int32_t> rows_;               // the table row of each listed language, -1 none
};

// At most 255 characters: the first kept, every later one in lower case
// ("ESPANOL" -> "Espanol").
std::u16string CapitaliseLanguageName(std::u16string_view name);

// A Localisation seen as a string source, for helpers that take one.
class LocalizedStrings : public StringSource {
public:
    explicit LocalizedStrings(const Localisation& localisation) : localisation_(localisation) {}
    int Load(uint32_t id, char16_t* buffer, int capacity) const override {
        return localisation_.LoadLocalizedString(id, buffer, capacity);
    }

private:
    const Localisation& localisation_;
};

}  // namespace klv
