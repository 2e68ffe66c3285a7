#include "Control/motion/PlannerDumps.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace klv {
namespace {

// Lines are gathered in a buffer of this size and written when it fills: a
// plan of millions of steps must not cost a system call per line (the dump of
// a long raster line or curve would otherwise slow planning to a crawl).
constexpr size_t kDumpBufferBytes = 64 * 1024;
// Longest field: a signed 32-bit number (11 characters) and its separator.
constexpr size_t kLongestField = 12;

class DumpFile {
public:
    // The buffer comes from the heap (planners run on worker threads with
    // modest stacks); without it the dump is skipped.
    explicit DumpFile(const char* name)
        : buffer_(new (std::nothrow) char[kDumpBufferBytes])
        , file_(buffer_ ? std::fopen(name, "wb") : nullptr) {}
    ~DumpFile() {
        Flush();
        if (file_) std::fclose(file_);
    }
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    void Text(const char* text) {
        if (!buffer_) return;
        const size_t n = std::strlen(text);
        if (used_ + n > kDumpBufferBytes) Flush();
        std::memcpy(buffer_.get() + used_, text, n);
        used_ += n;
    }
    // The number followed by the separator (a tab or the line feed).
    template <typename Number>
    void Field(Number value, char separator) {
        if (!buffer_) return;
        if (used_ + kLongestField > kDumpBufferBytes) Flush();
        char* const start = buffer_.get();
        const std::to_chars_result r = std::to_chars(start + used_, start + kDumpBufferBytes, value);
        used_ = static_cast<size_t>(r.ptr - start);
        if (used_ < kDumpBufferBytes) buffer_[used_++] = separator;
    }

private:
    // A failed write is not retried: the dump is a diagnostic aid only.
    void Flush() {
        if (file_ && used_ > 0) std::fwrite(buffer_.get(), 1, used_, file_);
        used_ = 0;
    }

    std::unique_ptr<char[]> buffer_;
    std::FILE* file_;
    size_t used_ = 0;
};

constexpr char kTab = '\t';
constexpr char kEnd = '\n';

unsigned power(uint8_t index) { return index; }

}  // namespace

void dump_dwell_values(const uint32_t* dwells, uint32_t count) {
    DumpFile out("DwellValues.txt");
    if (!out.IsOpen()) return;
    out.Text("Dwell\tnumEntries\t\n");
    for (uint32_t i = 0; dwells && i < count; ++i) {
        out.Field(dwells[i], kTab);
        out.Field(i, kEnd);
    }
}

void dump_moves_dwells_indexes(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                               const uint8_t* powerBytes, uint32_t count) {
    DumpFile out("Moves-Dwells-CurrentIndexes.txt");
    if (!out.IsOpen() || !moveX || !moveY || !dwells || !powerBytes) return;
    for (uint32_t i = 0; i < count; ++i) {
        out.Field(moveX[i], kTab);
        out.Field(moveY[i], kTab);
        out.Field(dwells[i], kTab);
        out.Field(power(powerBytes[2 * size_t(i)]), kTab);
        out.Field(power(powerBytes[2 * size_t(i) + 1]), kEnd);
    }
}

void dump_vector_move_data(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                           const uint8_t* xPower, const uint8_t* yPower, const uint32_t* pulses,
                           uint32_t count) {
    DumpFile out("AllMoveData.txt");
    if (!out.IsOpen()) return;
    out.Text("X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n");
    if (!moveX || !moveY || !dwells || !xPower || !yPower || !pulses) return;
    for (uint32_t i = 0; i < count; ++i) {
        out.Field(moveX[i], kTab);
        out.Field(moveY[i], kTab);
        out.Field(dwells[i], kTab);
        out.Field(pulses[i], kTab);
        out.Field(power(xPower[i]), kTab);
        out.Field(power(yPower[i]), kTab);
        out.Field(i, kEnd);
    }
}

void dump_raster_move_data(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                           const uint8_t* powerPairs, const uint32_t* pulses, uint32_t count) {
    DumpFile out("AllMoveData.txt");
    if (!out.IsOpen()) return;
    out.Text(powerPairs ? "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n" : "X\tY\tDwell\tPulse\tIndex\n");
    if (!moveX || !moveY || !dwells || !pulses) return;
    for (uint32_t i = 0; i < count; ++i) {
        out.Field(moveX[i], kTab);
        out.Field(moveY[i], kTab);
        out.Field(dwells[i], kTab);
        out.Field(pulses[i], kTab);
        if (powerPairs) {
            out.Field(power(powerPairs[2 * size_t(i)]), kTab);
            out.Field(power(powerPairs[2 * size_t(i) + 1]), kTab);
        }
        out.Field(i, kEnd);
    }
}

}  // namespace klv
