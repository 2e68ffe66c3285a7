#pragma once
// The library's version text from the product version of a file's fixed
// version information, read as the control panel reads program versions.
#include <cstdint>
#include <string>

namespace klv::zrvgui {

// "first.second.third" from the low word of the most significant double word
// and the high and low words of the least significant one, then ".fourth"
// with the high word of the most significant double word when it is not 0.
std::u16string VersionTextOfProductWords(uint32_t productVersionMS, uint32_t productVersionLS);

}  // namespace klv::zrvgui
