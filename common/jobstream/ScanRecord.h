#pragma once
// The SCAN keyword record of one raster line: "SCAN(x,y,letter,LEN,COUNT)"
// with x and y in signed decimal (1/16 mil) and the payload length and pixel
// count in upper-case hexadecimal, followed by the line's bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace klv {

struct ScanArguments {
    int32_t x = 0;
    int32_t y = 0;
    char direction = 0;          // E W S N plain, e w s n run-length coded
    uint32_t payloadLength = 0;  // bytes that follow the text's NUL
    uint32_t pixelCount = 0;     // pixels of the decoded line
};

// Longest SCAN text: two signed 32-bit numbers and two 8-digit hex numbers.
constexpr size_t kScanTextCapacity = 64;

bool IsRunLengthCodedDirection(char direction);

// Where a line lands in the record. Landscape lines keep their position and
// are E or W; portrait exchanges the axes: S for east, N for west, x taken
// from the far edge of the field (its width in mils x 16) and y from x.
struct ScanPlacement {
    int32_t x;
    int32_t y;
    char direction;
};
ScanPlacement PlaceScanLine(int32_t x, int32_t y, bool east, bool landscape, int32_t fieldWidthMils);

// Writes the text (no NUL) into out and returns its length; 0 when out is
// smaller than kScanTextCapacity.
size_t FormatScanText(const ScanArguments& args, char* out, size_t capacity);

// Reads the five values of a SCAN text (what follows them is not looked at);
// false, with args untouched, unless all five are there in the record's form.
bool ParseScanText(std::string_view text, ScanArguments& args);

}  // namespace klv
