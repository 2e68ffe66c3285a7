/*
 * Gives each test its own temporary root, holding a spool folder for job files and a path for the
 * queue folder, and runs a JobQueue over it. Paths are kept as UTF-16 text with backslashes, and
 * pass through Native before the standard library touches the disk. QueueOf builds on LoadedQueue
 * and SpoolJob. InfoFileNames then reads what was stored on disk, while ListedNames reads the
 * queue in memory, so a test can compare the two.
 */
#include "Control/queue/tests/QueueFixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Control/queue/QueueFolderPath.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "common/base/Utf16.h"

namespace klv::test {

namespace fs = std::filesystem;

std::u16string Utf16(const std::string& text) { return WidenAscii(text); }

static std::u16string MakeRoot() {
    static std::atomic<int> next{0};
    // The clock value sets runs apart; the counter sets apart two roots made by one process within
    // the same clock tick.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path =
        fs::temp_directory_path() / ("klv-queue-" + std::to_string(stamp) + "-" + std::to_string(next++));
    fs::create_directories(path / "spool");
    std::u16string text;
    for (char c : path.string()) text += static_cast<char16_t>(c == '/' ? u'\\' : c);
    return text;
}

// Members are initialised in their declared order: files needs root, and host comes from files, so
// the three declarations must stay in this order.
QueueFixture::QueueFixture() : root(MakeRoot()), files(root + u"\\KLVZRV"), host(files.Host()) {}

QueueFixture::~QueueFixture() {
    std::error_code error;
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the test program.
    fs::remove_all(fs::u8path(Native(root)), error);
}

std::u16string QueueFixture::SpoolJob(const std::u16string& jobName) {
    static std::atomic<int> next{0};
    SamplePage first = MakeSamplePage(0);
    first.jobName = jobName;
    SamplePage second = MakeSamplePage(1);
    second.jobName = jobName;
    const Bytes bytes = WriteSampleJob({first, second});
    const std::u16string path =
        root + u"\\spool\\KLVPRINTFILE-" + WidenAscii(std::to_string(++next)) + u".TMP";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller gets the path.
    std::ofstream(fs::u8path(Native(path)), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void QueueFixture::WaitLoaded(JobQueue& queue) {
    for (int i = 0; i < 5000 && !queue.IsLoaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(queue.IsLoaded());
}

std::unique_ptr<JobQueue> QueueFixture::LoadedQueue() {
    auto queue = std::make_unique<JobQueue>(host);
    WaitLoaded(*queue);
    return queue;
}

std::unique_ptr<JobQueue> QueueFixture::QueueOf(int count, bool permanent) {
    auto queue = LoadedQueue();
    for (int i = 1; i <= count; ++i) {
        EXPECT_TRUE(queue->AddJob(SpoolJob(u"job " + WidenAscii(std::to_string(i))), 0, true));
        if (permanent) {
            // The job just added sits at position 0, so this index is right only straight after
            // AddJob.
            queue->GetJobAt(0)->SetPermanent(1);
            queue->GetJobAt(0)->SavePermanent(queue->GetInfoFileName(0));
        }
    }
    return queue;
}

std::vector<std::u16string> QueueFixture::InfoFileNames() {
    std::vector<std::u16string> names;
    for (uint32_t i = 0;; ++i) {
        const std::u16string file = InfoFileName(files.folder, i);
        // The first absent number ends the loop: with files 0, 1 and 3 the result holds two names.
        if (!files.Exists(file)) return names;
        names.push_back(files.OpenSection(file, u"PRINTJOB")->ReadText(u"JobName", 260));
    }
}

std::vector<std::u16string> QueueFixture::ListedNames(JobQueue& queue) {
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < queue.GetCount(); ++i) names.push_back(queue.GetJobAt(i)->GetJobName());
    return names;
}

}  // namespace klv::test
