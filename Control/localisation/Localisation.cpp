/*
 * Keeps the list of selectable languages and looks texts up in the current language's block of
 * string ids. InitLanguages fills names_ and rows_ side by side, from the database or the built-in
 * table. A language index counts entries of these lists, while bases_ is indexed by table row;
 * BaseOf leads from one to the other. The bases start at 0, which gives English texts, until
 * SetStandardLanguageBases or SetLanguageBase sets them. The resources and environment are kept as
 * pointers and must outlive their use here.
 */
#include "Control/localisation/Localisation.h"

#include <algorithm>

#include "common/base/Utf16.h"

namespace klv {

static constexpr size_t kLanguageNameLimit = 255;

static char16_t ToLower(char16_t c) {
    // Both ranges lie 0x20 below their lower-case letters; U+00D7 is the multiplication sign, not
    // a letter.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

static char16_t ToUpper(char16_t c) {
    // U+00F7 is the division sign, and U+00FF is left out because its capital lies outside
    // Latin-1.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string CapitaliseLanguageName(std::u16string_view name) {
    std::u16string result(name.substr(0, kLanguageNameLimit));
    for (size_t i = 1; i < result.size(); ++i) result[i] = ToLower(result[i]);
    return result;
}

Localisation::Localisation() = default;

void Localisation::InitLanguages(const StringSource* resources, LanguageEnvironment* environment) {
    resources_ = resources;
    environment_ = environment;
    current_ = 0;
    names_.clear();
    rows_.clear();
    std::vector<std::u16string> databaseNames;
    if (environment_ != nullptr && environment_->ReadDatabaseLanguageNames(databaseNames)) {
        for (const auto& name : databaseNames) {
            names_.push_back(CapitaliseLanguageName(name));
            // A name the table lacks still gets an entry, -1, so that rows_ stays aligned with
            // names_.
            rows_.push_back(LanguageRowOfName(names_.back()));
        }
    }
    // A database without language columns would leave no text to show.
    if (names_.empty()) {
        for (int32_t row = 0; row < kLanguageTableRows; ++row) {
            names_.push_back(kLanguageTable[row].name);
            rows_.push_back(row);
        }
    }
    const int32_t stored = environment_ != nullptr ? environment_->ReadLanguageSetting() : 0;
    // Checked against the list just built: a stored 12 with 10 languages leaves index 0 current.
    if (IsValidLanguage(stored)) current_ = stored;
}

// With the list empty no index is valid, so lookups give the placeholder until InitLanguages runs
// again.
void Localisation::FreeLanguageNames() {
    names_.clear();
    rows_.clear();
}

void Localisation::SetLanguageBase(int32_t row, int32_t base) {
    if (row >= 0 && row < kLanguageTableRows) bases_[row] = base;
}

void Localisation::SetStandardLanguageBases() {
    for (int32_t row = 0; row < kLanguageTableRows; ++row) bases_[row] = kLanguageTable[row].standardBase;
}

// A database may list languages the table has no row for (and more than it
// has rows); those have no block of their own and show English.
int32_t Localisation::BaseOf(int32_t index) const {
    if (!IsValidLanguage(index)) return 0;
    const int32_t row = rows_[static_cast<size_t>(index)];
    // If the database lists GERMAN second, index 1 leads to row 4 and, with the standard bases, to
    // 8000.
    return row >= 0 && row < kLanguageTableRows ? bases_[row] : 0;
}

static int LoadFrom(const StringSource& resources, int64_t id, char16_t* buffer, int capacity) {
    // Resource ids are 16 bits: an id moved outside them must not alias another text.
    if (id <= 0 || id > 0xFFFF) return 0;
    return resources.Load(static_cast<uint32_t>(id), buffer, capacity);
}

int Localisation::LoadLocalizedString(uint32_t id, char16_t* buffer, int capacity) const {
    if (IsValidLanguage(current_) && resources_ != nullptr && capacity > 0) {
        const int32_t base = BaseOf(current_);
        // A language without a block (base 0) goes straight to English.
        if (base != 0) {
            // English id 2015 in German becomes 8000 + 2015 - 2000 = 8015. The sum is taken in 64
            // bits so that it cannot wrap before LoadFrom checks its range.
            const int length =
                LoadFrom(*resources_, int64_t{base} + int64_t{id} - int64_t{bases_[0]}, buffer, capacity);
            if (length > 0) return length;
        }
        const int length = LoadFrom(*resources_, id, buffer, capacity);
        if (length > 0) return length;
    }
    if (capacity > 0) CopyToField(buffer, static_cast<size_t>(std::min(capacity, 8)), u"????");
    // Returns 0 although the buffer holds the placeholder; LoadLocalizedWString relies on this to
    // give an empty string.
    return 0;
}

std::u16string Localisation::LoadLocalizedWString(uint32_t id) const {
    std::vector<char16_t> buffer(1000, u'\0');
    const int length = LoadLocalizedString(id, buffer.data(), 1000);
    return std::u16string(buffer.data(), static_cast<size_t>(length));
}

bool Localisation::SetLanguage(int32_t index) {
    if (!IsValidLanguage(index)) return false;
    current_ = index;
    // Without an environment the choice lasts only as long as this object or until the next
    // InitLanguages.
    if (environment_ != nullptr) environment_->WriteLanguageSetting(index);
    return true;
}

std::u16string Localisation::GetLanguageName(int32_t index) const {
    return IsValidLanguage(index) ? names_[static_cast<size_t>(index)] : std::u16string();
}

int32_t Localisation::LanguageIndexByName(std::u16string_view name) const {
    if (environment_ == nullptr) return -1;
    std::u16string upper(name.substr(0, kLanguageNameLimit));
    for (auto& c : upper) c = ToUpper(c);
    return environment_->DatabaseLanguageIndex(upper);
}

}  // namespace klv
