// The debug outputs: band bitmaps read back by a small BMP reader, the dump
// palette and names, the job log's lines, and which files count as the driver's own.
#include "driver/render/DebugOutputs.h"

#include <gtest/gtest.h>

#include "driver/render/DriverStages.h"
#include "driver/render/RasterBand.h"
#include "driver/render/StructureWriters.h"
#include "driver/render/tests/RasterTestSupport.h"

namespace klv::test {
namespace {

// Collects in memory what a writer puts out. A write that would cross the limit is refused whole,
// so the bytes kept are those of the earlier complete writes.
class VectorSink : public ByteSink {
public:
    std::vector<uint8_t> bytes;
    size_t failAfter = SIZE_MAX;  // refuse writes past this many bytes
    bool Put(const void* data, size_t size) override {
        if (bytes.size() + size > failAfter) return false;
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + size);
        return true;
    }
};

// What a BMP file says: size, palette and each pixel's value (palette index,
// or 0x00RRGGBB for 24 bits), top line first.
struct Bmp {
    int32_t width = 0, height = 0, bitsPerPixel = 0;
    std::vector<uint32_t> palette;
    std::vector<std::vector<uint32_t>> rows;
};

// Reads four bytes, lowest first, whatever the alignment of the position or the byte order of the
// machine.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Accepts just the plain form: a 40-byte info header, one plane, no compression, and pixel data
// directly after a palette whose size the header states. The stored sizes must match the real ones
// exactly, so a missing or extra byte fails the read.
bool ReadBmp(const std::vector<uint8_t>& b, Bmp& bmp) {
    bmp = {};
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size() || U32(b, 14) != 40)
        return false;
    bmp.width = static_cast<int32_t>(U32(b, 18));
    bmp.height = static_cast<int32_t>(U32(b, 22));
    bmp.bitsPerPixel = b[28] | b[29] << 8;
    const uint32_t colours = U32(b, 46);
    const size_t offset = U32(b, 10);
    if (offset != 54 + 4 * colours || b[26] != 1 || U32(b, 30) != 0) return false;
    for (uint32_t i = 0; i < colours; ++i) bmp.palette.push_back(U32(b, 54 + 4 * i));
    // Rows are rounded up to four bytes: 5 pixels of 24 bits are 15 bytes and take 16, while 5
    // pixels of 8 bits take 8.
    const size_t rowBytes = (static_cast<size_t>(bmp.width) * bmp.bitsPerPixel + 31) / 32 * 4;
    if (U32(b, 34) != rowBytes * bmp.height || offset + rowBytes * bmp.height != b.size()) return false;
    bmp.rows.assign(bmp.height, {});
    for (int32_t r = 0; r < bmp.height; ++r) {
        const uint8_t* row = b.data() + offset + rowBytes * r;  // the bottom line first
        std::vector<uint32_t>& out = bmp.rows[bmp.height - 1 - r];
        for (int32_t x = 0; x < bmp.width; ++x) {
            if (bmp.bitsPerPixel == 24)
                out.push_back(uint32_t{row[3 * x]} | uint32_t{row[3 * x + 1]} << 8 |
                              uint32_t{row[3 * x + 2]} << 16);
            else if (bmp.bitsPerPixel == 8)
                out.push_back(row[x]);
            else {
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted down
                // by 4 and pixel 1 by 0.
                const int bit = x * bmp.bitsPerPixel;
                out.push_back((row[bit / 8] >> (8 - bmp.bitsPerPixel - bit % 8)) &
                              ((1 << bmp.bitsPerPixel) - 1));
            }
        }
        // The check starts at the first byte that holds no pixel bits; spare bits within the last
        // used byte are not looked at.
        for (size_t pad = (static_cast<size_t>(bmp.width) * bmp.bitsPerPixel + 7) / 8; pad < rowBytes; ++pad)
            if (row[pad] != 0) return false;  // padding is zero
    }
    return true;
}

// A 13 x 5 surface whose pixel (x, y) holds x + 16 y (24 bits: three bytes of it).
std::vector<uint8_t> Pattern(int32_t bitsPerPixel, int32_t stride) {
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * 5, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 13; ++x) {
            // The largest value is 12 + 64 = 76, so nothing wraps and each pixel of the surface
            // has its own value. A cut that is off by a pixel or a line therefore shows.
            const uint8_t v = static_cast<uint8_t>(x + 16 * y);
            if (bitsPerPixel == 24)
                for (int c = 0; c < 3; ++c) bits[y * stride + 3 * x + c] = static_cast<uint8_t>(v + c);
            else
                bits[y * stride + x] = v;
        }
    return bits;
}

