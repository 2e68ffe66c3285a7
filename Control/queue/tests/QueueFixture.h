#pragma once
// A queue folder of the test's own (removed afterwards), the host over it,
// job files to add, and helpers to wait for the queue's threads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Control/queue/tests/FolderJobFiles.h"
#include "Control/queue/JobQueue.h"

namespace klv::test {

class QueueFixture : public ::testing::Test {
protected:
    QueueFixture();
    ~QueueFixture() override;

    // A two-page sample job in the spool folder beside the queue folder;
    // the job name tells the jobs apart.
    std::u16string SpoolJob(const std::u16string& jobName);
    // A queue over the folder, its load finished.
    std::unique_ptr<JobQueue> LoadedQueue();
    // n jobs added at position 0 (the first added ends last), named "job 1",
    // "job 2", ...; permanent ones are stored as such.
    std::unique_ptr<JobQueue> QueueOf(int count, bool permanent = false);
    static void WaitLoaded(JobQueue& queue);
    // The job names of the info files ~KLV000.DAT onwards, up to a gap.
    std::vector<std::u16string> InfoFileNames();
    std::vector<std::u16string> ListedNames(JobQueue& queue);

    std::u16string root;
    FolderJobFiles files;
    QueueHost host;
};

std::u16string Utf16(const std::string& text);

}  // namespace klv::test
