#pragma once
// Program versions as the control panel compares them: the first three parts
// of a version text ("2.16.24", or "2.16.24.1" with a fourth part that is
// only shown), compared part by part as numbers, so "2.9.0" is older than
// "2.16.24". Comparing the texts themselves gets that order wrong.
#include <cstdint>
#include <string_view>

namespace klv {

struct VersionTriple {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t third = 0;
};

// Reads "first.second.third" with an optional ".fourth" (read, not kept).
// False, and the triple unchanged, for anything else: an empty text, a
// missing part, a part beyond 16 bits, a sign, blanks or trailing text.
bool ParseVersionTriple(std::u16string_view text, VersionTriple& version);

// Negative when a is older than b, 0 when equal, positive when newer.
int CompareVersionTriples(const VersionTriple& a, const VersionTriple& b);

inline bool operator<(const VersionTriple& a, const VersionTriple& b) {
    return CompareVersionTriples(a, b) < 0;
}
inline bool operator==(const VersionTriple& a, const VersionTriple& b) {
    return CompareVersionTriples(a, b) == 0;
}

}  // namespace klv