TEST(SurfBMP_fwrite, OddWidthsAtEightAndTwentyFourBits) {
    for (int32_t bpp : {8, 24}) {
        const int32_t stride = bpp == 24 ? 40 : 16;
        const std::vector<uint8_t> bits = Pattern(bpp, stride);
        const DumpSurface surface{bits.data(), 13, 5, stride, bpp};
        VectorSink out;
        ASSERT_EQ(SurfBMP_fwrite(out, surface, 2, 1, 7, 4, nullptr), 1) << bpp;  // 5 x 3: rows padded
        Bmp bmp;
        ASSERT_TRUE(ReadBmp(out.bytes, bmp)) << bpp;
        EXPECT_EQ(bmp.width, 5);
        EXPECT_EQ(bmp.height, 3);
        // 39370 pixels per metre is 1000 DPI.
        EXPECT_EQ(U32(out.bytes, 38), 39370u);
        EXPECT_EQ(bmp.palette.size(), bpp == 8 ? 256u : 0u);
        if (bpp == 8) {
            EXPECT_EQ(bmp.palette[200], 200u * 0x010101);  // greys without a palette
        }
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                // The file's pixel (0, 0) is the surface's pixel (2, 1), so the expected value is
                // worked out from the shifted position.
                const uint32_t v = static_cast<uint32_t>((x + 2) + 16 * (y + 1));
                EXPECT_EQ(bmp.rows[y][x], bpp == 24 ? v | (v + 1) << 8 | (v + 2) << 16 : v) << bpp << x << y;
            }
    }
}

