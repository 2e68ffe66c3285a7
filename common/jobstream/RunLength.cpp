/*
 * Packs bytes into run and literal blocks and unpacks them again. The encoder keeps a pending
 * literal between literalStart and at, and flushes it when a long enough run appears or the input
 * ends. Both decoders clip at the output's capacity; they differ in how they treat a block cut
 * short.
 */
#include "common/jobstream/RunLength.h"

#include <algorithm>
#include <cstring>

namespace klv {
namespace {

// A run block costs two bytes, so a run of two would save nothing and might split a literal.
constexpr size_t kMinRun = 3;

// Needs at < n; the result is then at least 1, which keeps the encoder moving.
size_t EqualRunLength(const uint8_t* input, size_t at, size_t n) {
    size_t end = at + 1;
    while (end < n && input[end] == input[at]) ++end;
    return end - at;
}

// A count of 0 writes nothing, as when two runs touch. 130 bytes become blocks of 127 and 3, with
// count bytes 0xFF and 0x83.
uint8_t* PutLiteral(uint8_t* out, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t block = std::min(count, kRunLengthMaxBlock);
        *out++ = static_cast<uint8_t>(0x80 + block);
        std::memcpy(out, bytes, block);
        out += block;
        bytes += block;
        count -= block;
    }
    return out;
}

}  // namespace

size_t RunLengthEncode(uint8_t* output, const uint8_t* input, size_t n) {
    if (output == nullptr || input == nullptr || n < 1) return 0;
    uint8_t* out = output;
    size_t literalStart = 0;
    size_t at = 0;
    while (at < n) {
        size_t run = EqualRunLength(input, at, n);
        if (run < kMinRun) {
            // Too short to pay off: the bytes stay in the pending literal.
            at += run;
            continue;
        }
        out = PutLiteral(out, input + literalStart, at - literalStart);
        // A run of 130 gives blocks of 127 and 3; one of 129 leaves 2 bytes, which go to the next
        // literal.
        while (run > kRunLengthMaxBlock) {
            *out++ = static_cast<uint8_t>(kRunLengthMaxBlock);
            *out++ = input[at];
            at += kRunLengthMaxBlock;
            run -= kRunLengthMaxBlock;
        }
        if (run >= kMinRun) {
            *out++ = static_cast<uint8_t>(run);
            *out++ = input[at];
            at += run;
        }
        // A rest of one or two equal bytes opens the next literal.
        literalStart = at;
    }
    out = PutLiteral(out, input + literalStart, n - literalStart);
    return static_cast<size_t>(out - output);
}

size_t RunLengthDecode(uint8_t* output, size_t capacity, const uint8_t* coded, size_t codedLength) {
    if (output == nullptr || coded == nullptr) return 0;
    size_t written = 0;
    size_t at = 0;
    while (at < codedLength && written < capacity) {
        const size_t code = coded[at++];
        if (code <= 128) {
            if (at >= codedLength) break;
            const size_t count = std::min(code, capacity - written);
            std::memset(output + written, coded[at++], count);
            written += count;
        } else {
            // Clipped by the coded bytes left and by the room in output.
            const size_t count = std::min({code - 128, codedLength - at, capacity - written});
            std::memcpy(output + written, coded + at, count);
            written += count;
            // Advances by the full announced length; if that passes the end, the loop stops.
            at += code - 128;
        }
    }
    return written;
}

bool RunLengthDecodeExact(uint8_t* output, size_t capacity, const uint8_t* coded, size_t codedLength,
                          size_t& written) {
    written = 0;
    if (output == nullptr || coded == nullptr) return false;
    size_t at = 0;
    while (at < codedLength && written < capacity) {
        const size_t code = coded[at++];
        if (code <= 128) {
            if (at >= codedLength) return false;
            const size_t count = std::min(code, capacity - written);
            std::memset(output + written, coded[at++], count);
            written += count;
        } else {
            const size_t literal = code - 128;
            // Tested before copying, so written leaves out the damaged block.
            if (literal > codedLength - at) return false;
            const size_t count = std::min(literal, capacity - written);
            std::memcpy(output + written, coded + at, count);
            written += count;
            at += literal;
        }
    }
    // Also reached once output is full, with later coded bytes unchecked, or with output only
    // partly filled; the caller must compare written with the length it expects.
    return true;
}

}  // namespace klv
