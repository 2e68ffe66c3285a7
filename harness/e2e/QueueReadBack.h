#pragma once
// The control panel's job queue read back as a second start of the panel
// would read it, once the panel has closed: the end of a job's way.
#include <functional>
#include <string>

#include "Control/queue/JobQueue.h"

namespace klv::e2e {

// Loads the job queue from its info files; `read` sees it when it holds
// exactly one job. False with `error` set otherwise.
bool ReadTheOneQueuedJob(const std::function<void(JobQueue&, const PrintJob&)>& read, std::string& error);

}  // namespace klv::e2e
