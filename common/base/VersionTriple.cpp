#include "common/base/VersionTriple.h"

namespace klv {
namespace {

constexpr uint32_t kPartLimit = 0xFFFF;  // each part is a 16-bit word of the version resource
constexpr int kShownParts = 4;           // first, second, third and the optional fourth

// One part at text[position]: at least one digit, at most the part limit.
bool ReadPart(std::u16string_view text, size_t& position, uint16_t& part) {
    const size_t start = position;
    uint32_t value = 0;
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
        value = value * 10 + static_cast<uint32_t>(text[position] - u'0');
        if (value > kPartLimit) return false;
        ++position;
    }
    if (position == start) return false;
    part = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

bool ParseVersionTriple(std::u16string_view text, VersionTriple& version) {
    uint16_t parts[kShownParts] = {};
    size_t position = 0;
    int count = 0;
    while (count < kShownParts) {
        if (!ReadPart(text, position, parts[count])) return false;
        ++count;
        if (position == text.size()) break;
        if (text[position] != u'.') return false;
        ++position;
    }
    if (position != text.size() || count < 3) return false;
    version = VersionTriple{parts[0], parts[1], parts[2]};
    return true;
}

int CompareVersionTriples(const VersionTriple& a, const VersionTriple& b) {
    if (a.first != b.first) return a.first < b.first ? -1 : 1;
    if (a.second != b.second) return a.second < b.second ? -1 : 1;
    if (a.third != b.third) return a.third < b.third ? -1 : 1;
    return 0;
}

}  // namespace klv
