/*
 * Edits one section of an ini file held in memory while keeping the file's encoding. The encoding
 * is told from the leading mark, the mark is taken off, the text goes through set_ini_section as
 * 8-bit text, and the mark is put back. UTF-16 text is turned into a byte form for the edit and
 * back afterwards. Bytes whose encoding cannot be told are refused, and every failure leaves the
 * output empty.
 */
#include "Control/motion/MotionPrintFile.h"

#include <cstdint>
#include <new>

namespace klv {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr size_t kUtf16UnitBytes = 2;

// UTF-16 code units are carried through the 8-bit ini editor as UTF-8 of
// each unit by itself (a surrogate as its own three bytes): ASCII stays
// ASCII, every other byte is 0x80 or above, so the editor's line, section and
// key handling sees the same structure, and any unit sequence, unpaired
// surrogates included, comes back unchanged.
constexpr char16_t kOneByteLimit = 0x80;
constexpr char16_t kTwoByteLimit = 0x800;

// Examples: 0x00E9 becomes C3 A9, and the lone surrogate 0xD83D becomes ED A0 BD. Surrogate pairs
// are not joined, so the result is not always valid UTF-8 and must not leave this round trip.
void AppendCarried(char16_t unit, std::string& out) {
    if (unit < kOneByteLimit) {
        out += static_cast<char>(unit);
    } else if (unit < kTwoByteLimit) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// The units of carried text; false on bytes AppendCarried never makes.
bool ReadCarried(std::string_view text, std::u16string& units) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
        const uint8_t lead = byte(i);
        // The lead byte gives the length: 110xxxxx means two bytes, 1110xxxx three. A stray
        // continuation byte or a four-byte lead gives 0 and is refused, which can happen when an
        // entry's key or value holds such bytes.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
        // The length is checked before the following bytes are read, so a sequence cut off at the
        // end is refused.
        if (length == 0 || i + length > text.size()) return false;
        uint32_t unit = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            unit = (unit << 6) | (byte(i + k) & 0x3Fu);
        }
        units += static_cast<char16_t>(unit);
        i += length;
    }
    return true;
}

// Expects the text without its mark. The size is even here, because ini_encoding refuses an odd
// one; the loop would leave out a single last byte.
std::string CarriedFromUtf16(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i + 1 < bytes.size(); i += kUtf16UnitBytes) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        AppendCarried(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first), text);
    }
    return text;
}

void AppendUtf16(std::u16string_view units, bool bigEndian, std::string& out) {
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
}

// substr stops at the end of the text, so input shorter than the mark simply does not match.
bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

// Empty input counts as Bytes, so a new file is written without a mark. A zero byte in unmarked
// text gives Unknown, since UTF-16 without a mark would look like that and an 8-bit edit would
// spoil it.
IniEncoding ini_encoding(std::string_view bytes) {
    if (StartsWith(bytes, kUtf8Mark)) return IniEncoding::Utf8;
    const bool little = StartsWith(bytes, kUtf16LeMark);
    if (little || StartsWith(bytes, kUtf16BeMark)) {
        if (bytes.size() % kUtf16UnitBytes != 0) return IniEncoding::Unknown;
        return little ? IniEncoding::Utf16Le : IniEncoding::Utf16Be;
    }
    return bytes.find('\0') == std::string_view::npos ? IniEncoding::Bytes : IniEncoding::Unknown;
}

namespace {

bool SetSectionIn(std::string_view bytes, std::string_view section,
                  const std::vector<MotionPrintEntry>& entries, std::string& out) {
    const IniEncoding encoding = ini_encoding(bytes);
    switch (encoding) {
    case IniEncoding::Bytes: out = set_ini_section(bytes, section, entries); return true;
    case IniEncoding::Utf8:
        // The mark is removed for the edit so that it does not stand in front of the first line,
        // which may be a section header.
        out = std::string(kUtf8Mark) + set_ini_section(bytes.substr(kUtf8Mark.size()), section, entries);
        return true;
    case IniEncoding::Utf16Le:
    case IniEncoding::Utf16Be: {
        const bool bigEndian = encoding == IniEncoding::Utf16Be;
        const std::string carried = CarriedFromUtf16(bytes.substr(kUtf16UnitBytes), bigEndian);
        std::u16string units;
        // The entries are inserted as bytes, so the edited text is checked again here; out has not
        // been set yet when this fails.
        if (!ReadCarried(set_ini_section(carried, section, entries), units)) return false;
        out = std::string(bigEndian ? kUtf16BeMark : kUtf16LeMark);
        AppendUtf16(units, bigEndian, out);
        return true;
    }
    case IniEncoding::Unknown: break;
    }
    return false;
}

}  // namespace

// The bytes must not point into out, because out is cleared before they are read. Only a lack of
// memory is caught; other exceptions pass through to the caller.
bool set_ini_section_in_file(std::string_view bytes, std::string_view section,
                             const std::vector<MotionPrintEntry>& entries, std::string& out) {
    out.clear();
    try {
        if (SetSectionIn(bytes, section, entries, out)) return true;
    } catch (const std::bad_alloc&) {
        // Without the memory for the new text nothing is written.
    }
    // An allocation may fail after part of the text has been appended, so out is emptied again.
    out.clear();
    return false;
}

}  // namespace klv
