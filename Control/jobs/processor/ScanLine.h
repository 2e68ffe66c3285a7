#pragma once
// One raster line of a SCAN record as the job runner hands it on: where it
// lies, which way it runs and its pixel levels, decoded in place in the
// reader's record buffer.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace klv {

struct ScanLine {
    int32_t x = 0;              // line start, 1/16 mil
    int32_t y = 0;              // line position, 1/16 mil
    uint32_t pixelCount = 0;    // pixels of the decoded line
    uint32_t presetSteps = 0;   // 0: plan the line; else the steps of the motion it reuses (two beams)
    uint32_t presetTravel = 0;  // travel steps that go with presetSteps
    char direction = 0;         // E, W plain; e, w run-length coded; other letters are not planned
    uint32_t codedLength = 0;   // data bytes the record carries
    uint8_t* data = nullptr;    // the pixel levels (0 = laser off), pixelCount of them once decoded
};

// E or e: the line is engraved from its first pixel to its last.
bool IsEastward(char direction);
// The letters a raster line is planned for: E, e, W, w.
bool IsLandscapeDirection(char direction);

// Reads "SCAN(x,y,letter,LEN,COUNT)"; data is where the record's bytes begin.
// A text that does not parse gives a line of zeros without data.
ScanLine ParseScanHeader(std::string_view text, uint8_t* data);

// Decodes a run-length coded line in place: the codedLength bytes at data
// become pixelCount pixel levels, written from data on. capacity is how many
// bytes may be written there. Pixels the code leaves short are 0 (laser off).
// False, with the line unusable, when pixelCount exceeds capacity, a block is
// cut short by the end of the coded bytes, or the work copy of the coded bytes
// cannot be had.
bool decodeRunLength(ScanLine& line, size_t capacity);

}  // namespace klv
