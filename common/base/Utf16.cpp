/*
 * Copies, compares and converts UTF-16 text, working on single 16-bit units except in ToUtf8,
 * which joins surrogate pairs into code points. The field helpers take the capacity from the
 * caller and stay within it, whether or not the text is terminated.
 */
#include "common/base/Utf16.h"

#include <algorithm>

namespace klv {

size_t BoundedLength(const char16_t* text, size_t capacity) {
    size_t n = 0;
    while (n < capacity && text[n] != u'\0') ++n;
    return n;
}

void CopyToField(char16_t* field, size_t capacity, std::u16string_view text) {
    if (capacity == 0) return;
    // One place is kept for the terminator: with capacity 6, an eight-character text is cut to 5.
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, field);
    std::fill(field + n, field + capacity, u'\0');
}

static char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::u16string WidenAscii(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    // By way of unsigned char, so that where char is signed a byte 0xE9 widens to 0x00E9 and not
    // 0xFFE9.
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        const bool high = cp >= 0xD800 && cp <= 0xDBFF;
        const bool low = cp >= 0xDC00 && cp <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The ++i also consumes the low half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (high || low) {
            // Only this one unit is replaced; the next is decoded on its own.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes of 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace klv
