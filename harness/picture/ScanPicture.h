#pragma once
// What a page's raster lines and vectors say: the job file read back with
// the job processor, every SCAN record decoded to the level (0..255) it gives
// each pixel, per pen, and every polyline record with the pen that cuts it;
// and a picture of it in which each pen burns and cuts in its colour.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness/picture/PngWriter.h"

namespace klv {
class PJP;
}

namespace klv::picture {

// Walks a mapped page from its first record as the job runner is handed
// them: `visit` gets each record's kind (TokenKind) and bytes. False with
// `error` set when a record is malformed.
bool WalkPageRecords(PJP& pjp,
                     const std::function<void(int kind, const uint8_t* record, uint32_t size)>& visit,
                     std::string& error);

struct PixelPoint {
    int32_t x;
    int32_t y;
};

// One polyline record, its points on the page's pixels.
struct PagePolyline {
    int32_t pen;  // PENCOLOR index in force (0 = pen 1)
    std::vector<PixelPoint> points;
};

struct PageLevels {
    int32_t width = 0;   // pixels
    int32_t height = 0;  // lines
    // Per pen index (0 = pen 1, black), width x height levels, 0 = off.
    std::map<int32_t, std::vector<uint8_t>> pens;
    int32_t scanLines = 0;
    int32_t skippedLines = 0;             // lines outside the page or not landscape
    std::vector<PagePolyline> polylines;  // in stream order

    uint8_t Level(int32_t pen, int32_t x, int32_t y) const;
};

// Reads one page of a job file (the window at `offset`, `length` bytes; 0 up
// to the end) with the page's resolution; false with `error` set when the
// page does not read to its end.
bool ReadPageLevels(const std::string& jobFile, uint64_t offset, uint64_t length, int32_t dpi, int32_t lpi,
                    int32_t widthPixels, int32_t heightLines, PageLevels& levels, std::string& error);

// The pixels of a line one pixel wide from a to b (Bresenham), in order.
void ForEachLinePixel(PixelPoint a, PixelPoint b, const std::function<void(int32_t x, int32_t y)>& visit);

// White paper; each pen's pixels take its colour in proportion to their
// level, and each polyline is drawn one pixel wide in its pen's colour.
RgbImage RenderLevels(const PageLevels& levels);

}  // namespace klv::picture
