/*
 * Draws a job page's raster lines and polylines into the preview canvas by reading its record
 * stream in order. RenderPage maps the page, checks its header, chooses a power table and hands
 * over to DrawPrintJob, which clears the plot and draws from the reader's cursor. DrawProgress
 * adds to that picture as the job advances, without clearing. Both go through DrawRecords and
 * share the current pen, its palette, the last drawn row and the token buffer, so records must
 * come in stream order.
 */
#include "Control/panel/preview/PreviewRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Control/jobs/processor/PJP.h"
#include "Control/panel/preview/RasterRow.h"
#include "Control/queue/PrintJob.h"
#include "common/framework/Numeric.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {

namespace {

constexpr int32_t kPenCount = 8;

// Adds half a unit before the shift, so the coordinate is rounded to the nearest step and not
// down, then moves it by the relocation. The sum is made in 64 bits and saturated.
int32_t PageUnits(int32_t v16, int32_t relocation) {
    const int64_t v =
        ((static_cast<int64_t>(v16) + kStreamHalfSixteenth) >> kStreamSixteenthShift) + relocation;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// "PENCOLOR(n)" with n a pen number; false for any other text.
bool ParsePenColor(std::string_view text, int32_t& pen) {
    constexpr std::string_view kPrefix = "PENCOLOR(";
    if (text.substr(0, kPrefix.size()) != kPrefix) return false;
    size_t at = kPrefix.size();
    int64_t value = 0;
    const size_t digits = at;
    // Stops as soon as the value leaves the pen range, so a long run of digits cannot overflow.
    // "PENCOLOR(12)" ends at 12 and is refused below; "PENCOLOR(7)" gives pen 7.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < kPenCount)
        value = value * 10 + (text[at++] - '0');
    if (at == digits || at >= text.size() || text[at] != ')' || value >= kPenCount) return false;
    pen = static_cast<int32_t>(value);
    return true;
}

}  // namespace

// Moves the reader's cursor past the first record and overwrites the token buffer, so Buffers must
// have succeeded before, and the caller has to seek again before drawing.
bool PreviewRenderer::StartsWithHeader(PJP& reader) {
    reader.SeekRecord(0);
    uint32_t size = 0;
    const int kind = reader.ReadNextToken(tokens_.get(), kTokenBufferBytes, &size);
    TokenHeaderRecord header;
    // The size is checked before the copy, so a short record is never taken for a header.
    if (kind != TokenOther || size < sizeof header) return false;
    std::memcpy(&header, tokens_.get(), sizeof header);
    return header.type == JobRecordTokenHeader && header.signature == kTokenHeaderSignature;
}

PreviewRenderer::PreviewRenderer() = default;
PreviewRenderer::~PreviewRenderer() = default;

// Allocates each buffer on first use and keeps it for later pages. A failed allocation gives false
// and is tried again on the next call.
bool PreviewRenderer::Buffers() {
    if (!tokens_) tokens_.reset(new (std::nothrow) uint8_t[kTokenBufferBytes]);
    if (!line_) line_.reset(new (std::nothrow) uint8_t[kLineBufferBytes]);
    return tokens_ && line_;
}

// Raster lines take their ink from the palette built here, polylines their colour from pen_, so
// both must change together. A table BuildInkPalette refuses leaves the previous palette in place.
void PreviewRenderer::SetPen(const PrintJob& job, const uint32_t (&powerTable)[kRasterLevels], int32_t pen) {
    pen_ = pen;
    PenParam param{};
    job.GetPenParam(static_cast<uint32_t>(pen), param);
    BuildInkPalette(powerTable, PrintJob::GetPenColor(static_cast<uint32_t>(pen)), param.power, palette_);
}

PageRender PreviewRenderer::DrawPrintJob(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                                         const uint32_t (&powerTable)[kRasterLevels], int64_t stopOffset,
                                         ContentExtents* extents) {
    counts_ = {};
    // Checked before the canvas is touched, so a job without a pixel width leaves the old picture
    // standing.
    if (job.GetStepsPerPixelX() == 0) return PageRender::NoPixelWidth;
    if (!Buffers()) return PageRender::NoBuffers;
    FillCanvasRect(canvas, job.GetDisplayTransform().Plot(), kCanvasWhite);
    lastRow_ = -1;
    // Cleared first because SetPen keeps the old palette when the table is refused; ink of the
    // page drawn before would otherwise carry over.
    palette_ = InkPalette{};
    SetPen(job, powerTable, 0);
    restart_ = false;
    DrawRecords(canvas, reader, job, powerTable, stopOffset, extents);
    return PageRender::Drawn;
}

bool PreviewRenderer::DrawProgress(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                                   const uint32_t (&powerTable)[kRasterLevels], int64_t offset) {
    counts_ = {};
    // Returns before restart_ is looked at, so a pending restart waits for the call that has
    // records to draw.
    if (reader.CursorOffset() >= offset || job.GetStepsPerPixelX() == 0 || !Buffers()) return false;
    // Without a restart, the pen and last row of the previous call still hold, since this call
    // continues in the middle of the same stream.
    if (restart_) {
        lastRow_ = -1;
        SetPen(job, powerTable, 0);
        restart_ = false;
    }
    DrawRecords(canvas, reader, job, powerTable, offset, nullptr);
    return counts_.records > 0;
}

void PreviewRenderer::DrawRecords(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job,
                                  const uint32_t (&powerTable)[kRasterLevels], int64_t stopOffset,
                                  ContentExtents* extents) {
    for (;;) {
        // Only the start of a record is compared, so one that begins before the stop offset is
        // drawn whole even if it ends behind it. A negative offset means no limit.
        if (stopOffset >= 0 && reader.CursorOffset() >= stopOffset) break;
        uint32_t size = 0;
        const int kind = reader.ReadNextToken(tokens_.get(), kTokenBufferBytes, &size);
        if (kind == TokenEndOfData || kind < 0) break;  // the end, or a record that cannot be read
        ++counts_.records;
        if (kind == TokenScan) {
            DrawScan(canvas, reader, job, size, extents);
        } else if (kind == TokenVector) {
            DrawPolyline(canvas, job, size, extents);
        } else if (kind == TokenPenColor) {
            TokenView token;
            int32_t pen = 0;
            // The new pen holds for the records that follow; a text that does not parse leaves the
            // current one.
            if (ParseTokenRecord(tokens_.get(), size, token) && ParsePenColor(token.text, pen))
                SetPen(job, powerTable, pen);
        }
    }
}

void PreviewRenderer::DrawScan(const PreviewCanvas& canvas, PJP& reader, const PrintJob& job, uint32_t size,
                               ContentExtents* extents) {
    TokenView token;
    if (!ParseTokenRecord(tokens_.get(), size, token)) return;
    // Where the line lands is known from its text: a line on the row of the
    // last one, or outside, is not decoded.
    const ScanLine head = ParseScanHeader(token.text, nullptr);
    const JobPoint relocation = job.GetRelocation();
    const int32_t row = job.StepYToWindowY(PageUnits(head.y, relocation.y));
    const int32_t s = std::max(job.GetStepsPerPixelX(), 1);
    // Measured before the row test below, so lines that share a screen row or fall outside the
    // view still count towards the extents. A line at x 100 with 50 pixels of 2 steps covers 100
    // to 200.
    if (extents != nullptr) {
        const int32_t x = PageUnits(head.x, relocation.x);
        extents->Add(x, PageUnits(head.y, relocation.y));
        extents->Add(static_cast<int32_t>(std::clamp<int64_t>(x + static_cast<int64_t>(head.pixelCount) * s,
                                                              INT32_MIN, INT32_MAX)),
                     PageUnits(head.y, relocation.y));
    }
    // When zoomed out, several raster lines fall on one screen row; the first that decodes is
    // drawn and those directly after it are skipped.
    if (row < 0 || row == lastRow_) {
        ++counts_.linesSkipped;
        return;
    }
    ScanLine line;
    if (!reader.GetScanLine(tokens_.get(), kTokenBufferBytes, line) || line.data == nullptr) return;
    ++counts_.linesDecoded;
    // Set only after a successful decode, so if a line fails, the next one on the same row still
    // gets its chance.
    lastRow_ = row;
    const DisplayTransform& t = job.GetDisplayTransform();
    RasterPlacement place;
    place.shown = t.Shown();
    place.plot = t.Plot();
    place.stepsPerPixel = s;
    place.rasterPerScreen = t.RasterPixelsPerScreenPixel();
    place.relocationX = relocation.x;
    DrawRasterRow(canvas, row, {line.x, line.data, line.pixelCount}, place, palette_, line_.get());
}

void PreviewRenderer::DrawPolyline(const PreviewCanvas& canvas, const PrintJob& job, uint32_t size,
                                   ContentExtents* extents) {
    uint32_t count = 0;
    if (!PolylinePointCount(tokens_.get(), size, count) || count == 0) return;
    ++counts_.polylines;
    const DisplayTransform& t = job.GetDisplayTransform();
    const JobPoint relocation = job.GetRelocation();
    const bool rotary = job.GetFixture() == kFixtureRotary;
    // Taken from the pen's colour directly and not from the palette, so the pen's power does not
    // lighten polylines.
    const uint32_t color = CanvasColor(PrintJob::GetPenColor(static_cast<uint32_t>(pen_)));
    // Also adds the point to the extents, in page steps and before any clipping. The scaling
    // subtracts in double, so distant coordinates cannot overflow.
    const auto toWindow = [&](const PolylinePoint& p) {
        const int32_t x = PageUnits(p.x, relocation.x), y = PageUnits(p.y, relocation.y);
        if (extents != nullptr) extents->Add(x, y);
        const int32_t wx = RoundToInt(t.Plot().left + t.XScale() * (static_cast<double>(x) - t.Shown().left));
        const int32_t wy =
            rotary ? job.StepYToWindowY(y)
                   : RoundToInt(t.Plot().top + t.YScale() * (static_cast<double>(y) - t.Shown().top));
        return JobPoint{wx, wy};
    };
    JobPoint from = toWindow(PolylinePointAt(tokens_.get(), 0));
    // A single point has no segment and the loop below would draw nothing, so it is drawn as a
    // dot.
    if (count == 1) DrawCanvasLine(canvas, t.Plot(), from.x, from.y, from.x, from.y, color);
    for (uint32_t i = 1; i < count; ++i) {
        const JobPoint to = toWindow(PolylinePointAt(tokens_.get(), i));
        DrawCanvasLine(canvas, t.Plot(), from.x, from.y, to.x, to.y, color);
        // Carrying the end over joins the segments and converts each point once.
        from = to;
    }
}

PageRender PreviewRenderer::RenderPage(const PreviewCanvas& canvas, const std::string& streamFile,
                                       PrintJob& job, const uint32_t* runningTable, int64_t stopOffset,
                                       ContentExtents* extents) {
    PJP reader(streamFile, nullptr, 0);
    uint64_t offset = 0;
    const uint64_t length = job.GetPageOffset(offset, -1);
    // Nothing is mapped at this return; every later path runs through the one UnmapJobFile at the
    // end.
    if (!reader.MapJobFile(length, offset)) return PageRender::Unmapped;
    PageRender result = PageRender::Unrecognized;
    // Has to come before the header check, which reads into the token buffer. If the header is not
    // accepted, the result stays Unrecognized and the canvas untouched.
    if (!Buffers()) {
        result = PageRender::NoBuffers;
    } else if (StartsWithHeader(reader) && reader.ParseHeader()) {
        uint32_t table[kRasterLevels] = {};
        // Needs the parsed header, and has to finish before the seek below, since the records are
        // drawn with the table it fills.
        ChoosePreviewPowerTable(reader, job.GetPrintMode(), runningTable, table);
        // The records are read from the page start, the header's included.
        reader.SeekRecord(0);
        result = DrawPrintJob(canvas, reader, job, table, stopOffset, extents);
    }
    reader.UnmapJobFile();
    return result;
}

}  // namespace klv
