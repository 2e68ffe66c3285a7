/*
 * Turns a band of one-byte pixels into raster commands of the legacy stream. SpoolLegacyScanLines
 * picks the lines or pairs that have a direction and cuts them to their pixel range;
 * SpoolLegacyRasterLine packs each into the device's work buffer, works out its position words and
 * spools it, run-length coded where that pays. The packing mode is derived from the settings each
 * time, so sizing, packing and letters agree. Results are gathered with &=, so one failed write
 * makes the whole result 0 while the later lines are still tried.
 */
#include "driver/render/LegacyRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/jobstream/RunLength.h"
#include "driver/render/LegacyStream.h"
#include "driver/render/Pdev.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {
namespace {

constexpr int32_t kPixelsPerByte1Bit = 8;
constexpr int32_t kPixelsPerByte4Bit = 2;
// The length word of a line counts what follows it: the two position words,
// a zero byte and the letter (6), and for a coded line the packed length word (8).
constexpr uint32_t kPlainLineHead = 6;
constexpr uint32_t kCodedLineHead = 8;
constexpr uint32_t kMaxLineWord = 0xFFFF;

// Drops the fraction and holds the value in a word's range instead of letting it wrap: -3 gives 0
// and 70000 gives 65535.
uint16_t Word(double value) { return static_cast<uint16_t>(std::clamp(value, 0.0, double{kMaxLineWord})); }

bool Portrait(const EngraverDevMode& dm) { return dm.dm.dmOrientation == kPortrait; }

// The two-beam test can come first because LegacyPackingOf turns two beams on in landscape alone;
// no portrait pair reaches this point.
uint8_t LetterOf(const PDEV& p, int32_t direction, bool twoBeam) {
    const bool east = direction == 'E';
    if (twoBeam) return east ? kLegacyPairEast : kLegacyPairWest;
    if (Portrait(p.DevMode)) return east ? kLegacySouth : kLegacyNorth;
    return east ? kLegacyEast : kLegacyWest;
}

// The portrait letters come back unchanged. That is enough for the return line, which is sent in
// landscape only.
uint8_t OppositeLetter(uint8_t letter) {
    switch (letter) {
    case kLegacyEast: return kLegacyWest;
    case kLegacyWest: return kLegacyEast;
    case kLegacyPairEast: return kLegacyPairWest;
    case kLegacyPairWest: return kLegacyPairEast;
    default: return letter;
    }
}

// All words go high byte first. The length word does not count the first four bytes, ESC, the
// command and the word itself; the six bytes after them are kPlainLineHead.
int SpoolLineHead(PDEV& p, uint32_t lengthWord, LegacyPosition at, uint8_t letter) {
    const uint8_t head[10] = {kEsc,
                              kLegacyRasterLine,
                              static_cast<uint8_t>(lengthWord >> 8),
                              static_cast<uint8_t>(lengthWord),
                              static_cast<uint8_t>(at.first >> 8),
                              static_cast<uint8_t>(at.first),
                              static_cast<uint8_t>(at.second >> 8),
                              static_cast<uint8_t>(at.second),
                              0,
                              letter};
    return SpoolBytes(p, head, sizeof(head));
}

// ESC l with the packed bytes, coded when that saves more than two bytes
// (or always, for a return line).
int SpoolPackedLine(PDEV& p, const uint8_t* packed, uint32_t length, LegacyPosition at, uint8_t letter,
                    bool alwaysCoded) {
    size_t coded = 0;
    // The bound is checked before encoding, so even a line that grows under the coding fits the
    // compression buffer.
    const bool codable = (alwaysCoded || p.DevMode.Compress) && p.pbCompressBuffer &&
                         RunLengthBound(length) <= p.cjCompressBuffer;
    if (codable) coded = RunLengthEncode(p.pbCompressBuffer, packed, length);
    // The coded head is two bytes longer, so the coding has to win that back. For 100 packed bytes
    // the plain line counts 106: 97 coded bytes give 105 and are used, 98 give 106 and the line
    // goes out plain.
    if (codable && (alwaysCoded || coded + kCodedLineHead < length + kPlainLineHead)) {
        if (coded + kCodedLineHead > kMaxLineWord) return 0;
        int ok =
            SpoolLineHead(p, static_cast<uint32_t>(coded + kCodedLineHead), at, letter | kLegacyCodedLetter);
        // The length before coding, the extra word that makes the coded head 8 rather than 6.
        ok &= SpoolWord(p, static_cast<uint16_t>(length));
        if (coded > 0) ok &= SpoolBytes(p, p.pbCompressBuffer, static_cast<int32_t>(coded));
        return ok;
    }
    // A return line has no plain form to fall back on, so without a usable compression buffer it
    // fails here.
    if (alwaysCoded || length + kPlainLineHead > kMaxLineWord) return 0;
    int ok = SpoolLineHead(p, length + kPlainLineHead, at, letter);
    if (length > 0) ok &= SpoolBytes(p, packed, static_cast<int32_t>(length));
    return ok;
}

}  // namespace

