#pragma once
// Runs one page of a spooled job file through the control panel's job
// execution the way the job run will: every SCAN line decoded and planned
// with its pulses, every polyline planned into chunks.
#include <cstdint>
#include <string>

namespace klv::e2e {

struct PageExecution {
    int32_t stepsPerPixel = 0;  // the page's STEPDPI
    int linesDecoded = 0;
    int linesPlanned = 0;  // 0 when the page's steps per pixel are not planned (only 1 and 2 are)
    int paths = 0;
    uint64_t steps = 0;  // motor steps of every plan
};

// False with `error` set when a record does not decode or a line or path
// that can be planned makes no steps.
bool ExecutePage(const std::string& fileName, uint64_t offset, uint64_t length, PageExecution& result,
                 std::string& error);

}  // namespace klv::e2e
