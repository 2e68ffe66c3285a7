/*
 * Turns a block of bytes into checksummed hexadecimal text and back, and builds a section's
 * default struct access on that pair. Writing formats the block and passes the text to WriteText;
 * reading takes the text from ReadText and leaves the verdict on length, digits and checksum to
 * the parser.
 */
#include "Control/jobs/pages/ProfileSection.h"

#include <algorithm>
#include <vector>

namespace klv {

static constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

static int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::u16string FormatProfileStruct(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::u16string text;
    text.reserve(size * 2 + 2);
    uint8_t sum = 0;
    auto put = [&text](uint8_t byte) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
    };
    for (size_t i = 0; i < size; ++i) {
        put(bytes[i]);
        // The sum is kept modulo 256: 0x01 + 0xAB + 0xFF is 0x1AB, stored as "AB".
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    put(sum);
    return text;
}

bool ParseProfileStruct(std::u16string_view text, void* data, size_t size) {
    // The exact length keeps the indexes below within the text.
    if (text.size() != size * 2 + 2) return false;
    // Decoding goes to a buffer with one extra place for the checksum, so that data is written
    // only after the checks pass.
    std::vector<uint8_t> bytes(size + 1);
    for (size_t i = 0; i <= size; ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != bytes[size]) return false;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), static_cast<uint8_t*>(data));
    return true;
}

bool ProfileSection::WriteStruct(std::u16string_view key, const void* data, size_t size) {
    return WriteText(key, FormatProfileStruct(data, size));
}

bool ProfileSection::ReadStruct(std::u16string_view key, void* data, size_t size) {
    // One character more than the form needs, so that a longer value shows.
    return ParseProfileStruct(ReadText(key, size * 2 + 4), data, size);
}

}  // namespace klv
