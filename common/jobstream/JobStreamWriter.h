#pragma once
// Writing job stream records. The bytes go to a sink: the graphics driver's
// spool buffer, or memory. Each writer puts all parts of its record and
// returns the AND of the sink's results, so a failed part fails the record
// while the later parts are still offered to the sink.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/jobstream/JobRecords.h"
#include "common/jobstream/ScanRecord.h"

namespace klv {

class JobStreamSink {
public:
    // n is at least 1.
    virtual bool Put(const void* data, size_t n) = 0;

protected:
    ~JobStreamSink() = default;
};

class ByteVectorSink final : public JobStreamSink {
public:
    explicit ByteVectorSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Put(const void* data, size_t n) override;

private:
    std::vector<uint8_t>& bytes_;
};

bool WriteTokenHeader(JobStreamSink& sink);
bool WriteEndRecord(JobStreamSink& sink);

// One token record: head, keyword text, NUL, payload, zero padding to 4.
bool WriteTokenRecord(JobStreamSink& sink, std::string_view text, const void* payload = nullptr,
                      size_t payloadLength = 0);

// A polyline record is its head followed by `count` points; the driver puts
// the points of a path group one by one behind the head.
bool WritePolylineHead(JobStreamSink& sink, uint32_t count);
bool WritePolylinePoint(JobStreamSink& sink, PolylinePoint point);
bool WritePolylineRecord(JobStreamSink& sink, const PolylinePoint* points, uint32_t count);

// One SCAN record of a placed line. With a code buffer (RunLengthBound of
// pixelCount bytes) the pixels are run-length coded and the direction letter
// is put in lower case; without one they are written as they are.
bool WriteScanRecord(JobStreamSink& sink, const ScanPlacement& line, const uint8_t* pixels,
                     uint32_t pixelCount, uint8_t* codeBuffer);

}  // namespace klv
