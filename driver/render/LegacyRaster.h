#pragma once
// Raster lines of the legacy command stream: each line (or, with two beams,
// each pair of lines) packed to 1 or 4 bits per pixel, optionally run-length
// coded, with its start position in mils and its direction letter; a blank
// return line follows each line of a one-direction raster.
#include <cstddef>
#include <cstdint>

#include "driver/render/BandPixels.h"

namespace klv {

struct PDEV;
struct EngraverDevMode;

// Direction letters of a legacy raster line; a coded line carries its letter
// or-ed with kLegacyCodedLetter (the lower-case form).
constexpr uint8_t kLegacyEast = 'E';
constexpr uint8_t kLegacyWest = 'W';
constexpr uint8_t kLegacySouth = 'S';     // east in portrait
constexpr uint8_t kLegacyNorth = 'N';     // west in portrait
constexpr uint8_t kLegacyPairEast = 'J';  // two beams
constexpr uint8_t kLegacyPairWest = 'H';
constexpr uint8_t kLegacyCodedLetter = 0x20;

struct LegacyPacking {
    bool fourBits;  // two pixels a byte (the grey-level modes), else eight
    bool twoBeam;   // two lines side by side
};

// How the device packs its raster lines.
LegacyPacking LegacyPackingOf(const PDEV& pdev);

// Bytes n pixels pack into.
size_t LegacyPackedLength(int32_t n, LegacyPacking packing);

// Packs n pixels of `first` (and, with two beams, of `second`; none counts as
// empty) into `out`, which holds LegacyPackedLength bytes; returns that length.
size_t PackLegacyLine(const uint8_t* first, const uint8_t* second, int32_t n, LegacyPacking packing,
                      uint8_t* out);

// One line (or pair) to send: its pixels from the start of its range, in the
// order they are engraved.
struct LegacyLine {
    const uint8_t* first;
    const uint8_t* second;  // two beams: the pair's second line, or none
    int32_t left;           // range of page pixels, inclusive
    int32_t right;
    int32_t direction;  // 'E' or 'W'
    int32_t pageLine;   // the (first) line's line on the page
};

// The two position words of a line: landscape, X in mils and the line's
// distance from the field's far edge (or, on the rotary, from the page's
// bottom in motor steps); portrait the same with the axes exchanged. A line
// east starts at its first pixel, a line west after its last.
struct LegacyPosition {
    uint16_t first;
    uint16_t second;
};
LegacyPosition LegacyLinePosition(const EngraverDevMode& dm, int32_t direction, int32_t startPixel,
                                  int32_t pageLine);

// ESC l with the line, and its blank return line when the raster runs one way.
int SpoolLegacyRasterLine(PDEV& pdev, const LegacyLine& line);

// Every active line of the band with a direction ('W' lines already
// reversed), bottom up with PrintDir 'U'; in pairs with two beams.
int SpoolLegacyScanLines(PDEV& pdev, const BandBuffer& band);

}  // namespace klv
