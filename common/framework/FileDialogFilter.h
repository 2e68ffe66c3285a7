#pragma once
// The filter list of the open and save file dialog: pairs of description and
// pattern, each NUL-terminated, the list ending with an empty string.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/framework/StringSource.h"

namespace klv {

inline constexpr int kFilterTextCapacity = 128;   // main description
inline constexpr int kAllFilesTextCapacity = 32;  // second description

// The main description (string filterTextId) with "*." + extension, then,
// when allFilesTextId is not 0, its description with "*.*". The returned
// string holds every terminator, including the final double one.
std::u16string BuildFileDialogFilter(const StringSource& strings, uint32_t filterTextId,
                                     std::u16string_view extension, uint32_t allFilesTextId);

}  // namespace klv