// Four bits for Enhanced needs a generation above 4, while the two listed print modes use them on
// any generation. GreyLevelRaster in the stream code tests the same conditions for the resolution
// byte, so the two must change together.
LegacyPacking LegacyPackingOf(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    LegacyPacking packing{};
    packing.fourBits = dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp ||
                       (dm.Enhanced && dm.Model.Generation > 4);
    packing.twoBeam = dm.SuperMode && !Portrait(dm);
    return packing;
}

// Rounds up to whole bytes per line before doubling for two beams: 5 pixels take 3 bytes at four
// bits and 1 byte at one bit, or 6 and 2 with two beams.
size_t LegacyPackedLength(int32_t n, LegacyPacking packing) {
    if (n <= 0) return 0;
    const size_t pixels = static_cast<size_t>(n);
    const size_t one =
        packing.fourBits ? (pixels + 1) / kPixelsPerByte4Bit : (pixels + 7) / kPixelsPerByte1Bit;
    return packing.twoBeam ? 2 * one : one;
}

namespace {

// Eight pixels as the bits of one byte, the first in the top bit.
uint8_t EightBits(const uint8_t* pixels, int32_t count) {
    uint8_t byte = 0;
    // Any nonzero pixel sets its bit, whatever its level. Pixels 1, 0, 5 give 0xA0, and the bits
    // past count stay 0.
    for (int32_t i = 0; i < count; ++i) byte |= static_cast<uint8_t>((pixels[i] != 0) << (7 - i));
    return byte;
}

}  // namespace

size_t PackLegacyLine(const uint8_t* first, const uint8_t* second, int32_t n, LegacyPacking packing,
                      uint8_t* out) {
    const size_t length = LegacyPackedLength(n, packing);
    if (!out || length == 0) return 0;
    // The clearing is needed: single-beam four-bit packing ors into the bytes, and a missing line
    // is left out by not writing its share. With two beams at four bits and an odd n it also
    // supplies the last byte, as 5 pixels fill 5 of the 6 bytes.
    std::memset(out, 0, length);
    if (packing.fourBits && packing.twoBeam) {
        // One byte per pixel pair: the first line high, the second low.
        for (int32_t i = 0; i < n; ++i) {
            // Only the low four bits of a pixel are kept, so levels must already lie in 0..15; a
            // 16 would pack as 0.
            const uint8_t a = first ? first[i] & 0x0F : 0;
            const uint8_t b = second ? second[i] & 0x0F : 0;
            out[i] = static_cast<uint8_t>(a << 4 | b);
        }
    } else if (packing.fourBits) {
        // The even pixel goes into the high half of its byte: 3, 10, 7 become 0x3A, 0x70.
        if (first)
            for (int32_t i = 0; i < n; ++i)
                out[i / 2] |= static_cast<uint8_t>((first[i] & 0x0F) << (i % 2 == 0 ? 4 : 0));
    } else {
        // Eight pixels a byte, the first in the top bit; with two beams a
        // byte of the first line, then the same eight pixels of the second.
        const size_t stride = packing.twoBeam ? 2 : 1;
        for (int32_t at = 0, k = 0; at < n; at += 8, k += static_cast<int32_t>(stride)) {
            // The last group may be short: for 10 pixels the second byte takes 2 of them.
            const int32_t count = n - at < 8 ? n - at : 8;
            if (first) out[k] = EightBits(first + at, count);
            if (packing.twoBeam && second) out[k + 1] = EightBits(second + at, count);
        }
    }
    return length;
}

