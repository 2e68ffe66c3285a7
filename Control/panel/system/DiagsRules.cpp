/*
 * Turns raw version, clock and memory numbers into the UTF-16 texts of the diagnostics page.
 */
#include "Control/panel/system/DiagsRules.h"

#include <cstdio>

namespace klv {
namespace {

constexpr uint32_t kMhzPerGhz = 1000;
constexpr uint64_t kBytesPerKib = 1024, kKibPerMib = 1024, kHalfMibInKib = 512;

// Widens char by char, which is right for the ASCII texts made here but not for UTF-8.
std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

}  // namespace

std::u16string VersionText(uint32_t tenths) {
    char text[32];
    std::snprintf(text, sizeof text, "v %u.%01u", tenths / 10, tenths % 10);
    return Widen(text);
}

std::u16string NumberText(uint32_t value) { return Widen(std::to_string(value).c_str()); }

std::u16string ProcessorText(uint32_t megahertz) {
    char text[32];
    // The zero padding matters: 3005 MHz gives "3.005 GHz", not "3.5 GHz".
    std::snprintf(text, sizeof text, "%u.%03u GHz", megahertz / kMhzPerGhz, megahertz % kMhzPerGhz);
    return Widen(text);
}

uint64_t MemoryMegabytes(uint64_t totalBytes) {
    const uint64_t kib = totalBytes / kBytesPerKib;
    // For 1,572,864 bytes, kib is 1536: 1 whole MB and 512 left over, so 2.
    return kib / kKibPerMib + (kib % kKibPerMib >= kHalfMibInKib ? 1 : 0);
}

std::u16string MemoryText(uint64_t totalBytes) {
    return Widen((std::to_string(MemoryMegabytes(totalBytes)) + " MB").c_str());
}

}  // namespace klv
