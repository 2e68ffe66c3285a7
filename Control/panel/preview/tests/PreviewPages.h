#pragma once
// Job stream pages written with the codec for the preview's tests and its
// benchmark, a canvas of the test's own, and a job record set up to draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Control/panel/preview/PreviewCanvas.h"
#include "Control/queue/PrintJob.h"
#include "common/jobstream/JobStreamWriter.h"

namespace klv::test {

class PageWriter {
public:
    PageWriter& Header();
    PageWriter& Token(const std::string& text);
    PageWriter& PowerTable(const int32_t (&table)[256]);
    PageWriter& Pen(uint32_t pen) { return Token("PENCOLOR(" + std::to_string(pen) + ")"); }
    // A raster line at (x, y) in steps, plain or run-length coded.
    PageWriter& Scan(int32_t x, int32_t y, const std::vector<uint8_t>& levels, bool coded = false);
    // A polyline through points in steps.
    PageWriter& Polyline(const std::vector<JobPoint>& points);
    PageWriter& Raw(const std::string& bytes);
    // A comment record carrying `payload` bytes.
    PageWriter& LargeToken(size_t payload);
    PageWriter& PassThrough(const std::string& bytes);
    PageWriter& End();
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Writes the stream to a file of the test's own; returns its name.
    std::string WriteFile(const std::string& name) const;

private:
    std::vector<uint8_t> bytes_;
    ByteVectorSink sink_{bytes_};
};

// A canvas with its own pixels, filled with `color`.
class OwnCanvas {
public:
    OwnCanvas(int32_t width, int32_t height, uint32_t color);
    const PreviewCanvas& Canvas() const { return canvas_; }
    uint32_t At(int32_t x, int32_t y) const { return canvas_.Row(y)[x]; }
    // Pixels of the rectangle (right, bottom exclusive) that differ from `color`.
    int Count(const JobRect& r, uint32_t color, bool differing = true) const;

private:
    std::vector<uint32_t> pixels_;
    PreviewCanvas canvas_;
};

// A job record whose eight pens have full power, one step per raster pixel.
std::unique_ptr<PrintJob> DrawableJob(CriticalSection& lock, const std::u16string& printFile = u"");

}  // namespace klv::test
