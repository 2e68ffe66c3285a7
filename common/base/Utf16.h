#pragma once
// Helpers for the fixed-size UTF-16 text fields of our records. Portable code
// keeps UTF-16 as char16_t; the Windows side reinterprets it as WCHAR.
#include <cstddef>
#include <string>
#include <string_view>

namespace klv {

// Length up to the first NUL, never reading past capacity.
size_t BoundedLength(const char16_t* text, size_t capacity);

// Copies at most capacity - 1 characters and always terminates; the rest of
// the field is zero-filled so that stored records carry no stale bytes.
void CopyToField(char16_t* field, size_t capacity, std::u16string_view text);

template <size_t N>
void CopyToField(char16_t (&field)[N], std::u16string_view text) {
    CopyToField(field, N, text);
}

template <size_t N>
std::u16string_view FieldView(const char16_t (&field)[N]) {
    return std::u16string_view(field, BoundedLength(field, N));
}

// Case-insensitive comparison of ASCII letters; other characters compare as they are.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// ASCII text widened character by character (for literals and keyword text).
std::u16string WidenAscii(std::string_view text);

// UTF-8 form of a UTF-16 text (unpaired surrogates become U+FFFD).
std::string ToUtf8(std::u16string_view text);

}  // namespace klv
