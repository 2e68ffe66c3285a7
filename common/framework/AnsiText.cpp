/*
 * Narrows UTF-16 text unit by unit into a local string, which replaces the destination only once
 * every unit has fitted.
 */
#include "common/framework/AnsiText.h"

namespace klv {

bool ToAnsiString(std::string& destination, std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0xFF) return false;
        narrow += static_cast<char>(c);
    }
    destination = std::move(narrow);
    return true;
}

}  // namespace klv
