/*
 * Builds numbered keys and turns integer lists into space-separated decimal text and back.
 */
#include "Control/jobs/pages/InfoFileValues.h"

#include <algorithm>
#include <cstdlib>

#include "common/base/Utf16.h"

namespace klv {

// The page is written as unsigned, so -1 gives the suffix 4294967295.
std::u16string PageKey(std::u16string_view key, int32_t page) {
    return std::u16string(key) + WidenAscii(std::to_string(static_cast<uint32_t>(page)));
}

std::u16string FormatIntegers(const int32_t* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(values[i]);
    }
    return WidenAscii(text);
}

// Parsing stops at the first non-number and leaves the rest zero: "12 x 5" with count 3 gives 12,
// 0, 0.
void ParseIntegers(std::u16string_view text, int32_t* values, int count) {
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    for (int i = 0; i < count; ++i) values[i] = 0;
    const char* p = narrow.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p) return;
        // Out-of-range numbers saturate: 3000000000 becomes 2147483647.
        values[i] = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        p = end;
    }
}

}  // namespace klv
