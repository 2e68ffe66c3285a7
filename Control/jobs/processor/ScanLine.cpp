#include "Control/jobs/processor/ScanLine.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace klv {

bool IsEastward(char direction) { return direction == 'E' || direction == 'e'; }

bool IsLandscapeDirection(char direction) {
    return direction == 'E' || direction == 'e' || direction == 'W' || direction == 'w';
}

ScanLine ParseScanHeader(std::string_view text, uint8_t* data) {
    ScanLine line;
    ScanArguments args;
    if (!ParseScanText(text, args)) return line;
    line.x = args.x;
    line.y = args.y;
    line.direction = args.direction;
    line.pixelCount = args.pixelCount;
    line.codedLength = args.payloadLength;
    line.data = data;
    return line;
}

namespace {

// The blocks that produce the first `pixels` pixels all lie whole inside the
// coded bytes.
bool CodeIsWhole(const uint8_t* coded, size_t codedLength, size_t pixels) {
    size_t at = 0;
    size_t produced = 0;
    while (at < codedLength && produced < pixels) {
        const size_t code = coded[at++];
        const size_t take = code <= 128 ? 1 : code - 128;
        if (take > codedLength - at) return false;
        at += take;
        produced += code <= 128 ? code : code - 128;
    }
    return true;
}

}  // namespace

bool decodeRunLength(ScanLine& line, size_t capacity) {
    if (line.data == nullptr || line.pixelCount > capacity) return false;
    // A damaged line is refused before a byte of the buffer changes.
    if (!CodeIsWhole(line.data, line.codedLength, line.pixelCount)) return false;
    // The pixels are written over the coded bytes, so those are read from a copy.
    std::unique_ptr<uint8_t[]> coded(new (std::nothrow)
                                         uint8_t[line.codedLength == 0 ? 1 : line.codedLength]);
    if (!coded) return false;
    std::memcpy(coded.get(), line.data, line.codedLength);
    size_t written = 0;
    if (!RunLengthDecodeExact(line.data, line.pixelCount, coded.get(), line.codedLength, written))
        return false;
    std::memset(line.data + written, 0, line.pixelCount - written);
    return true;
}

}  // namespace klv
