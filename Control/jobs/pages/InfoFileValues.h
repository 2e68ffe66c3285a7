#pragma once
// Value forms shared by the keys of a job's info file.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

// The page form of a key: the key followed by the page number ("Timer2").
std::u16string PageKey(std::u16string_view key, int32_t page);

// Blank-separated decimal integers ("%d %d" pairs, "%d %d %d %d" rectangles).
std::u16string FormatIntegers(const int32_t* values, int count);
// Reads up to count integers; values that are missing or do not parse are 0.
void ParseIntegers(std::u16string_view text, int32_t* values, int count);

}  // namespace klv