LegacyPosition LegacyLinePosition(const EngraverDevMode& dm, int32_t direction, int32_t s, int32_t y) {
    const MachineModel& model = dm.Model;
    // The mechanical offset is shared between the two directions: half of it
    // (rounded up) east, the rest west, each with its sign.
    const int32_t tweak = std::abs(dm.MechTweak);
    // A MechTweak of 5 gives half 3, so lines east move by +3 and lines west by -2; with -5 they
    // move by -3 and +2. The two shifts differ by the full tweak.
    const int32_t half = (tweak + 1) / 2;
    int32_t offset = 0;
    if (direction == 'E')
        offset = dm.MechTweak < 0 ? -half : half;
    else
        offset = dm.MechTweak > 0 ? -(tweak - half) : tweak - half;
    // Pixel s counts from one pitch in, not from zero: s 99 at a pitch of 2 mils with offset 3
    // lies at 3 + 200 = 203. A negative offset cannot push the start below 0.
    const double x = std::max(0.0, offset + (s + 1.0) * dm.PixelPitch);
    const double yMils = (y + 1.0) * dm.LinePitch;
    auto round = [](double v) { return std::trunc(v + 0.5); };
    if (!Portrait(dm)) {
        const double lines = PageHeightLines(dm);
        const double second = dm.Rotary ? round(std::max(0.0, lines * dm.LinePitch - yMils) *
                                                dm.LpiStepDivisor * dm.dm.dmYResolution * 0.001)
                                        : model.FieldHeightMils - round(yMils);
        return {Word(round(x)), Word(second)};
    }
    const double pixels = PageWidthPixels(dm);
    // In portrait the pixel position x takes the role the line had above, with the page width and
    // the horizontal divisor, and the line supplies the first word.
    const double second = dm.Rotary ? round(std::max(0.0, pixels * dm.PixelPitch - x) * dm.DpiStepDivisor *
                                            dm.dm.dmPrintQuality * 0.001)
                                    : model.FieldHeightMils - round(x);
    return {Word(model.FieldWidthMils - round(yMils)), Word(second)};
}

int SpoolLegacyRasterLine(PDEV& p, const LegacyLine& line) {
    const int32_t n = line.right - line.left + 1;
    // The range is inclusive, so right below left means an empty line, which counts as success and
    // sends nothing.
    if (n <= 0) return 1;
    const EngraverDevMode& dm = p.DevMode;
    const LegacyPacking packing = LegacyPackingOf(p);
    const size_t length = LegacyPackedLength(n, packing);
    if (!p.pbWorkBuffer || length > kWorkBufferSize) return 0;
    auto* packed = reinterpret_cast<uint8_t*>(p.pbWorkBuffer);
    PackLegacyLine(line.first, line.second, n, packing, packed);
    const uint8_t letter = LetterOf(p, line.direction, packing.twoBeam);
    // For the range 10..19 a line east starts at pixel 10 and a line west at 20, one past its last
    // pixel.
    const int32_t start = line.direction == 'E' ? line.left : line.right + 1;
    const LegacyPosition at = LegacyLinePosition(dm, line.direction, start, line.pageLine);

    int ok = 1;
    if (packing.twoBeam && dm.LLTweak != 0) {
        // The second beam's line offset: its forward and its backward part.
        const uint8_t bytes[4] = {
            kEsc, kLegacyBeamOffset, static_cast<uint8_t>(std::clamp(dm.LLTweak, 0, 0xFF)),
            static_cast<uint8_t>(std::clamp(-int64_t{dm.LLTweak}, int64_t{0}, int64_t{0xFF}))};
        ok &= SpoolBytes(p, bytes, sizeof(bytes));
    }
    p.bRasterSent = 1;
    ok &= SpoolPackedLine(p, packed, static_cast<uint32_t>(length), at, letter, false);
    if (dm.Model.Generation <= 4) ok &= ForcePenUp(p);
    const bool oneWay = dm.RasterDir == 'E' || dm.RasterDir == 'W';
    if (oneWay && !Portrait(dm)) {
        // The head comes back over the line without burning: a blank line,
        // always coded, in the other direction, starting where this one ended.
        const double shift = std::trunc(n * dm.PixelPitch + 0.5);
        // The return starts at the far end of the line just sent: 100 pixels at 2 mils shift it by
        // 200, so an eastward line from 203 is followed by a blank one from 403.
        const double from = dm.RasterDir == 'E' ? at.first + shift : at.first - shift;
        // The work buffer is reused for the blank line, which is possible because the burning line
        // has already been spooled from it.
        std::memset(packed, 0, length);
        ok &= SpoolPackedLine(p, packed, static_cast<uint32_t>(length), {Word(from), at.second},
                              OppositeLetter(letter), true);
    }
    return ok;
}

