/*
 * Accepts a language name only when its row in the built-in table is one of the driver's eight.
 */
#include "settingsui/core/DriverLanguage.h"

#include "Control/localisation/LanguageTable.h"

namespace klv::zrvgui {

uint32_t DriverLanguageOfName(std::u16string_view name, uint32_t unknown) {
    const int32_t row = LanguageRowOfName(name);
    return row >= 0 && row < kDriverLanguages ? static_cast<uint32_t>(row) : unknown;
}

}  // namespace klv::zrvgui
