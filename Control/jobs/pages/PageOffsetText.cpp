/*
 * Converts a 64-bit page offset to and from its info-file text by handling it as two 32-bit
 * halves. Parsing keeps the leading run of hexadecimal digits and splits it eight digits from the
 * end.
 */
#include "Control/jobs/pages/PageOffsetText.h"

#include <cstdio>

#include "common/base/Utf16.h"

namespace klv {

std::u16string FormatPageOffset(uint64_t offset) {
    const auto high = static_cast<unsigned>(offset >> 32);
    const auto low = static_cast<unsigned>(offset & 0xFFFFFFFFu);
    // "0x", 16 digits and the terminator take 19 characters.
    char text[24];
    if (high == 0)
        std::snprintf(text, sizeof text, "0x%x", low);
    else
        std::snprintf(text, sizeof text, "0x%x%08x", high, low);  // the low half always in eight digits
    return WidenAscii(text);
}

static int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Digits beyond 32 bits saturate, as the runtime's unsigned conversion does.
static uint32_t HalfOf(std::u16string_view digits) {
    uint64_t value = 0;
    for (char16_t c : digits) {
        // HexValue cannot give -1 here, because ParsePageOffset has already cut the text at the
        // first other character.
        value = value * 16 + static_cast<uint64_t>(HexValue(c));
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

uint64_t ParsePageOffset(std::u16string_view text) {
    text = text.substr(0, 31);
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
    size_t digits = 0;
    while (digits < text.size() && HexValue(text[digits]) >= 0) ++digits;
    text = text.substr(0, digits);
    if (text.size() <= 8) return HalfOf(text);
    const uint64_t high = HalfOf(text.substr(0, text.size() - 8));
    // "0x100000010" splits into "1" and "00000010", which gives 2^32 + 16.
    return (high << 32) | HalfOf(text.substr(text.size() - 8));
}

}  // namespace klv