int SpoolLegacyScanLines(PDEV& p, const BandBuffer& band) {
    if (!band.bits || band.width <= 0 || !p.piScanDir || !p.plLeftPixelStart || !p.plRightPixelStart)
        return 1;
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    // The upper limit also respects kBandLineSlots, which bounds the index into the per-line
    // direction and extent arrays.
    const int32_t end = std::min({p.bs.iEndLine, band.lines, static_cast<int32_t>(kBandLineSlots)});
    if (first >= end) return 1;
    const bool upward = p.DevMode.PrintDir == 'U';
    const int32_t step = upward ? -1 : 1;
    // An index outside the active lines answers 0, so the pair loop can ask about k + 1 past the
    // end without reading beyond the arrays.
    auto directionOf = [&](int32_t i) -> int32_t {
        if (i < first || i >= end) return 0;
        const int32_t d = p.piScanDir[i];
        return d == 'E' || d == 'W' ? d : 0;
    };
    auto pixels = [&](int32_t i) { return band.bits + static_cast<ptrdiff_t>(i) * band.stride; };
    // The owner's extents cut both lines of a pair, and the page position comes from pageIndex,
    // which may be another line than the owner.
    auto send = [&](int32_t owner, int32_t direction, const uint8_t* a, int32_t b, int32_t pageIndex) {
        const int32_t left = std::clamp(p.plLeftPixelStart[owner], 0, band.width - 1);
        const int32_t right = std::min(p.plRightPixelStart[owner], band.width - 1);
        if (right < left) return 1;
        LegacyLine line{};
        line.first = a ? a + left : nullptr;
        line.second = b >= 0 ? pixels(b) + left : nullptr;
        line.left = left;
        line.right = right;
        line.direction = direction;
        line.pageLine = p.bs.ptlBandOriginY + pageIndex;
        return SpoolLegacyRasterLine(p, line);
    };

    int ok = 1;
    if (!LegacyPackingOf(p).twoBeam) {
        for (int32_t i = upward ? end - 1 : first; upward ? i >= first : i < end; i += step) {
            const int32_t d = directionOf(i);
            if (d) ok &= send(i, d, pixels(i), -1, i);
        }
        return ok;
    }
    // Two beams: pairs counted from the first active line, as the scan
    // directions were given; a line without a direction is sent empty.
    int32_t start = upward ? end - 1 : first;
    if ((start - first) % 2 != 0) start -= 1;
    for (int32_t k = start; upward ? k >= first : k < end; k += 2 * step) {
        const int32_t a = directionOf(k);
        const int32_t b = directionOf(k + 1);
        if (!a && !b) continue;
        // The first line with a direction lends the pair its direction and extents, but the
        // position stays that of line k even when only k + 1 has pixels to send.
        ok &= send(a ? k : k + 1, a ? a : b, a ? pixels(k) : nullptr, b ? k + 1 : -1, k);
    }
    return ok;
}

}  // namespace klv
