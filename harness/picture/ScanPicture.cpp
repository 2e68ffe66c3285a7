/*
 * Reads a page of a job file into levels per pen and polylines, and draws them as a picture.
 * ReadPageLevels maps the page, and WalkPageRecords hands it the records in stream order, which
 * matters because a pen change applies to the records after it. Raster lines and points are
 * converted from job units to pixels on the way in. RenderLevels then works on the result alone,
 * without the job file, and darkens white paper with each pen's ink, so the order of drawing does
 * not change the picture.
 */
#include "harness/picture/ScanPicture.h"

#include <algorithm>
#include <cstdlib>

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace klv::picture {
namespace {

constexpr int64_t kSixteenthsPerInch = 16000;

// The pens' colours on paper, 0x00RRGGBB, by PENCOLOR index.
constexpr uint32_t kPenInk[8] = {0x000000, 0xFF0000, 0x00C000, 0xE0C000,
                                 0x0000FF, 0xCC00E6, 0x00C0C0, 0xFF8600};

// Generation 7 names its pens instead of numbering them; the job processor
// changes no pen for a name, so the picture maps the default names itself.
int32_t PenOfName(std::string_view text) {
    // The order is that of kPenInk, since the index found here picks the ink. The whole record
    // text must match, case included: "PENCOLOR(Blue)" gives 4, while "PENCOLOR(4)" gives -1 and
    // leaves the choice to the job processor.
    static const char* const kNames[8] = {"Black", "Red",     "Green", "Yellow",
                                          "Blue",  "Magenta", "Cyan",  "Orange"};
    for (int32_t i = 0; i < 8; ++i)
        if (text == std::string("PENCOLOR(") + kNames[i] + ")") return i;
    return -1;
}

// Pixel n (from 1) lies at trunc(n x 16000 / resolution) sixteenths: the
// first pixel index whose position is not below x.
int32_t PixelAt(int64_t sixteenths, int32_t resolution) {
    // Rounding up undoes the truncation of the position. At 600 DPI pixel 1 lies at 26 (26.67
    // cut), and (26 x 600 + 15999) / 16000 - 1 = 0, its index from 0. Position 0 gives -1, just
    // outside the page. The product is taken in 64 bits.
    return static_cast<int32_t>((sixteenths * resolution + kSixteenthsPerInch - 1) / kSixteenthsPerInch) - 1;
}

// Decodes one SCAN record into the pen's levels; false when the record's
// payload does not hold the pixels it claims.
bool AddScanLine(PageLevels& levels, const ScanArguments& scan, const TokenView& token, int32_t pen,
                 int32_t dpi, int32_t lpi, std::vector<uint8_t>& pixels, std::string& error) {
    // Counted before any check, so skipped and refused lines are included.
    ++levels.scanLines;
    // The buffer is shared by all lines of the page. Clearing it keeps the previous line's levels
    // out and leaves pixels past a short uncoded payload at 0.
    pixels.assign(scan.pixelCount, 0);
    if (scan.payloadLength > token.payloadLength) {
        error = "a SCAN record holds fewer bytes than it says";
        return false;
    }
    if (IsRunLengthCodedDirection(scan.direction)) {
        // The decoded count must match exactly; a shortfall fails the whole page rather than
        // leaving a gap in the line.
        if (RunLengthDecode(pixels.data(), pixels.size(), token.payload, scan.payloadLength) !=
            pixels.size()) {
            error = "a SCAN record decodes to fewer pixels than it says";
            return false;
        }
    } else {
        std::copy(token.payload, token.payload + std::min(scan.pixelCount, scan.payloadLength),
                  pixels.begin());
    }
    // Clearing bit 0x20 folds the letter to upper case, so 'e' and 'E' are both east from here on.
    // The coding was already chosen from the unfolded letter.
    const char letter = static_cast<char>(scan.direction & ~0x20);
    const int32_t first = PixelAt(scan.x, dpi);
    const int32_t line = PixelAt(scan.y, lpi);
    // A line that cannot be placed is no error: it is counted as skipped and the page goes on.
    if ((letter != 'E' && letter != 'W') || pen < 0 || pen > 7 || line < 0 || line >= levels.height) {
        ++levels.skippedLines;
        return true;
    }
    std::vector<uint8_t>& plane = levels.pens[pen];
    // Allocates a zeroed plane at the pen's first placed line and changes nothing later, as the
    // page size stays the same. A pen without such a line has no plane.
    plane.resize(static_cast<size_t>(levels.width) * levels.height);
    for (uint32_t i = 0; i < scan.pixelCount; ++i) {
        // Both directions fill rightwards from the record's x; pixels past either edge are dropped
        // one by one.
        const int64_t x = int64_t{first} + i;
        if (x < 0 || x >= levels.width) continue;
        uint8_t& level = plane[static_cast<size_t>(line) * levels.width + x];
        // Where lines of one pen overlap, the stronger level stays, whichever came first.
        level = std::max(level, pixels[i]);
    }
    return true;
}

// A polyline record's points on the page's pixels; false when the record
// cannot hold the points it counts.
bool AddPolyline(PageLevels& levels, const uint8_t* record, uint32_t size, int32_t pen, int32_t dpi,
                 int32_t lpi, std::string& error) {
    uint32_t count = 0;
    if (!PolylinePointCount(record, size, count)) {
        error = "a polyline record holds fewer points than it says";
        return false;
    }
    PagePolyline line{pen, {}};
    for (uint32_t i = 0; i < count; ++i) {
        const PolylinePoint p = PolylinePointAt(record, i);
        // Points are kept even when they lie off the page, so that a side crossing the edge keeps
        // its slope; Ink clips it when drawn.
        line.points.push_back({PixelAt(p.x, dpi), PixelAt(p.y, lpi)});
    }
    levels.polylines.push_back(line);
    return true;
}

void Ink(RgbImage& image, int32_t width, int32_t height, int32_t x, int32_t y, const int32_t (&rgb)[3]) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = image.At(x, y);
    // Taking the minimum per channel can only darken: red (FF0000) over green (00C000) comes out
    // black, in either order.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min<int32_t>(p[c], rgb[c]));
}

// A line one pixel wide from a to b.
void DrawLine(RgbImage& image, int32_t width, int32_t height, PixelPoint a, PixelPoint b,
              const int32_t (&rgb)[3]) {
    ForEachLinePixel(a, b, [&](int32_t x, int32_t y) { Ink(image, width, height, x, y, rgb); });
}

void InkOf(int32_t pen, int32_t (&rgb)[3]) {
    // The mask keeps the index inside the table for whatever pen a polyline carries.
    const uint32_t ink = kPenInk[pen & 7];
    rgb[0] = static_cast<int32_t>(ink >> 16);
    rgb[1] = static_cast<int32_t>((ink >> 8) & 0xFF);
    rgb[2] = static_cast<int32_t>(ink & 0xFF);
}

}  // namespace

