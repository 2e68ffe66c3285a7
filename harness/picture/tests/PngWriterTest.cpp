/*
 * Encodes a 3 x 2 picture and takes the bytes apart again at fixed offsets, checking the
 * signature, the header with its checksum, the inflated rows and the end chunk. An empty picture
 * must give no bytes.
 */
#include "harness/picture/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace klv::picture {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // The bytes are widened before shifting, as a high byte moved by 24 would not fit a signed
    // int.
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(PngWriter, ChunksCarryTheRowsAndTheirChecks) {
    RgbImage image(3, 2);
    image.At(1, 1)[0] = 10;
    const std::vector<uint8_t> png = EncodePng(image);
    // Signature, whole header chunk (12 framing bytes and 13 of data), then the framing of the
    // data and end chunks.
    ASSERT_GT(png.size(), 8u + 25u + 12u + 12u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(U32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(U32(png, 16), 3u);
    EXPECT_EQ(U32(png, 20), 2u);
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 2);  // RGB
    // The checksum covers the type and the data, 4 + 13 bytes from offset 12.
    const uint32_t headerCrc = crc32(crc32(0, Z_NULL, 0), png.data() + 12, 17);
    EXPECT_EQ(U32(png, 29), headerCrc);
    const uint32_t dataLength = U32(png, 33);
    EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
    // Two rows of one filter byte and 3 x 3 colour bytes.
    std::vector<uint8_t> raw(2 * (1 + 9));
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + 41, dataLength), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    EXPECT_EQ(raw[0], 0);            // no filter
    EXPECT_EQ(raw[10 + 1 + 3], 10);  // row 1, pixel 1, red
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
    EXPECT_TRUE(EncodePng(RgbImage()).empty());
}

}  // namespace
}  // namespace klv::picture
