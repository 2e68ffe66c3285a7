#pragma once
// The version of a program file as the control panel shows and compares it:
// a triple taken from the product version of its fixed version information,
// with a fourth part shown only when it is not zero.
#include <cstdint>
#include <string>

namespace klv {

struct VersionQuad {
    uint16_t first;   // low word of the product version's most significant double word
    uint16_t second;  // high word of the least significant double word
    uint16_t third;   // low word of the least significant double word
    uint16_t fourth;  // high word of the most significant double word; shown when not 0
};

VersionQuad VersionFromProductWords(uint32_t productVersionMS, uint32_t productVersionLS);

// "%u.%u.%u", then ".%u" with the fourth part when it is not zero.
std::u16string FormatVersionText(const VersionQuad& version);

}  // namespace klv
