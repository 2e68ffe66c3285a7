/*
 * Feeds hand-built scan records to the job reader and checks the line it finds and the pixels it
 * decodes. Decode copies a record into a marked buffer, runs GetScanLine on it and, when the line
 * is refused, checks that no byte of the buffer changed. The tests cover the run-length codes,
 * lines written by the codec, records that hold no line, and the decoder called directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Control/jobs/processor/ScanLine.h"
#include "Control/jobs/processor/tests/ExecutionFixture.h"

namespace klv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ScanRecordBytes;
using test::TokenBytes;

// A record in a reader's buffer of `bufferSize` bytes, filled behind the
// record with a marker that no decoded pixel may leave alone unless it lies
// past the line.
constexpr uint8_t kMarker = 0xEE;

struct Decoded {
    bool ok = false;
    ScanLine line;
    Bytes pixels;
    Bytes buffer;
};

// The buffer is never smaller than the record, while the reader is told only bufferSize. A record
// larger than its stated buffer can thus be tried without the copy itself running over.
Decoded Decode(const Bytes& record, size_t bufferSize) {
    Decoded d;
    d.buffer.assign(std::max(bufferSize, record.size()), kMarker);
    std::copy(record.begin(), record.end(), d.buffer.begin());
    const Bytes before = d.buffer;
    PJP job("job", nullptr, 0);
    d.ok = job.GetScanLine(d.buffer.data(), static_cast<uint32_t>(bufferSize), d.line);
    if (d.ok && d.line.data != nullptr) d.pixels.assign(d.line.data, d.line.data + d.line.pixelCount);
    if (!d.ok) {
        EXPECT_EQ(d.buffer, before) << "a refused line leaves the buffer as it was";
    }
    return d;
}

TEST(ScanLineDecoding, RunLengthCodeTable) {
    struct Case {
        const char* name;
        std::string text;
        Bytes coded;
        size_t bufferSize;
        bool ok;
        Bytes pixels;
    };
    Bytes copies(128, 7);
    // The last two header numbers are hexadecimal: coded length, then pixel count, so 80 asks for
    // 128 pixels. A code up to 128 repeats the next byte; a larger one copies code - 128 literal
    // bytes, so 0x85 wants five and finds two. 7E5 is 2021 pixels: less than 2048, but the 12-byte
    // head and 18 characters of text leave at most 2018.
    const Case cases[] = {
        {"(0, v) gives nothing", "SCAN(0,16,e,4,2)", {0, 9, 2, 5}, 256, true, {5, 5}},
        {"(128, v) gives 128 copies", "SCAN(0,16,e,2,80)", {128, 7}, 512, true, copies},
        {"(131, a, b, c) gives a, b, c", "SCAN(0,16,w,4,3)", {131, 1, 2, 3}, 256, true, {1, 2, 3}},
        {"pixels the code leaves short are dark", "SCAN(0,16,e,2,5)", {2, 9}, 256, true, {9, 9, 0, 0, 0}},
        {"code past the pixel count is left", "SCAN(0,16,e,2,2)", {9, 4}, 256, true, {4, 4}},
        {"pixel count larger than the buffer", "SCAN(0,16,e,2,FFFFFFFF)", {9, 4}, 4096, false, {}},
        {"pixel count just past the buffer", "SCAN(0,16,e,2,7E5)", {9, 4}, 2048, false, {}},
        {"literal longer than the coded bytes", "SCAN(0,16,e,3,20)", {0x85, 1, 2}, 256, false, {}},
        {"run without its byte", "SCAN(0,16,e,3,20)", {3, 1, 5}, 256, false, {}},
        {"coded length past the record", "SCAN(0,16,e,40,20)", {3, 1}, 256, false, {}},
        {"plain line longer than its bytes", "SCAN(0,16,E,2,9)", {1, 2}, 256, false, {}},
        {"plain line", "SCAN(0,16,W,3,3)", {4, 5, 6}, 256, true, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(TokenBytes(c.text, c.coded), c.bufferSize);
        EXPECT_EQ(d.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(d.pixels, c.pixels);
        }
    }
}

TEST(ScanLineDecoding, CodecLinesComeBackAsWritten) {
    Bytes pixels(700);
    // Runs of 40 equal pixels with levels 0 to 7 come first, then 400 pixels of 255, which is more
    // than one run code can hold (128).
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i < 300 ? i / 40 : 255);
    for (const bool coded : {true, false}) {
        for (const char direction : {'E', 'W'}) {
            SCOPED_TRACE(std::string(1, direction) + (coded ? " coded" : " plain"));
            const Decoded d = Decode(ScanRecordBytes(-160, 48, direction, pixels, coded), 2000000);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.line.x, -160);
            EXPECT_EQ(d.line.y, 48);
            // A lower-case direction letter marks a coded line, so a coded 'E' comes back as 'e'.
            EXPECT_EQ(d.line.direction, coded ? direction - 'A' + 'a' : direction);
            EXPECT_EQ(d.line.presetSteps, 0u);
            EXPECT_EQ(d.pixels, pixels);
        }
    }
}

TEST(ScanLineDecoding, RecordsThatAreNoLine) {
    // A text that is no SCAN header gives a line without pixels, which is not
    // planned; a record without its text's end, or larger than its buffer, is
    // damaged.
    Decoded notScan = Decode(TokenBytes("SCAN(1,2)", {1, 2, 3}), 256);
    EXPECT_TRUE(notScan.ok);
    EXPECT_EQ(notScan.line.data, nullptr);
    EXPECT_EQ(notScan.line.direction, 0);

    const std::string text = "SCAN(0,0,E,1,1)X";
    // Both lengths in the head are right, and only the closing NUL is absent: an X stands in the
    // text's last place.
    Bytes noNul(12 + text.size());
    const uint32_t head[3] = {JobRecordToken, static_cast<uint32_t>(noNul.size()),
                              static_cast<uint32_t>(text.size())};
    std::memcpy(noNul.data(), head, sizeof head);
    std::memcpy(noNul.data() + 12, text.data(), text.size());
    EXPECT_FALSE(Decode(noNul, 256).ok);

    const Bytes line = ScanRecordBytes(0, 0, 'E', Bytes(100, 3), false);
    EXPECT_FALSE(Decode(line, line.size() - 1).ok);
}

TEST(ScanLineDecoding, DecoderRefusesBeforeWritingAByte) {
    // One literal 5 and three copies of 9 are sound; then 0x84 asks for four literals with one
    // byte left. A decoder that wrote while it read would already have changed the buffer.
    Bytes buffer = {0x81, 5, 3, 9, 0x84, 1};
    ScanLine line;
    line.direction = 'e';
    line.data = buffer.data();
    line.codedLength = 6;
    line.pixelCount = 8;
    const Bytes before = buffer;
    EXPECT_FALSE(decodeRunLength(line, 64));
    EXPECT_EQ(buffer, before);
    line.pixelCount = 65;
    EXPECT_FALSE(decodeRunLength(line, 64));
}

}  // namespace
}  // namespace klv
