#pragma once
// Reads a spooled job file back the way the control panel's job processor
// does (page list, header settings, record by record with the pen changes
// applied) and sums up what it found.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace klv::e2e {

struct PageSummary {
    uint64_t offset = 0;  // of the page's first record in the job file
    uint64_t length = 0;  // 0: up to the end of the file
    int32_t machineId = 0;
    int32_t spiX = 0;  // engraver steps per inch
    int32_t spiY = 0;
    int32_t stepDpi = 0;  // step divisors of the scan and line resolution
    int32_t stepLpi = 0;
    uint32_t penCount = 0;
    int32_t lastPen = -1;  // the pen the last pen change selected
    std::u16string jobName;
    std::map<std::string, int> records;  // by keyword, or HEADER / POLYLINE / END
    int recordCount = 0;
};

struct JobSummary {
    uint64_t fileBytes = 0;
    std::vector<PageSummary> pages;
};

// False with `error` set when the file cannot be mapped or a page does not
// read to its end record.
bool SummarizeJobFile(const std::string& fileName, JobSummary& summary, std::string& error);

}  // namespace klv::e2e