bool WalkPageRecords(PJP& pjp,
                     const std::function<void(int kind, const uint8_t* record, uint32_t size)>& visit,
                     std::string& error) {
    pjp.SeekRecord(0);
    std::vector<uint8_t> record(64 * 1024);
    for (;;) {
        uint32_t size = 0;
        const int kind = pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size()), &size);
        if (kind == TokenTooLarge) {
            // The retry reads without seeking, so it relies on the cursor still standing at the
            // record that did not fit. The buffer grows from 64 KB to 256 KB and so on.
            record.resize(record.size() * 4);
            continue;
        }
        if (kind == TokenMalformed) {
            error = "a record at page offset " + std::to_string(pjp.CursorOffset()) + " is malformed";
            return false;
        }
        if (kind == TokenEndOfData) return true;
        // The bytes are valid only during the call, as the next record overwrites them. The
        // visitor has no way to end the walk.
        visit(kind, record.data(), size);
    }
}

uint8_t PageLevels::Level(int32_t pen, int32_t x, int32_t y) const {
    const auto it = pens.find(pen);
    // A pen that burnt nothing and a point off the page both read as 0, so callers need no checks
    // of their own.
    if (it == pens.end() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    return it->second[static_cast<size_t>(y) * width + x];
}

bool ReadPageLevels(const std::string& jobFile, uint64_t offset, uint64_t length, int32_t dpi, int32_t lpi,
                    int32_t widthPixels, int32_t heightLines, PageLevels& levels, std::string& error) {
    levels = PageLevels{};
    levels.width = widthPixels;
    levels.height = heightLines;
    PJP pjp(jobFile, nullptr, 0);
    if (!pjp.MapJobFile(static_cast<uint32_t>(length), offset) || !pjp.ParseHeader()) {
        error = "the page at offset " + std::to_string(offset) + " does not map or has no header";
        return false;
    }
    std::vector<uint8_t> pixels;
    bool ok = true;
    // -1 while the pen in force was set by number; otherwise the named pen, which overrides the
    // job processor's.
    int32_t namedPen = -1;
    const bool walked = WalkPageRecords(
        pjp,
        [&](int kind, const uint8_t* record, uint32_t size) {
            const int32_t pen = namedPen >= 0 ? namedPen : pjp.Pen().currentPen;
            // Polylines are decoded from the raw record, so they are handled before the text
            // parse. Once ok is false, the remaining records are walked but ignored.
            if (ok && kind == TokenVector) {
                ok = AddPolyline(levels, record, size, pen, dpi, lpi, error);
                return;
            }
            TokenView token{};
            if (!ok || !ParseTokenRecord(record, size, token)) return;
            if (kind == TokenPenColor) {
                pjp.ApplyKeyword(pjp.FindKeyword(token.text.data(), token.text.size()), token.text.data(),
                                 token.text.size());
                // Set at every pen change, so a later numbered pen resets it to -1 and takes over
                // again.
                namedPen = PenOfName(token.text);
                return;
            }
            ScanArguments scan;
            if (kind != TokenScan || !ParseScanText(token.text, scan)) return;
            ok = AddScanLine(levels, scan, token, pen, dpi, lpi, pixels, error);
        },
        error);
    pjp.UnmapJobFile();
    // The walk can reach the end although a record's contents were refused, so both results count.
    return walked && ok;
}

RgbImage RenderLevels(const PageLevels& levels) {
    RgbImage image(levels.width, levels.height);
    for (const auto& [pen, plane] : levels.pens) {
        int32_t inkRgb[3];
        InkOf(pen, inkRgb);
        for (int32_t y = 0; y < levels.height; ++y) {
            for (int32_t x = 0; x < levels.width; ++x) {
                const int32_t level = plane[static_cast<size_t>(y) * levels.width + x];
                if (level == 0) continue;
                uint8_t* p = image.At(x, y);
                // Where pens overlap, the darker burn shows.
                for (int c = 0; c < 3; ++c) {
                    // Level 255 gives the full ink and lower levels a tint: black at level 128
                    // gives 255 - 255 x 128 / 255 = 127.
                    const int32_t v = 255 - (255 - inkRgb[c]) * level / 255;
                    p[c] = static_cast<uint8_t>(std::min<int32_t>(p[c], v));
                }
            }
        }
    }
    for (const PagePolyline& line : levels.polylines) {
        int32_t inkRgb[3];
        InkOf(line.pen, inkRgb);
        for (size_t i = 0; i < line.points.size(); ++i) {
            const PixelPoint b = line.points[i];
            // The first point is joined to itself, so a polyline of a single point still leaves a
            // pixel.
            DrawLine(image, levels.width, levels.height, i == 0 ? b : line.points[i - 1], b, inkRgb);
        }
    }
    return image;
}

void ForEachLinePixel(PixelPoint a, PixelPoint b, const std::function<void(int32_t x, int32_t y)>& visit) {
    const int32_t dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int32_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // dy is held negative, so one error term serves both axes and all slopes. From (0,0) to (3,1)
    // it starts at 2 and visits (0,0), (1,0), (2,1), (3,1).
    int32_t error = dx + dy;
    for (;;) {
        visit(a.x, a.y);
        // Tested after the visit, so both ends are included and a line of no length gives one
        // pixel.
        if (a.x == b.x && a.y == b.y) return;
        // Both tests use this one value, taken before either step changes the error, so a single
        // round can move diagonally.
        const int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

}  // namespace klv::picture
