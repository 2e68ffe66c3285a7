/*
 * Turns typed text into a deflection, steps it and writes it out with its unit. Reading and
 * stepping both compute in 64 bits and end in the same clamp, so what they store is within the
 * range.
 */
#include "Control/panel/align/DeflectionValue.h"

#include <cstdio>

namespace klv::align {
namespace {

constexpr size_t kDeflectionChars = 31;

int32_t Clamp(int64_t value) {
    return static_cast<int32_t>(value < kMinDeflection   ? kMinDeflection
                                : value > kMaxDeflection ? kMaxDeflection
                                                         : value);
}

}  // namespace

void ReadDeflection(const char16_t* text, int32_t& value) {
    if (text == nullptr) return;
    size_t at = 0;
    while (at < kDeflectionChars && (text[at] == u' ' || text[at] == u'\t')) ++at;
    bool negative = false;
    if (at < kDeflectionChars && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    // A lone sign, or 31 characters of blanks, ends here too and leaves the value as it was.
    if (at >= kDeflectionChars || text[at] < u'0' || text[at] > u'9') return;
    int64_t read = 0;
    // Past 512 further digits are skipped, so read peaks at 5129, however long the number is.
    for (; at < kDeflectionChars && text[at] >= u'0' && text[at] <= u'9'; ++at)
        if (read <= kMaxDeflection) read = read * 10 + (text[at] - u'0');  // beyond the range it only clamps
    value = Clamp(negative ? -read : read);
}

void StepDeflection(int32_t& value, int direction) {
    if (direction > 0) value = Clamp(static_cast<int64_t>(value) + kDeflectionSpinStep);
    if (direction < 0) value = Clamp(static_cast<int64_t>(value) - kDeflectionSpinStep);
}

std::u16string FormatDeflection(int32_t value, const std::u16string& unit) {
    char text[24];
    std::snprintf(text, sizeof text, "%d ", static_cast<int>(value));
    std::u16string out;
    // The text is plain ASCII, so widening it char by char gives valid UTF-16.
    for (const char* p = text; *p != '\0'; ++p) out += static_cast<char16_t>(*p);
    return out + unit;
}

}  // namespace klv::align
