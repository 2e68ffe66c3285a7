#pragma once
// Texts crossing the database boundary. Stored texts are UTF-8 made by
// WideToUtf8, which encodes every UTF-16 unit by itself (a surrogate pair
// becomes two three-byte sequences); Utf8ToWide reads that form back.
#include <cstddef>
#include <string>
#include <string_view>

namespace klv {

// One unit per one-, two- or three-byte sequence. Four-byte sequences, cut-off
// sequences at the end and bytes that start no sequence give nothing; a byte
// that should continue a sequence but does not adds no bits and is consumed.
std::u16string Utf8ToWide(std::string_view text);

// Every UTF-16 unit as one, two or three bytes.
std::string WideToUtf8(std::u16string_view text);

// The text without its trailing bytes of code 32 or below; a text made only
// of such bytes comes back unchanged.
std::string trimRight(std::string_view text);

// The longest start of the text that fits maxBytes and ends on a character
// boundary: never inside a sequence, and never between the two halves of an
// encoded surrogate pair.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// Text of the database error box: the status text, then " - " and the step
// tag when there is one, all within kErrorTextLimit characters (the tag is cut
// first).
inline constexpr size_t kErrorTextLimit = 511;
std::string FormatErrorText(std::string_view statusText, const char* tag);

// Case-insensitive equality over ASCII letters; other bytes compare as they are.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// A name the layer may put into a statement: letters, digits, '_' and '$',
// starting with a letter (the form of an unquoted catalogue name).
bool IsPlainIdentifier(std::string_view name);

}  // namespace klv
