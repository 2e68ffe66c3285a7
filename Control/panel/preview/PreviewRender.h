#pragma once
// Drawing a page of a job stream onto the preview's canvas: raster lines
// shaded by power in their pen's colour (one per screen row), polylines in
// the pen's colour, inside the plot rectangle of the job's display
// transform. Portable: the Windows control draws through it into its bitmap.
#include <cstdint>
#include <memory>
#include <string>

#include "Control/panel/preview/InkPalette.h"
#include "Control/panel/preview/PreviewCanvas.h"
#include "Control/panel/preview/PreviewGeometry.h"

namespace klv {

class PJP;
class PrintJob;

// The record buffer: the largest record the preview reads (2 MiB).
constexpr uint32_t kTokenBufferBytes = 0x200000;

enum class PageRender {
    Drawn,         // the page was read (up to its end, an error or the progress offset)
    NoPixelWidth,  // StepsPerPixelX is 0: nothing drawn, the plot keeps its background
    NoBuffers,     // a buffer could not be had
    Unmapped,      // the stream could not be mapped: nothing drawn
    Unrecognized,  // the page does not start with a header: the caller says "Unrecognized Data"
};

class PreviewRenderer {
public:
    PreviewRenderer();
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Reads a page with `reader` from where it stands: paints the plot white
    // (unless `progress` continues a drawing), draws up to the end of the
    // page or, with a stop offset of 0 or more, until the reader reaches it.
    // With `extents` the content's page rectangle is measured.
    PageRender DrawPrintJob(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                            const uint32_t (&powerTable)[kRasterLevels], int64_t stopOffset,
                            ContentExtents* extents);
    // Draws what a running job's reader has between where it stands and
    // `offset`, with the pen and palette the drawing left; reads no record
    // when the reader is there already. False when nothing was read.
    bool DrawProgress(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                      const uint32_t (&powerTable)[kRasterLevels], int64_t offset);
    // The next progress drawing starts a new page: pen 0, palette rebuilt.
    void Restart() { restart_ = true; }
    // The palette of the current pen from a new table (the running job's
    // table may change between drawings).
    void RefreshPalette(const PrintJob& job, const uint32_t (&powerTable)[kRasterLevels]) {
        SetPen(job, powerTable, pen_);
    }

    // A page of a job's stream file by itself: maps it, parses its header,
    // chooses its power table (the running job's when given) and draws it in
    // full (stopOffset below 0) or up to the offset.
    PageRender RenderPage(const PreviewCanvas& canvas, const std::string& streamFile, PrintJob& job,
                          const uint32_t* runningTable, int64_t stopOffset, ContentExtents* extents);

    int32_t CurrentPen() const { return pen_; }
    // Counters of the last drawing, for the tests and the benchmark.
    struct Counts {
        uint32_t records = 0;
        uint32_t linesDecoded = 0;
        uint32_t linesSkipped = 0;
        uint32_t polylines = 0;
    };
    const Counts& LastCounts() const { return counts_; }

private:
    bool Buffers();
    // The page's first record is a header record.
    bool StartsWithHeader(PJP& reader);
    void SetPen(const PrintJob& job, const uint32_t (&powerTable)[kRasterLevels], int32_t pen);
    // The record loop of both drawings.
    void DrawRecords(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                     const uint32_t (&powerTable)[kRasterLevels], int64_t stopOffset,
                     ContentExtents* extents);
    void DrawScan(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job, uint32_t size,
                  ContentExtents* extents);
    void DrawPolyline(const PreviewCanvas& canvas, const PrintJob& job, uint32_t size,
                      ContentExtents* extents);

    std::unique_ptr<uint8_t[]> tokens_;
    std::unique_ptr<uint8_t[]> line_;
    InkPalette palette_;
    int32_t pen_ = 0;
    int32_t lastRow_ = -1;
    bool restart_ = true;
    Counts counts_;
};

}  // namespace klv
