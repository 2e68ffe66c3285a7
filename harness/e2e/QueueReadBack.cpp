#include "harness/e2e/QueueReadBack.h"

#include <windows.h>

#include "Control/queue/win/Win32QueueHost.h"

namespace klv::e2e {

namespace {

// How long the queue is given to load its info files: polls of 10 ms.
constexpr int kLoadPolls = 1000;
constexpr DWORD kLoadPollMs = 10;

}  // namespace

bool ReadTheOneQueuedJob(const std::function<void(JobQueue&, const PrintJob&)>& read, std::string& error) {
    Win32QueueHost host;
    const QueueHost queueHost = host.Host();
    JobQueue queue(queueHost);
    for (int i = 0; i < kLoadPolls && !queue.IsLoaded(); ++i) Sleep(kLoadPollMs);
    if (!queue.IsLoaded()) return error = "the job queue did not finish loading", false;
    if (queue.GetCount() != 1)
        return error =
                   "a second start of the queue finds " + std::to_string(queue.GetCount()) + " jobs, not 1",
               false;
    read(queue, *queue.GetJobAt(0));
    return true;
}

}  // namespace klv::e2e
