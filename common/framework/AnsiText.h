#pragma once
// Narrow copies of wide texts for interfaces that take narrow names (the job
// processor opens its job file by a narrow name).
#include <string>
#include <string_view>

namespace klv {

// Converts as the C runtime's "%S" does in its default locale: characters up
// to U+00FF become one byte each. When a character does not convert, the
// destination keeps its value and the result is false.
bool ToAnsiString(std::string& destination, std::u16string_view text);

}  // namespace klv
