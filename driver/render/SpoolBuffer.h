#pragma once
// The device's 128 KB spool buffer: everything the driver sends leaves through
// it and the spooler's WritePrinter. Every call returns 1 or 0; a failed write
// sets the write-failed abort flag, after which the writers produce nothing.
#include <cstdint>

#include "common/jobstream/JobStreamWriter.h"

namespace klv {

struct PDEV;

// Most bytes the buffer takes before it must be flushed.
constexpr uint32_t kSpoolBufferLimit = 0x1FFFF;

void ResetSpoolBuffer(PDEV& pdev);
int FlushSpoolBuffer(PDEV* pdev);
int SpoolByte(PDEV& pdev, uint8_t value);
int SpoolBytes(PDEV& pdev, const void* data, int32_t count);
int SpoolWord(PDEV& pdev, uint16_t value);  // high byte first
int SpoolString(PDEV& pdev, const char* text);

// The job stream codec writes its records into the spool buffer through this.
class SpoolSink final : public JobStreamSink {
public:
    explicit SpoolSink(PDEV& pdev) : pdev_(pdev) {}
    bool Put(const void* data, size_t n) override;

private:
    PDEV& pdev_;
};

}  // namespace klv
