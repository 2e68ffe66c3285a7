#pragma once
// The layout rules of Windows bitmap files (.bmp): the file header, the info
// header (the 12-byte core form or the 40-byte form and its longer kin),
// optional bit masks, the colour table and pixel rows padded to 4 bytes.
// Bitmap files reach the control panel from the shared folder and from job
// files, so a file is taken only when every part it declares lies inside it.
#include <cstddef>
#include <cstdint>

namespace klv {

inline constexpr uint16_t kBitmapFileMagic = 0x4D42;  // "BM"
inline constexpr uint32_t kBitmapFileHeaderSize = 14;
inline constexpr uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER
inline constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
// The longest info header Windows defines (BITMAPV5HEADER); a larger size
// field is no header we know.
inline constexpr uint32_t kLargestInfoHeaderSize = 124;
inline constexpr uint32_t kBitFieldsMaskSize = 12;  // three 32-bit masks after a 40-byte header
inline constexpr uint32_t kCompressionRgb = 0;
inline constexpr uint32_t kCompressionBitFields = 3;

// What a parsed file declares, with offsets into the file image.
struct BitmapFileView {
    uint32_t infoOffset = 0;  // the info header (always 14)
    uint32_t headerSize = 0;  // 12 for a core header, 40 or more otherwise
    uint32_t bitsOffset = 0;  // bfOffBits: the first pixel row
    int32_t width = 0;        // pixels, positive
    int32_t height = 0;       // pixels, positive (top-down files too)
    bool topDown = false;     // rows stored from the top (negative height in the file)
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kCompressionRgb;
    uint32_t colorCount = 0;  // entries in the colour table
    uint32_t stride = 0;      // bytes of one pixel row
    uint32_t imageSize = 0;   // bytes of all rows
};

enum class BitmapFileError {
    None,
    NotABitmap,     // too short for the file header or not "BM"
    BadHeader,      // header size, planes, bit depth or compression we do not draw
    BadSize,        // width or height zero, negative or beyond the limits
    HeaderPastEnd,  // the info header, masks or colour table run past the file
    BitsPastEnd,    // bfOffBits, or the pixel rows after it, run past the file
};

// Largest width or height taken: far beyond any thumbnail or skin bitmap, and
// small enough that no row or image size overflows 32 bits at 32 bpp.
inline constexpr int32_t kLargestBitmapSide = 16384;

// Checks a whole file image and describes it. Nothing is read outside
// [data, data + size).
BitmapFileError ParseBitmapFile(const uint8_t* data, size_t size, BitmapFileView& view);

// Bytes of one pixel row: (width x bits per pixel + 31) / 8, rounded down to
// a multiple of 4.
uint32_t BitmapStride(uint32_t width, uint32_t bitsPerPixel);

// Entries of the colour table: colours-used when not 0; else none above 8 bits
// per pixel; else 2 to the power of the bits per pixel.
uint32_t BitmapColorCount(uint32_t bitsPerPixel, uint32_t colorsUsed);

}  // namespace klv
