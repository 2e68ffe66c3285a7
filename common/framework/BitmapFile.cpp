/*
 * Validates a bitmap file held in memory and fills a view with its dimensions, offsets and sizes.
 * ParseBitmapFile works from the front of the file: signature, header size, header fields, colour
 * table, then pixel rows. Each step relies on the bounds checked before it, so the order of the
 * checks matters. Multi-byte fields are assembled from single bytes, lowest first, which needs no
 * alignment of the data.
 */
#include "common/framework/BitmapFile.h"

#include <cstring>

namespace klv {

namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsDrawnDepth(uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

}  // namespace

uint32_t BitmapStride(uint32_t width, uint32_t bitsPerPixel) {
    // The product is formed in 64 bits so that a large width cannot wrap. Five pixels at 24 bits
    // take 15 bytes: (120 + 31) / 8 = 18, and clearing the low two bits gives 16.
    const uint64_t bytes = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 8;
    return static_cast<uint32_t>(bytes & ~uint64_t{3});
}

uint32_t BitmapColorCount(uint32_t bitsPerPixel, uint32_t colorsUsed) {
    // A nonzero count is returned unchecked; ParseBitmapFile limits it before calling.
    if (colorsUsed != 0) return colorsUsed;
    if (bitsPerPixel > 8) return 0;
    return 1u << bitsPerPixel;
}

BitmapFileError ParseBitmapFile(const uint8_t* data, size_t size, BitmapFileView& view) {
    // The view is cleared and then filled in as parsing goes on, so after an error it may hold
    // some fields; use it only when the result is None.
    view = BitmapFileView{};
    // The extra 4 bytes cover the header size field, which is read before the header's own length
    // is known.
    if (data == nullptr || size < kBitmapFileHeaderSize + 4 || Read16(data) != kBitmapFileMagic)
        return BitmapFileError::NotABitmap;
    const uint64_t fileSize = size;
    view.infoOffset = kBitmapFileHeaderSize;
    view.bitsOffset = Read32(data + 10);
    view.headerSize = Read32(data + kBitmapFileHeaderSize);
    const uint8_t* info = data + kBitmapFileHeaderSize;

    const bool core = view.headerSize == kCoreHeaderSize;
    if (!core && (view.headerSize < kInfoHeaderSize || view.headerSize > kLargestInfoHeaderSize))
        return BitmapFileError::BadHeader;
    // Must come before the fields are read: the core form is read up to byte 12 and the longer
    // form up to byte 36 of at least 40.
    if (kBitmapFileHeaderSize + uint64_t{view.headerSize} > fileSize) return BitmapFileError::HeaderPastEnd;

    uint32_t planes = 0;
    uint32_t colorsUsed = 0;
    uint32_t declaredImageSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    if (core) {
        width = Read16(info + 4);
        height = Read16(info + 6);
        planes = Read16(info + 8);
        view.bitsPerPixel = Read16(info + 10);
    } else {
        width = static_cast<int32_t>(Read32(info + 4));
        height = static_cast<int32_t>(Read32(info + 8));
        planes = Read16(info + 12);
        view.bitsPerPixel = Read16(info + 14);
        view.compression = Read32(info + 16);
        declaredImageSize = Read32(info + 20);
        colorsUsed = Read32(info + 32);
    }
    if (planes != 1 || !IsDrawnDepth(view.bitsPerPixel)) return BitmapFileError::BadHeader;
    // Only uncompressed rows, and bit masks only where Windows reads them.
    const bool bitFields = view.compression == kCompressionBitFields;
    if (view.compression != kCompressionRgb &&
        !(bitFields && (view.bitsPerPixel == 16 || view.bitsPerPixel == 32)))
        return BitmapFileError::BadHeader;

    view.topDown = height < 0;
    // With 64 bits, even the lowest 32-bit height, -2147483648, can be negated without overflow;
    // the side limit then refuses it.
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > kLargestBitmapSide || height > kLargestBitmapSide)
        return BitmapFileError::BadSize;
    view.width = static_cast<int32_t>(width);
    view.height = static_cast<int32_t>(height);

    // Header, masks (only a 40-byte header keeps them outside itself) and
    // colour table must lie in the file.
    if (view.bitsPerPixel > 8 && colorsUsed > 256) return BitmapFileError::BadHeader;
    // A table may not have more entries than a pixel can select, for example 16 at 4 bits per
    // pixel.
    if (view.bitsPerPixel <= 8 && colorsUsed > (1u << view.bitsPerPixel)) return BitmapFileError::BadHeader;
    view.colorCount = BitmapColorCount(view.bitsPerPixel, colorsUsed);
    const uint64_t masks = bitFields && view.headerSize == kInfoHeaderSize ? kBitFieldsMaskSize : 0;
    // Core tables use 3-byte entries. With 256 colours, a core file's table ends at 14 + 12 + 768
    // = 794, and a 40-byte header's at 14 + 40 + 1024 = 1078.
    const uint64_t entrySize = core ? 3 : 4;
    const uint64_t infoEnd =
        kBitmapFileHeaderSize + uint64_t{view.headerSize} + masks + entrySize * view.colorCount;
    if (infoEnd > fileSize) return BitmapFileError::HeaderPastEnd;

    // The pixel rows: bfOffBits past the headers, every row inside the file.
    view.stride = BitmapStride(static_cast<uint32_t>(view.width), view.bitsPerPixel);
    const uint64_t rows = uint64_t{view.stride} * static_cast<uint64_t>(view.height);
    // The cast loses nothing: the largest case is 16384 x 4 x 16384 bytes, which is 2 to the power
    // of 30.
    view.imageSize = static_cast<uint32_t>(rows);
    if (view.bitsOffset < kBitmapFileHeaderSize + view.headerSize || view.bitsOffset > fileSize)
        return BitmapFileError::BitsPastEnd;
    if (uint64_t{view.bitsOffset} + rows > fileSize) return BitmapFileError::BitsPastEnd;
    // The declared size is only checked against the file's end; view.imageSize keeps the computed
    // value. It is 0 for core headers, which then pass here.
    if (uint64_t{view.bitsOffset} + declaredImageSize > fileSize) return BitmapFileError::BitsPastEnd;
    return BitmapFileError::None;
}

}  // namespace klv
