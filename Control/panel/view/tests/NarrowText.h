#pragma once
// The view tests compare the views' UTF-16 texts with plain ASCII literals.
#include <string>

namespace klv::test {

// Each UTF-16 unit cut to a char: exact for the ASCII texts these tests expect.
inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace klv::test
