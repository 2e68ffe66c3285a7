#pragma once
// The engraver settings file (.las): ini text with one section named after the
// model, holding a complete set of engraving settings. The key table and its
// rules live here; how the text is kept (the Windows profile functions, or
// memory in tests) is behind `SetupFile`.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings/EngraverDevMode.h"

namespace klv {

class SetupFile {
public:
    virtual ~SetupFile() = default;
    // The name of the file's first section; false when it has none.
    virtual bool FirstSection(std::u16string& name) const = 0;
    // The key's value (at most 1024 characters); false when the key is missing.
    virtual bool ReadValue(std::u16string_view section, std::u16string_view key,
                           std::u16string& value) const = 0;
    virtual bool WriteValue(std::u16string_view section, std::u16string_view key,
                            std::u16string_view value) = 0;
};

enum LoadDevModeResult : int { kSetupLoaded = 0, kSetupCannotOpen = -1, kSetupOtherModel = -2 };

// Loads the section of the record's model into the record. kSetupOtherModel
// leaves the record as it was and returns the file's first section name in
// `foreignSection` (when given, 31 characters at most). kSetupCannotOpen
// ("Invalid Setup File") leaves it too: the file's rotor gives resolutions
// the record cannot hold.
int LoadDevModeFile(const SetupFile& file, EngraverDevMode& record, std::u16string* foreignSection);

// Writes every key of the record into the section named after its model.
// false when a write failed.
bool SaveDevModeFile(SetupFile& file, const EngraverDevMode& record);

// Typed access to field `index` of a key. A read changes `target` only when the
// key exists and the field converts and lies within [low, high].
bool ReadSetupInt(const SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                  int64_t low, int64_t high, int64_t& target);
bool ReadSetupChar(const SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                   char16_t& target);
bool ReadSetupString(const SetupFile& file, std::u16string_view section, std::u16string_view key,
                     size_t index, size_t limit, std::u16string& target);

// One field as ReadSetupInt takes it: a signed decimal within [low, high].
bool ParseSetupNumber(std::u16string_view field, int64_t low, int64_t high, int64_t& target);

// A write reads the key's current value, replaces field `index` and writes the key back.
bool WriteSetupInt(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                   int64_t value);
bool WriteSetupChar(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                    char16_t value);
bool WriteSetupField(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                     std::u16string_view text);

// The three-letter language codes of the file's "Language" key, in the order
// of the language table's rows (ENG, ESP, FRA, NED, DEU, ITA, JPN, POL): the
// code of a row, null past them; the row of a code (letter case as written),
// -1 for any other word.
const char16_t* SettingsFileLanguageCode(int32_t row);
int32_t SettingsFileLanguageRow(std::u16string_view code);

}  // namespace klv
