/*
 * Converts text between UTF-8 and UTF-16, and trims, cuts, compares and checks text for database
 * use, without any shared state. The conversion works on single 16-bit units: WideToUtf8 writes
 * each half of a surrogate pair as three bytes, and Utf8ToWide turns such bytes back into the same
 * halves but skips real four-byte sequences. CutUtf8 knows this form and keeps a cut from leaving
 * a first half alone.
 */
#include "common/materials/DatabaseText.h"

namespace klv {
namespace {

constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;
constexpr unsigned char kSixBits = 0x3F;

bool IsContinuation(unsigned char byte) { return (byte & kContinuationMask) == kContinuation; }

// Bytes of the sequence that the byte starts: 1 to 4, 0 for a byte that can
// start none (a continuation byte, or 0xF8 to 0xFF).
size_t SequenceLength(unsigned char lead) {
    // The high bits of the first byte give the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Low six bits of a continuation byte; a byte that is none adds nothing.
char16_t Bits(unsigned char byte) { return IsContinuation(byte) ? char16_t(byte & kSixBits) : 0; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

std::u16string Utf8ToWide(std::string_view text) {
    std::u16string wide;
    // No byte gives more than one unit, so the size of the input is always enough.
    wide.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(lead);
        if (length == 0) {  // no sequence starts here
            // Moves on by a single byte, so that reading picks up again at the next byte that can
            // start a sequence.
            ++i;
            continue;
        }
        if (i + length > text.size()) break;  // cut off by the end of the text
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        switch (length) {
        case 1: wide += char16_t(lead); break;
        case 2: wide += char16_t(((lead & 0x1F) << 6) | Bits(byte(1))); break;
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, the euro sign.
        case 3: wide += char16_t(((lead & 0x0F) << 12) | (Bits(byte(1)) << 6) | Bits(byte(2))); break;
        default: break;  // four-byte sequences are skipped whole
        }
        i += length;
    }
    return wide;
}

// The halves D83D DE00 of one pair become ED A0 BD ED B8 80, six bytes instead of the four of
// standard UTF-8.
std::string WideToUtf8(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            narrow += char(unit);
        } else if (unit < 0x800) {
            narrow += char(0xC0 | (unit >> 6));
            narrow += char(kContinuation | (unit & kSixBits));
        } else {
            narrow += char(0xE0 | (unit >> 12));
            narrow += char(kContinuation | ((unit >> 6) & kSixBits));
            narrow += char(kContinuation | (unit & kSixBits));
        }
    }
    return narrow;
}

std::string trimRight(std::string_view text) {
    // Bytes are compared as unsigned below; as signed values those from 0x80 up would be negative
    // and be trimmed like blanks.
    size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    // A text of nothing but blanks and control characters comes back unchanged, not empty.
    if (end == 0) return std::string(text);
    return std::string(text.substr(0, end));
}

// Returns a view into the given text, which must live as long as the result is used. Cutting 61 C3
// A9 to 2 bytes gives just 61, because the byte at the cut continues a character that would be
// split.
std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The text is longer than maxBytes here, so the byte at end can be read.
    size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    // A high surrogate (ED A0..AF xx) without its low half is no character.
    if (end >= 3 && static_cast<unsigned char>(text[end - 3]) == 0xED &&
        (static_cast<unsigned char>(text[end - 2]) & 0xF0) == 0xA0)
        end -= 3;
    return text.substr(0, end);
}

// The limit holds for the whole line: a status text that already fills it leaves no room for the
// tag.
std::string FormatErrorText(std::string_view statusText, const char* tag) {
    std::string text(statusText.substr(0, kErrorTextLimit));
    if (tag != nullptr) {
        text += " - ";
        text += tag;
        if (text.size() > kErrorTextLimit) text.resize(kErrorTextLimit);
    }
    return text;
}

// Only the letters A to Z are folded; other bytes, such as those of accented letters in UTF-8,
// have to be equal.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

// The first character must be a letter, so "1A" and "_A" are refused, as is any name with a blank,
// a quote or a semicolon.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || !IsAsciiLetter(name[0])) return false;
    for (const char c : name) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    }
    return true;
}

}  // namespace klv
