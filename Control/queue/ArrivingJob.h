#pragma once
// What the queue takes from a job file that enters it: the settings of the
// header records (read from the first 8192 bytes) and the page list.
#include <cstdint>
#include <string>

#include "Control/jobs/processor/PJP.h"
#include "Control/queue/PrintJob.h"

namespace klv {

// The header window the queue maps: the header records come first.
constexpr uint32_t kArrivingHeaderBytes = 8192;

// Maps and parses the file's header into a record: settings through their
// store rules, pens, first pen and the page list. False when the file cannot
// be mapped or its header parsed (the record is then unchanged).
bool ReadArrivingJob(const std::string& narrowName, PrintJob& job);

// The header values as the record keeps them (no page list).
void CopyHeaderValues(const PJP& reader, PrintJob& job);

}  // namespace klv
