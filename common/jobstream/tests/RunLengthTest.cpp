/*
 * Fixes the run-length code in both directions with hand-coded examples, then codes and decodes
 * 200 generated lines. A count byte up to 128 repeats the byte after it; a higher one announces
 * count minus 128 literal bytes. The encoder keeps to a narrower set of counts than the decoders
 * accept, and the last test holds it to that. The plain decoder returns what it could read of
 * damaged input, while the exact one also reports that a block was cut short.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/base/CrtRandom.h"
#include "common/jobstream/RunLength.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The parentheses matter: with braces the vector would hold the two elements n and value instead
// of n copies.
Bytes Repeat(size_t n, uint8_t value) { return Bytes(n, value); }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The output buffer gets the worst-case size first and is then cut to the length the encoder
// returns.
Bytes Encode(const Bytes& input) {
    Bytes out(klv::RunLengthBound(input.size()));
    out.resize(klv::RunLengthEncode(out.data(), input.data(), input.size()));
    return out;
}

// The capacity limits the output; the result is cut to the number of bytes really decoded, so a
// short result shows in the comparison.
Bytes Decode(const Bytes& coded, size_t capacity) {
    Bytes out(capacity);
    out.resize(klv::RunLengthDecode(out.data(), out.size(), coded.data(), coded.size()));
    return out;
}

TEST(RunLengthEncode, CodesRunsAndLiteralsInBlocksOf127) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes coded;
    };
    // A run needs at least 3 equal bytes and a block holds at most 127. A run of 130 leaves 3,
    // enough for a second run block; 128 and 129 leave 1 and 2, which become literals. Such a rest
    // also merges with what follows: the fourth byte left over from 128, then 5 and 6, make one
    // literal of three, 0x83.
    const Case cases[] = {
        {"run of 10", Repeat(10, 7), {10, 7}},
        {"five different", {1, 2, 3, 4, 5}, {0x85, 1, 2, 3, 4, 5}},
        {"run of 3", Repeat(3, 0), {3, 0}},
        {"two equal stay literal", {9, 9}, {0x82, 9, 9}},
        {"run of 130", Repeat(130, 4), {127, 4, 3, 4}},
        {"run of 128", Repeat(128, 4), {127, 4, 0x81, 4}},
        {"run of 129", Repeat(129, 4), {127, 4, 0x82, 4, 4}},
        {"rest joins the next literal", Join({Repeat(128, 4), {5, 6}}), {127, 4, 0x83, 4, 5, 6}},
        {"literal closed before a run", Join({{1, 2}, Repeat(5, 8), {3}}), {0x82, 1, 2, 5, 8, 0x81, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.input), c.coded) << c.name;
    }
    // Alternating bytes contain no run, so 300 bytes split into literals of 127, 127 and 46. Three
    // count bytes bring the length to 303, and they stand at 0, 128 and 256.
    Bytes literal(300);
    for (size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<uint8_t>(i % 2);
    const Bytes coded = Encode(literal);
    ASSERT_EQ(coded.size(), 303u);
    EXPECT_EQ(coded[0], 0xFF);
    EXPECT_EQ(coded[128], 0xFF);
    EXPECT_EQ(coded[256], 0x80 + 46);

    uint8_t out[4];
    EXPECT_EQ(klv::RunLengthEncode(nullptr, literal.data(), 3), 0u);
    EXPECT_EQ(klv::RunLengthEncode(out, nullptr, 3), 0u);
    EXPECT_EQ(klv::RunLengthEncode(out, literal.data(), 0), 0u);
}

TEST(RunLengthDecode, ReadsEveryCountByteAndStaysInsideBothBuffers) {
    struct Case {
        const char* name;
        Bytes coded;
        size_t capacity;
        Bytes pixels;
    };
    // A count of 0 still uses up the byte behind it: in 0, 9, 2, 5 the 9 is skipped and 2, 5 gives
    // two fives. If the 9 were taken as a count, nine twos would come out.
    const Case cases[] = {
        {"count 0 gives nothing", {0, 9, 2, 5}, 16, {5, 5}},
        {"count 128 repeats 128 times", {128, 3}, 200, Repeat(128, 3)},
        {"literal of three", {131, 1, 2, 3}, 16, {1, 2, 3}},
        {"output capacity caps a run", {10, 1}, 4, Repeat(4, 1)},
        {"output capacity caps a literal", {131, 1, 2, 3}, 2, {1, 2}},
        {"run without its byte", {3, 1, 5}, 16, {1, 1, 1}},
        {"literal cut short", {0x85, 1, 2}, 16, {1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.coded, c.capacity), c.pixels) << c.name;
    }
}

TEST(RunLengthDecodeExact, RefusesBlocksCutShortAndStaysInsideTheOutput) {
    struct Case {
        const char* name;
        Bytes coded;
        size_t capacity;
        bool ok;
        Bytes pixels;
    };
    // A full output ends decoding with success, even in the middle of a block. A literal without
    // all its bytes adds nothing here, where the plain decoder would keep the part that is there;
    // blocks finished earlier stay in the output.
    const Case cases[] = {
        {"count 0 gives nothing", {0, 9, 2, 5}, 16, true, {5, 5}},
        {"count 128 repeats 128 times", {128, 3}, 200, true, Repeat(128, 3)},
        {"literal of three", {131, 1, 2, 3}, 16, true, {1, 2, 3}},
        {"output capacity caps a run", {10, 1}, 4, true, Repeat(4, 1)},
        {"output capacity caps a literal", {131, 1, 2, 3}, 2, true, {1, 2}},
        {"run without its byte", {3, 1, 5}, 16, false, {1, 1, 1}},
        {"literal cut short", {0x85, 1, 2}, 16, false, {}},
        {"literal of 127 with one byte left", {0xFF, 7}, 300, false, {}},
    };
    for (const Case& c : cases) {
        // The fill value 0xEE occurs in no expected result, so a reported length beyond the bytes
        // really written is noticed.
        Bytes out(c.capacity, 0xEE);
        // No case expects 99 bytes, so a call that leaves the length unset fails the comparison.
        size_t written = 99;
        EXPECT_EQ(klv::RunLengthDecodeExact(out.data(), out.size(), c.coded.data(), c.coded.size(), written),
                  c.ok)
            << c.name;
        out.resize(written);
        EXPECT_EQ(out, c.pixels) << c.name;
    }
}

TEST(RunLength, CodedLinesDecodeToThemselvesAndUseOnlyTheCoderForms) {
    klv::CrtRandom random(7);
    for (int line = 0; line < 200; ++line) {
        Bytes pixels(1 + random.Next() % 700);
        for (size_t i = 0; i < pixels.size();) {
            // Odd lines get runs of 1 to 3 and mostly test literals; even lines get runs of up to
            // 300 and cross the block limit of 127. With four pixel values, neighbouring runs may
            // join into longer ones.
            const size_t run = 1 + random.Next() % (line % 2 ? 3 : 300);
            const uint8_t value = static_cast<uint8_t>(random.Next() % 4);
            for (size_t k = 0; k < run && i < pixels.size(); ++k, ++i) pixels[i] = value;
        }
        const Bytes coded = Encode(pixels);
        ASSERT_LE(coded.size(), klv::RunLengthBound(pixels.size()));
        for (size_t at = 0; at < coded.size();) {
            const uint8_t c = coded[at];
            // The encoder must not write the counts 0, 1, 2 and 128, although the decoders read
            // them.
            ASSERT_TRUE((c >= 3 && c <= 127) || c >= 0x81) << "count byte " << int(c);
            // A run block is 2 bytes long; a literal block is its count byte plus c - 128 bytes,
            // so 0x85 (133) moves on by 6.
            at += c <= 127 ? 2 : c - 127;
        }
        ASSERT_EQ(Decode(coded, pixels.size()), pixels);
    }
}

}  // namespace
