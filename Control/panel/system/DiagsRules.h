#pragma once
// The diagnostics page's texts: versions in tenths, the processor clock and
// the installed memory. Portable.
#include <cstdint>
#include <string>

namespace klv {

// "v %u.%01u" of a version in tenths (15 gives "v 1.5").
std::u16string VersionText(uint32_t tenths);
// "%u" of a number.
std::u16string NumberText(uint32_t value);
// "%u.%03u GHz" of a clock in MHz (2993 gives "2.993 GHz").
std::u16string ProcessorText(uint32_t megahertz);
// The total physical memory in MB, rounded to the nearest: a remainder of
// 512 KiB or more counts as one more MB.
uint64_t MemoryMegabytes(uint64_t totalBytes);
std::u16string MemoryText(uint64_t totalBytes);

}  // namespace klv
