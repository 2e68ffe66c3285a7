#pragma once
// The language the library hands back to the driver. The library lists its
// languages in the order of the materials database's columns; the driver
// keeps its own fixed list of eight. The two only meet by name.
#include <cstdint>
#include <string_view>

namespace klv::zrvgui {

// The driver's languages are the first eight of the built-in language table,
// in the same order (English, Espanol, Francais, Nederland, Deutsch,
// Italiano, Japanese, Polski).
constexpr int32_t kDriverLanguages = 8;

// The driver's index of a language name as the library lists it ("GERMAN",
// "Deutsch"); `unknown` for a language the driver does not have.
uint32_t DriverLanguageOfName(std::u16string_view name, uint32_t unknown);

}  // namespace klv::zrvgui
