/*
 * Follows a scan line through the job stream: where it is placed, how its arguments become SCAN
 * text and back, and how text and pixels form one token record. Upright lines are turned by 90
 * degrees and get other direction letters, and a lower-case letter marks run-length coded pixels.
 * The last test runs the whole path, writing a record and reading its pixels back in both forms.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace {

// In landscape the start point stays and the letter is E or W. Otherwise the axes are swapped and
// x is counted back from the field width at 16 units to the mil: 12000 * 16 - 4800 = 187200, with
// y 160 and the letter S or N.
TEST(ScanRecord, LinesArePlacedByOrientationAndDirection) {
    struct Case {
        bool east;
        bool landscape;
        klv::ScanPlacement expected;
    };
    // A field 12000 mils wide; the line starts at x 160, y 4800.
    const Case cases[] = {
        {true, true, {160, 4800, 'E'}},
        {false, true, {160, 4800, 'W'}},
        {true, false, {12000 * 16 - 4800, 160, 'S'}},
        {false, false, {12000 * 16 - 4800, 160, 'N'}},
    };
    for (const Case& c : cases) {
        const klv::ScanPlacement p = klv::PlaceScanLine(160, 4800, c.east, c.landscape, 12000);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.direction, c.expected.direction);
    }
}

TEST(ScanRecord, TextFormatsAndParsesBack) {
    struct Case {
        klv::ScanArguments args;
        const char* text;
    };
    // Coordinates are decimal, but both lengths are upper-case hexadecimal without a prefix: 0x1A
    // becomes 1A. The second case holds the extremes of each number and so the longest text of the
    // two.
    const Case cases[] = {
        {{16, 32, 'E', 5, 5}, "SCAN(16,32,E,5,5)"},
        {{-2147483647 - 1, 2147483647, 'w', 0x1A, 0xFFFFFFFF}, "SCAN(-2147483648,2147483647,w,1A,FFFFFFFF)"},
    };
    for (const Case& c : cases) {
        char text[klv::kScanTextCapacity];
        // The length returned leaves out the closing NUL.
        ASSERT_EQ(klv::FormatScanText(c.args, text, sizeof text), std::strlen(c.text));
        EXPECT_STREQ(text, c.text);
        klv::ScanArguments back;
        ASSERT_TRUE(klv::ParseScanText(c.text, back));
        EXPECT_EQ(back.x, c.args.x);
        EXPECT_EQ(back.y, c.args.y);
        EXPECT_EQ(back.direction, c.args.direction);
        EXPECT_EQ(back.payloadLength, c.args.payloadLength);
        EXPECT_EQ(back.pixelCount, c.args.pixelCount);
    }
    // Besides missing or empty fields and a lower-case keyword, this covers G, which is no
    // hexadecimal digit, a pixel count of 0x100000000, one more than 32 bits hold, and an x beyond
    // the 32-bit range.
    for (const char* bad : {"SCAN(1,2,E,3)", "SCAN(1,,E,3,4)", "SCAN(x,2,E,3,4)", "scan(1,2,E,3,4)",
                            "SCAN(1,2,E,G,4)", "SCAN(1,2,E,3,100000000)", "SCAN(99999999999,2,E,3,4)"}) {
        // The preset 7 shows that a failed parse leaves x alone, even when the bad field comes
        // after it.
        klv::ScanArguments args{7, 7, 'Q', 7, 7};
        EXPECT_FALSE(klv::ParseScanText(bad, args)) << bad;
        EXPECT_EQ(args.x, 7) << bad;
    }
}

TEST(ScanRecord, CodedLinesGetLowerCaseLettersAndTheCodedLength) {
    // The ten zeros code to 2 bytes and the literal 9, 8 to 3, so the coded payload is 5 bytes
    // long. The pixel count stays C, which is 12, in both forms.
    const std::vector<uint8_t> pixels = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8};
    for (const bool coded : {false, true}) {
        std::vector<uint8_t> bytes;
        klv::ByteVectorSink sink(bytes);
        // Handing over a work buffer is what turns coding on; it has to hold the worst-case length
        // for the line.
        std::vector<uint8_t> code(klv::RunLengthBound(pixels.size()));
        ASSERT_TRUE(klv::WriteScanRecord(sink, {-16, 48, 'N'}, pixels.data(),
                                         static_cast<uint32_t>(pixels.size()),
                                         coded ? code.data() : nullptr));
        klv::TokenView token;
        ASSERT_TRUE(klv::ParseTokenRecord(bytes.data(), bytes.size(), token));
        klv::ScanArguments args;
        ASSERT_TRUE(klv::ParseScanText(token.text, args));
        EXPECT_EQ(token.text, coded ? "SCAN(-16,48,n,5,C)" : "SCAN(-16,48,N,C,C)");
        EXPECT_EQ(klv::IsRunLengthCodedDirection(args.direction), coded);
        ASSERT_EQ(token.payloadLength, args.payloadLength);
        // The pixel count from the text, not the payload length, gives the decoder its output
        // size.
        std::vector<uint8_t> line(args.pixelCount);
        if (coded) {
            line.resize(klv::RunLengthDecode(line.data(), line.size(), token.payload, token.payloadLength));
        } else {
            line.assign(token.payload, token.payload + token.payloadLength);
        }
        EXPECT_EQ(line, pixels);
    }
}

}  // namespace
