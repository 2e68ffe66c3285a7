#pragma once
// The driver pages' eight language blocks: a text's English id plus the
// record's language offset (1000 per language) is the id loaded; the help
// file a language opens and where it is looked for.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"

namespace klv {

constexpr int kDriverLanguageCount = 8;
constexpr int32_t kLanguageBlockStep = 1000;
constexpr uint16_t kEnglishBlockFirst = 20000;
constexpr uint16_t kHelpFileTextId = 20109;  // the block's help file name
constexpr uint16_t kHelpFileTextCapacity = 63;

// The fixed names of the language list, in index order ("ENGLISH" ...).
const char16_t* DriverLanguageName(int index);

// The offset for a language index: 1000 x index for 1..7, else English.
void SetDriverLanguage(EngraverDevMode& record, int index);
// The list entry an offset selects; offsets other than 1000..7000 select English.
int DriverLanguageIndex(int32_t offset);

// The string id a page loads for an English id.
uint32_t LocalizedTextId(uint16_t englishId, int32_t languageOffset);

// Where help is looked for: the driver directory, then its "3" subfolder.
// `name` is the help file's name; the result is written into `path`
// (capacity in characters); false when it does not fit.
bool HelpFilePath(std::u16string_view driverDirectory, std::u16string_view name, bool inVersionFolder,
                  char16_t* path, size_t capacity);

}  // namespace klv
