#pragma once
// The text form of a 64-bit page offset in the info file: "0x%x" when the
// high half is 0, else the high half in hexadecimal followed by the low half
// in exactly eight digits ("0x100000010" for 2^32 + 16).
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

std::u16string FormatPageOffset(uint64_t offset);

// Reads at most 31 characters; a leading "0x" is skipped. Of the hexadecimal
// digits that follow, the last eight are the low half and any before them
// the high half. Text without digits gives 0.
uint64_t ParsePageOffset(std::u16string_view text);

}  // namespace klv
