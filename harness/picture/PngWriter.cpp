/*
 * Turns an RGB picture into the bytes of a PNG file and stores them. EncodePng gives each row a
 * filter byte, deflates all rows as one block and has PutChunk frame the header, the data and the
 * end mark, in the order the format demands. WritePng encodes first and opens the file only if
 * that worked, so a picture that cannot be coded leaves an existing file untouched.
 */
#include "harness/picture/PngWriter.h"

#include <zlib.h>

#include <cstdio>

namespace klv::picture {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kNoFilter = 0;

// PNG numbers are big-endian: 13 goes out as 00 00 00 0D.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // An index, not a pointer: the inserts below may move the buffer. The checksum starts here, so
    // it leaves out the length field.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    // The size check keeps the row copies below inside the pixel buffer.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return {};
    // Each row is its filter byte and its pixels.
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(kNoFilter);
        const uint8_t* row = image.rgb.data() + rowBytes * y;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, hence the
    // resize after it.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
        Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(image.width));
    PutU32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(),
                  {kBitDepth, kColourTypeRgb, 0, 0, 0});  // deflate, no filter set, no interlace

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    const std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may fail only at the close, so its result counts too; it is tested first so
    // that a short write still closes the file.
    return std::fclose(file) == 0 && ok;
}

}  // namespace klv::picture
