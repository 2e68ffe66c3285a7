#pragma once
// A read-only window of a job file mapped into memory: the whole file from an
// offset, or `count` bytes from it. The view starts at the offset rounded down
// to the system's mapping granularity; `dataStart` is the remainder.
//
// Every mapping is private to its caller (no named mapping objects), so two
// readers of one file (run, preview, estimate) each get the window they asked
// for.
#include <cstddef>
#include <cstdint>
#include <string>

namespace klv {

struct JobFileWindow {
    void* mapHandle = nullptr;      // the platform's mapping handle, when it has one
    const uint8_t* view = nullptr;  // start of the mapped view
    size_t viewLength = 0;          // bytes mapped from `view`
    uint32_t dataStart = 0;         // first job byte within the view
    uint64_t fileSize = 0;
};

// Maps `count` bytes (0, or more than the file holds from the offset: up to
// the end of the file) at a 64-bit file offset; pages of a job file can be
// longer than 32 bits count. False, with nothing mapped, when the file cannot
// be opened, the offset lies at or past its end, the window is longer than a
// view may be, or no view results.
bool MapJobWindow(const std::string& fileName, uint64_t count, uint64_t offset, JobFileWindow& window);

// Unmaps the view and closes the mapping; false when nothing was mapped or
// the system refused.
bool UnmapJobWindow(JobFileWindow& window);

// Largest view: the reader keeps offsets within a view as int32.
constexpr uint64_t kMaxJobViewLength = 0x7FFFFFFF;

// Where a window's view lies: from the offset rounded down to the
// granularity, the job bytes of the window plus the remainder in front of
// them. False when there is nothing to map or the view would be too large.
struct JobViewPlan {
    uint64_t rounded;
    uint64_t length;
    uint32_t dataStart;
};
bool PlanJobView(uint64_t fileSize, uint64_t count, uint64_t offset, uint64_t granularity, JobViewPlan& plan);

}  // namespace klv