TEST(SurfBMP_fwrite, WholeSurfaceLessThanByteFormatsAndRefusals) {
    const std::vector<uint8_t> bits = Pattern(8, 16);
    VectorSink whole;
    // Right and bottom edges of -1 take in the whole surface.
    ASSERT_EQ(SurfBMP_fwrite(whole, {bits.data(), 13, 5, 16, 8}, 0, 0, -1, -1, nullptr), 1);
    Bmp bmp;
    ASSERT_TRUE(ReadBmp(whole.bytes, bmp));
    EXPECT_EQ(bmp.width, 13);
    EXPECT_EQ(bmp.height, 5);

    // Four and one bits a pixel, cut at a pixel that is not on a byte's edge.
    const std::vector<uint8_t> nibbles = {0x12, 0x34, 0x56, 0x78};
    VectorSink four;
    // Pixel 3 is the low half of the second byte, so the digits 4 to 8 must be shifted by half a
    // byte to start the output row.
    ASSERT_EQ(SurfBMP_fwrite(four, {nibbles.data(), 8, 1, 4, 4}, 3, 0, 8, 1, nullptr), 1);
    ASSERT_TRUE(ReadBmp(four.bytes, bmp));
    EXPECT_EQ(bmp.rows[0], (std::vector<uint32_t>{4, 5, 6, 7, 8}));
    // Grey levels are spread over the full range: the highest 4-bit value, 15, is white.
    EXPECT_EQ(bmp.palette[15], 0xFFFFFFu & (255u * 0x010101));
    const std::vector<uint8_t> ones = {0xA5, 0x80};
    VectorSink one;
    // 0xA5 is 10100101. Leaving out its first bit and adding the top bit of 0x80 gives the eight
    // pixels expected, the last one from the second byte.
    ASSERT_EQ(SurfBMP_fwrite(one, {ones.data(), 9, 1, 4, 1}, 1, 0, 9, 1, nullptr), 1);
    ASSERT_TRUE(ReadBmp(one.bytes, bmp));
    EXPECT_EQ(bmp.rows[0], (std::vector<uint32_t>{0, 1, 0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(bmp.palette, (std::vector<uint32_t>{0, 0xFFFFFF}));

    // One sink serves all three calls, so its being empty shows that each was turned down before a
    // header was written.
    VectorSink refused;
    EXPECT_EQ(SurfBMP_fwrite(refused, {bits.data(), 6, 5, 16, 16}, 0, 0, -1, -1, nullptr), 0);  // 16 bits
    EXPECT_EQ(SurfBMP_fwrite(refused, {bits.data(), 13, 5, 16, 8}, 4, 0, 4, 5, nullptr), 0);    // no width
    EXPECT_EQ(SurfBMP_fwrite(refused, {bits.data(), 13, 5, 16, 8}, 0, 6, 13, 9, nullptr), 0);   // below it
    EXPECT_TRUE(refused.bytes.empty());
    VectorSink shortWrite;
    // The full file would take 54 + 1024 + 5 x 16 = 1158 bytes, so the limit is met before the end
    // and the failed write has to reach the return value.
    shortWrite.failAfter = 1000;
    EXPECT_EQ(SurfBMP_fwrite(shortWrite, {bits.data(), 13, 5, 16, 8}, 0, 0, -1, -1, nullptr), 0);
}

TEST(DebugFiles, OwnFilesAreKnownByTheirForm) {
    const std::vector<uint8_t> bits = Pattern(8, 16);
    VectorSink dump;
    ASSERT_EQ(SurfBMP_fwrite(dump, {bits.data(), 13, 5, 16, 8}, 0, 0, -1, -1, nullptr), 1);
    // The check gets the head of the file and the file's full size separately, and both must fit:
    // one byte more than the header states, or a head of only 20 bytes, is enough to refuse it.
    EXPECT_TRUE(IsOwnBitmapDump(dump.bytes.data(), kDebugFileHeadSize, dump.bytes.size()));
    EXPECT_FALSE(
        IsOwnBitmapDump(dump.bytes.data(), kDebugFileHeadSize, dump.bytes.size() + 1));  // grown since
    std::vector<uint8_t> other = dump.bytes;
    other[38] = 0x13;  // another resolution: not a dump of ours
    EXPECT_FALSE(IsOwnBitmapDump(other.data(), kDebugFileHeadSize, other.size()));
    EXPECT_FALSE(IsOwnBitmapDump(dump.bytes.data(), 20, dump.bytes.size()));

    // Months count from 0 and years from 1900, so this is 4 July 2026. The weekday is set by hand
    // because nothing here derives it from the date.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 4;
    t.tm_wday = 6;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    const std::string line = JobLogLine(t, "JOBNAME:Plaque");
    // The time stamp is always 24 characters, as a one-digit day is padded with a space; a tab and
    // the text follow.
    EXPECT_EQ(line, "Sat Jul  4 09:05:07 2026\tJOBNAME:Plaque\n");
    const std::vector<uint8_t> log(line.begin(), line.end());
    EXPECT_TRUE(IsOwnJobLog(log.data(), log.size()));
    EXPECT_TRUE(IsOwnJobLog(nullptr, 0));  // an empty file
    // Ordinary text without the leading time stamp is not taken for a job log.
    const std::string notes = "[boot]\r\nshell=Explorer.exe\r\n";
    EXPECT_FALSE(IsOwnJobLog(reinterpret_cast<const uint8_t*>(notes.data()), notes.size()));
}

// The first page has no page part in its names, later pages do. The band code is padded to four
// digits, so preview band 7 becomes 0007.
TEST(DebugFiles, DumpNamesByPageAndBand) {
    EXPECT_EQ(BandDumpPath(1, 1003), u"C:\\PRN8DATA_1003.BMP");
    EXPECT_EQ(BandDumpPath(3, 2000), u"C:\\PRN8DATA_PAGE3_2000.BMP");
    EXPECT_EQ(PreviewDumpPath(1, 7), u"C:\\PREVIEW_0007.BMP");
    EXPECT_EQ(PreviewDumpPath(2, 7), u"C:\\PREVIEW_PAGE2_0007.BMP");
}

using DebugOutputsTest = RasterTest;

TEST_F(DebugOutputsTest, DumpPaletteByPrintMode) {
    uint32_t palette[256];
    Make(u"BRX6.60");
    pdev->bs.iPassPen = 2;  // red: 0xFF0000
    BuildDumpPalette(*pdev, palette);
    EXPECT_EQ(palette[0], 0xFFFFFFu);
    EXPECT_EQ(palette[255], 0xFF0000u);
    // The colour fades evenly from white to the pen's own: at 55 the green and blue of a red pen
    // have dropped to 255 - 55 = 200, which is 0xC8.
    EXPECT_EQ(palette[55], 0xFFC8C8u);

    Make(u"Model 47", [](EngraverDevMode& dm) { dm.PrintMode = PrintModeRubberStamp; });
    BuildDumpPalette(*pdev, palette);
    // In a stamp the two end values have colours of their own, while those between are greys that
    // darken as the value rises: 10 gives 255 - 10 = 245.
    EXPECT_EQ(palette[0], 0xF5F59Bu);
    EXPECT_EQ(palette[10], 245u * 0x010101);
    EXPECT_EQ(palette[255], 0x02029Bu);

    Make(u"BRX6.60", [](EngraverDevMode& dm) { dm.PrintMode = PrintMode3D; });
    BuildDumpPalette(*pdev, palette);
    // In this mode the colours are packed into the low entries: green at 1, black by 14, and at 15
    // the same blue that a stamp has at 255.
    EXPECT_EQ(palette[1], 237u << 8);
    EXPECT_EQ(palette[14], 0u);
    EXPECT_EQ(palette[15], 0x02029Bu);
    EXPECT_EQ(palette[16], 0xFF0000u);
}

TEST_F(DebugOutputsTest, OutputsOnlyWhenTheirSwitchIsOn) {
    Make(u"BRX6.60");
    Enter(1001);
    Content(10, 5, 20);
    // Set after Enter, which prepares the band state, so that the active width is a known 33
    // pixels.
    pdev->bs.iFirstPixel = 0;
    pdev->bs.iEndPixel = 33;
    DumpBandBitmap(*pdev, Band());
    DumpPreviewBand(*pdev, Band());
    WriteJobLog(*pdev, "JOBNAME:x");
    SpoolJobHeader(*pdev);
    EXPECT_TRUE(host.debugOpens.empty());
    EXPECT_EQ(host.previewsShown, 0);

    pdev->DevMode.SaveBandBitmaps = 1;
    pdev->DevMode.SavePreviewBitmaps = 1;
    DumpBandBitmap(*pdev, Band());
    DumpPreviewBand(*pdev, Band());
    EXPECT_EQ(host.debugOpens,
              (std::vector<std::string>{"C:\\PRN8DATA_1001.BMP bitmap", "C:\\PREVIEW_1001.BMP bitmap"}));
    EXPECT_EQ(host.debugCloses, 2);
    EXPECT_EQ(host.previewsShown, 1);
    Bmp bmp;
    ASSERT_TRUE(ReadBmp(host.debugFiles[u"C:\\PRN8DATA_1001.BMP"], bmp));
    EXPECT_EQ(bmp.width, 33);  // the active area
    EXPECT_EQ(bmp.height, pdev->bs.iEndLine - pdev->bs.iFirstLine);
    EXPECT_EQ(bmp.rows[10 - pdev->bs.iFirstLine][5], 255u);
    ASSERT_TRUE(ReadBmp(host.debugFiles[u"C:\\PREVIEW_1001.BMP"], bmp));
    EXPECT_EQ(bmp.bitsPerPixel, 24);
    // The preview covers the full band width in 24 bits, unlike the band dump, which is cut to the
    // active area.
    EXPECT_EQ(bmp.width, Band().width);
}

TEST_F(DebugOutputsTest, JobLogHasALineAtEachJobHeaderAndTrailer) {
    Make(u"BRX6.60", [](EngraverDevMode& dm) { dm.JobDataLogging = 1; });
    DriverStages stages;
    pdev->pStages = &stages;
    CopyToField(pdev->wszJobTitle, u"Plaque");
    SpoolJobHeader(*pdev);
    EXPECT_EQ(pdev->pJobLog, nullptr);  // closed after each line
    SpoolJobTrailer(*pdev);
    EXPECT_EQ(pdev->pJobLog, nullptr);
    // The log is opened anew for each line, and the second opening must add to the file, since
    // both lines are read back below.
    EXPECT_EQ(host.debugOpens, (std::vector<std::string>{"C:\\JOB.LOG log", "C:\\JOB.LOG log"}));
    const std::vector<uint8_t>& log = host.debugFiles[u"C:\\JOB.LOG"];
    const std::string text(log.begin(), log.end());
    const size_t firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_TRUE(IsOwnJobLog(log.data(), log.size()));
    // The first 24 characters are the time stamp, which depends on the clock, so the comparison
    // starts at the tab behind it.
    EXPECT_EQ(text.substr(24, firstEnd + 1 - 24), "\tJOBNAME:Plaque\n");
    // This takes everything up to the end of the file, so a third line would fail too.
    EXPECT_EQ(text.substr(firstEnd + 1 + 24), "\tENDJOB\n");
}

}  // namespace
}  // namespace klv::test
