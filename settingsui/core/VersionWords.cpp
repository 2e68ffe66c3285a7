/*
 * Builds a dotted decimal version text from two 32-bit numbers that each pack two 16-bit words.
 */
#include "settingsui/core/VersionWords.h"

namespace klv::zrvgui {
namespace {

constexpr uint32_t kWordMask = 0xFFFF;
constexpr int kWordBits = 16;

std::u16string Decimal(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string VersionTextOfProductWords(uint32_t ms, uint32_t ls) {
    std::u16string text = Decimal(ms & kWordMask);
    text += u'.';
    text += Decimal(ls >> kWordBits);
    text += u'.';
    text += Decimal(ls & kWordMask);
    const uint32_t fourth = ms >> kWordBits;
    if (fourth != 0) {
        text += u'.';
        text += Decimal(fourth);
    }
    return text;
}

}  // namespace klv::zrvgui
