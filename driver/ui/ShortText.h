#pragma once
// A short UTF-16 text held by value: what the pages show in one editor, list
// row or label. Fixed capacity, so formatting never allocates.
#include <cstddef>
#include <string_view>

namespace klv {

template <size_t Capacity>
struct FixedText {
    char16_t chars[Capacity] = {};
    size_t length = 0;

    std::u16string_view View() const { return std::u16string_view(chars, length); }
    // Appends what fits; the text always stays terminated.
    void Append(std::u16string_view text) {
        for (char16_t c : text) {
            if (length + 1 >= Capacity) break;
            chars[length++] = c;
        }
        chars[length] = u'\0';
    }
    // Appends ASCII text (the output of the C library's formatting).
    void AppendAscii(const char* text) {
        for (; *text != '\0'; ++text) {
            if (length + 1 >= Capacity) break;
            chars[length++] = static_cast<char16_t>(static_cast<unsigned char>(*text));
        }
        chars[length] = u'\0';
    }
};

// Editor texts, labels and the cells of a row.
using ShortText = FixedText<64>;
// A whole pen row: number, 32-character name, power and speed.
using RowText = FixedText<128>;

}  // namespace klv
