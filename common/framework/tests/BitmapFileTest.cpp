/*
 * Checks which bitmap files ParseBitmapFile accepts and which error it reports for the rest. Two
 * builders make well-formed files in memory, and the table test damages copies of them in one
 * place each. The other tests look at the parsed view and at the stride and colour count
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/framework/BitmapFile.h"

namespace klv {
namespace {

// Stores the low 16 bits low byte first, the order bitmap headers use, whatever the host's own
// order; b must already reach past at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A well-formed 24-bit file with a 40-byte header, rows padded to 4 bytes.
std::vector<uint8_t> InfoFile(int32_t width, int32_t height) {
    const uint32_t stride = BitmapStride(static_cast<uint32_t>(width), 24);
    // The row count uses the magnitude, while the header below keeps the sign that marks a
    // top-down file. InfoFile(4, 4) has a stride of 12, so 48 bytes of rows and 102 bytes in all.
    const uint32_t rows = stride * static_cast<uint32_t>(height < 0 ? -height : height);
    std::vector<uint8_t> b(14 + 40 + rows);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    return b;
}

// An 8-bit file with a 12-byte core header and a 3-byte colour table.
std::vector<uint8_t> CoreFile(uint16_t width, uint16_t height) {
    const uint32_t stride = BitmapStride(width, 8);
    std::vector<uint8_t> b(14 + 12 + 256 * 3 + stride * height);
    b[0] = 'B';
    b[1] = 'M';
    // The rows start behind both headers and 256 three-byte colours, at 794. The file size field
    // at 2 stays 0, and the table still expects this file to be accepted.
    Put32(b, 10, 14 + 12 + 256 * 3);
    Put32(b, 14, 12);
    Put16(b, 18, width);
    Put16(b, 20, height);
    Put16(b, 22, 1);
    Put16(b, 24, 8);
    return b;
}

TEST(BitmapFile, HeaderTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        BitmapFileError error;
        int32_t width;
        int32_t height;
    };
    auto notBm = InfoFile(4, 4);
    notBm[1] = 'A';
    auto offPastEnd = InfoFile(4, 4);
    Put32(offPastEnd, 10, static_cast<uint32_t>(offPastEnd.size() + 1));
    auto rowsPastEnd = InfoFile(4, 4);
    Put32(rowsPastEnd, 22, 5);  // one row more than the file holds
    auto offInsideHeader = InfoFile(4, 4);
    // 20 lies before 54, where the headers end.
    Put32(offInsideHeader, 10, 20);
    auto hugeHeader = InfoFile(4, 4);
    Put32(hugeHeader, 14, 0x7FFFFFFF);
    auto zeroWidth = InfoFile(4, 4);
    Put32(zeroWidth, 18, 0);
    auto smallestHeight = InfoFile(4, 4);
    // Read as signed this is INT32_MIN, whose negation does not fit in int32_t.
    Put32(smallestHeight, 22, 0x80000000u);
    auto compressed = InfoFile(4, 4);
    Put32(compressed, 30, 1);  // BI_RLE8
    auto imageSizePastEnd = InfoFile(4, 4);
    // The rows take only 48 bytes, so a stated size of 1000 reaches past the 102-byte file.
    Put32(imageSizePastEnd, 34, 1000);
    auto tablePastEnd = InfoFile(4, 4);
    Put16(tablePastEnd, 28, 8);  // 8 bits: a 1 KiB colour table the file lacks
    auto shortCore = CoreFile(3, 2);
    // Two rows of 4 bytes end at 802; one byte less cuts into the last row.
    shortCore.resize(shortCore.size() - 1);

    const Case cases[] = {
        {"bottom-up 24-bit", InfoFile(5, 3), BitmapFileError::None, 5, 3},
        {"top-down loads with a positive height", InfoFile(5, -3), BitmapFileError::None, 5, 3},
        {"core header, 16-bit sizes", CoreFile(3, 2), BitmapFileError::None, 3, 2},
        {"not BM", notBm, BitmapFileError::NotABitmap, 0, 0},
        {"shorter than a file header", std::vector<uint8_t>{'B', 'M', 0}, BitmapFileError::NotABitmap, 0, 0},
        {"bfOffBits past the end", offPastEnd, BitmapFileError::BitsPastEnd, 0, 0},
        {"bfOffBits inside the header", offInsideHeader, BitmapFileError::BitsPastEnd, 0, 0},
        {"height x stride past the end", rowsPastEnd, BitmapFileError::BitsPastEnd, 0, 0},
        {"image size past the end", imageSizePastEnd, BitmapFileError::BitsPastEnd, 0, 0},
        {"header size past the end", hugeHeader, BitmapFileError::BadHeader, 0, 0},
        {"colour table past the end", tablePastEnd, BitmapFileError::HeaderPastEnd, 0, 0},
        {"core rows cut short", shortCore, BitmapFileError::BitsPastEnd, 0, 0},
        {"zero width", zeroWidth, BitmapFileError::BadSize, 0, 0},
        {"height that has no positive form", smallestHeight, BitmapFileError::BadSize, 0, 0},
        {"compressed rows", compressed, BitmapFileError::BadHeader, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh view for each case keeps one file's results out of the next. Rejected files are
        // checked for the error alone, so their zero sizes are never compared.
        BitmapFileView view;
        EXPECT_EQ(ParseBitmapFile(c.file.data(), c.file.size(), view), c.error) << c.name;
        if (c.error == BitmapFileError::None) {
            EXPECT_EQ(view.width, c.width) << c.name;
            EXPECT_EQ(view.height, c.height) << c.name;
        }
    }
}

TEST(BitmapFile, TopDownIsNoted) {
    const auto file = InfoFile(2, -2);
    BitmapFileView view;
    ASSERT_EQ(ParseBitmapFile(file.data(), file.size(), view), BitmapFileError::None);
    EXPECT_TRUE(view.topDown);
    EXPECT_EQ(view.bitsOffset, 54u);
    // Two 24-bit pixels take 6 bytes, padded to 8.
    EXPECT_EQ(view.stride, 8u);
}

TEST(BitmapFile, StrideAndColourCount) {
    EXPECT_EQ(BitmapStride(104, 24), 312u);  // a 101-pixel capture widened to 104
    EXPECT_EQ(BitmapStride(1, 1), 4u);
    EXPECT_EQ(BitmapStride(5, 32), 20u);
    EXPECT_EQ(BitmapColorCount(8, 0), 256u);
    EXPECT_EQ(BitmapColorCount(24, 0), 0u);
    // A stated count of 16 replaces the 256 colours that 8 bits imply.
    EXPECT_EQ(BitmapColorCount(8, 16), 16u);
    EXPECT_EQ(BitmapColorCount(1, 0), 2u);
}

}  // namespace
}  // namespace klv
