/*
 * Converts between a scan line's values and its keyword text, and maps page positions to record
 * positions. Formatting and parsing must agree on the order of the fields: x, y, direction,
 * payload length, pixel count. Parsing runs a forward-only cursor through the text and gives up at
 * the first mismatch.
 */
#include "common/jobstream/ScanRecord.h"

#include <cstdio>
#include <limits>

#include "common/jobstream/JobKeywords.h"

namespace klv {
namespace {

// A cursor over the text that reads the record's number forms only: an
// optional sign and decimal digits, or upper/lower-case hex digits.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    bool Literal(std::string_view expected) {
        // at_ never passes the end, where substr would throw. A rest shorter than expected
        // compares unequal.
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    bool Char(char& out) {
        if (at_ >= text_.size()) return false;
        out = text_[at_++];
        return true;
    }

    bool Decimal(int32_t& out) {
        bool negative = false;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) {
            negative = text_[at_] == '-';
            ++at_;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            value = value * 10 + (text_[at_++] - '0');
            // Allows 2147483648, one above the maximum, so that -2147483648 can be read; the check
            // after the sign refuses the positive form. Testing at each digit keeps value far from
            // overflow.
            if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
            ++digits;
        }
        if (negative) value = -value;
        if (digits == 0 || value > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(value);
        return true;
    }

    bool Hex(uint32_t& out) {
        uint64_t value = 0;
        size_t digits = 0;
        while (at_ < text_.size()) {
            const int digit = HexDigit(text_[at_]);
            // The first other character, normally the comma, is left for the next Literal.
            if (digit < 0) break;
            value = value * 16 + static_cast<uint64_t>(digit);
            // FFFFFFFF passes, 100000000 is refused; leading zeros do no harm.
            if (value > std::numeric_limits<uint32_t>::max()) return false;
            ++at_;
            ++digits;
        }
        if (digits == 0) return false;
        out = static_cast<uint32_t>(value);
        return true;
    }

private:
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // Borrowed, so the text must outlive the scanner.
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

bool IsRunLengthCodedDirection(char direction) {
    return direction == 'e' || direction == 'w' || direction == 's' || direction == 'n';
}

ScanPlacement PlaceScanLine(int32_t x, int32_t y, bool east, bool landscape, int32_t fieldWidthMils) {
    if (landscape) return {x, y, east ? 'E' : 'W'};
    // Width 1000, x 100, y 160, east: x becomes 16000 - 160 = 15840, y becomes 100, letter S. The
    // arithmetic is 32-bit, so the width times 16 must fit.
    return {fieldWidthMils * 16 - y, x, east ? 'S' : 'N'};
}

size_t FormatScanText(const ScanArguments& args, char* out, size_t capacity) {
    // The longest text is 49 characters, so with this capacity snprintf never truncates and length
    // is what was really written.
    if (out == nullptr || capacity < kScanTextCapacity) return 0;
    const std::string_view word = JobKeywords[KwScan];
    const int length =
        std::snprintf(out, capacity, "%.*s(%ld,%ld,%c,%X,%X)", static_cast<int>(word.size()), word.data(),
                      static_cast<long>(args.x), static_cast<long>(args.y), args.direction,
                      static_cast<unsigned>(args.payloadLength), static_cast<unsigned>(args.pixelCount));
    return length > 0 ? static_cast<size_t>(length) : 0;
}

bool ParseScanText(std::string_view text, ScanArguments& args) {
    TextScanner scan(text);
    // Filled in place of args, so a failure halfway leaves the caller's values alone.
    ScanArguments read;
    // The && chain reads strictly left to right. "SCAN(-5,16,e,A,20)" gives x -5, y 16, direction
    // e, payload length 10 and pixel count 32.
    if (scan.Literal(JobKeywords[KwScan]) && scan.Literal("(") && scan.Decimal(read.x) && scan.Literal(",") &&
        scan.Decimal(read.y) && scan.Literal(",") && scan.Char(read.direction) && scan.Literal(",") &&
        scan.Hex(read.payloadLength) && scan.Literal(",") && scan.Hex(read.pixelCount)) {
        args = read;
        return true;
    }
    return false;
}

}  // namespace klv
