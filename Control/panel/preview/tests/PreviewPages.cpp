/*
 * Builds the inputs for the preview's tests: job stream bytes, a canvas to draw into and a job
 * record ready to draw. Each PageWriter call appends a record or raw bytes to one shared buffer
 * and returns the writer, so the call order is the stream order. Nothing adds a header or end
 * record by itself, which lets a test write a page that lacks either. WriteFile then puts the
 * buffer on disk for a reader to map.
 */
#include "Control/panel/preview/tests/PreviewPages.h"

#include <fstream>

#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace klv::test {

namespace {
// The record writers take coordinates in sixteenths of a step, so a caller's x of 5 goes out as
// 80.
constexpr int32_t kSixteenths = 16;
}

PageWriter& PageWriter::Header() {
    WriteTokenHeader(sink_);
    return *this;
}
PageWriter& PageWriter::Token(const std::string& text) {
    WriteTokenRecord(sink_, text);
    return *this;
}
PageWriter& PageWriter::PowerTable(const int32_t (&table)[256]) {
    // The parameter is a reference to an array, so sizeof gives all 1024 bytes; a plain pointer
    // parameter would give only the pointer's size.
    WriteTokenRecord(sink_, "POWERTABLE()", table, sizeof table);
    return *this;
}
PageWriter& PageWriter::Scan(int32_t x, int32_t y, const std::vector<uint8_t>& levels, bool coded) {
    // Scratch space for the coded line, sized for its bound before coding; a plain line passes
    // null instead.
    std::vector<uint8_t> code(coded ? RunLengthBound(static_cast<uint32_t>(levels.size())) : 0);
    WriteScanRecord(sink_, {x * kSixteenths, y * kSixteenths, 'E'}, levels.data(),
                    static_cast<uint32_t>(levels.size()), coded ? code.data() : nullptr);
    return *this;
}
PageWriter& PageWriter::Polyline(const std::vector<JobPoint>& points) {
    std::vector<PolylinePoint> sixteenths;
    for (const JobPoint& p : points) sixteenths.push_back({p.x * kSixteenths, p.y * kSixteenths});
    WritePolylineRecord(sink_, sixteenths.data(), static_cast<uint32_t>(sixteenths.size()));
    return *this;
}
PageWriter& PageWriter::Raw(const std::string& bytes) {
    // No record framing is added, and the explicit size keeps embedded zero bytes.
    sink_.Put(bytes.data(), bytes.size());
    return *this;
}
PageWriter& PageWriter::LargeToken(size_t payload) {
    const std::vector<uint8_t> bytes(payload, 0x55);
    WriteTokenRecord(sink_, "COMMENT(large)", bytes.data(), bytes.size());
    return *this;
}
PageWriter& PageWriter::PassThrough(const std::string& bytes) {
    return Token("COMMENT(PASSTHROUGH START)").Raw(bytes).Token("COMMENT(PASSTHROUGH END)");
}
PageWriter& PageWriter::End() {
    WriteEndRecord(sink_);
    return *this;
}
std::string PageWriter::WriteFile(const std::string& name) const {
    // Truncating lets a test reuse a name without leftovers; the stream closes on return, so the
    // file can be mapped right after.
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return name;
}

// The canvas points into pixels_, which must therefore stay declared before canvas_.
OwnCanvas::OwnCanvas(int32_t width, int32_t height, uint32_t color)
    : pixels_(static_cast<size_t>(width) * height, color)
    , canvas_{pixels_.data(), width, height, width} {}

// With `differing` false the comparison flips and equal pixels are counted. The rectangle is not
// clipped, so it must lie inside the canvas.
int OwnCanvas::Count(const JobRect& r, uint32_t color, bool differing) const {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) n += (At(x, y) != color) == differing;
    return n;
}

std::unique_ptr<PrintJob> DrawableJob(CriticalSection& lock, const std::u16string& printFile) {
    auto job = std::make_unique<PrintJob>(&lock);
    // With 0 here a render ends as NoPixelWidth and draws nothing.
    job->SetStepsPerPixelX(1);
    job->SetMaxZMils(1000);
    job->SetPrintFile(printFile);
    for (uint32_t pen = 0; pen < 8; ++pen) {
        PenParam param{};
        param.power = 1000;
        param.speed = 500;
        param.colorIndex = pen;
        job->SetPenParam(pen, param);
    }
    return job;
}

}  // namespace klv::test
