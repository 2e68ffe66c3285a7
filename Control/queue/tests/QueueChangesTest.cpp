#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Control/queue/tests/QueueFixture.h"

namespace klv {
namespace {

using test::QueueFixture;
using Names = std::vector<std::u16string>;
using Renames = std::vector<std::pair<std::u16string, std::u16string>>;

class QueueChangesTest : public QueueFixture {
protected:
    // The renames of info files since the last call.
    Renames InfoRenames() {
        Renames renames;
        for (const auto& r : files.renames)
            if (r.first.rfind(u"~KLV", 0) == 0 && r.second.rfind(u"~KLV", 0) == 0) renames.push_back(r);
        files.renames.clear();
        return renames;
    }
    size_t FolderEntries() {
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::u8path(test::Native(files.folder))))
            ++entries;
        return entries;
    }
    // An info file written directly, as an earlier run of the queue left it.
    void WriteInfoFile(uint32_t position, const std::string& jobName, bool permanent) {
        char name[32];
        std::snprintf(name, sizeof name, "~KLV%03u.DAT", static_cast<unsigned>(position));
        files.WriteBytes(test::Utf16(name),
                         "[PRINTJOB]\nJobName=" + jobName + "\nPermanent=" + (permanent ? "1" : "0") + "\n");
    }
    bool SavesRunning(JobQueue& queue, const PrintJob& job) {
        ScopedLock hold(queue.Lock());
        return job.SavesRunning();
    }
    // The job's stream file name and its two thumbnails, made in the folder.
    std::u16string WithThumbnails(PrintJob& job) {
        const std::u16string stream = job.GetPrintFile();
        files.WriteBytes(stream.substr(stream.find_last_of(u'\\') + 1) + u".BMP", "bm");
        files.WriteBytes(stream.substr(stream.find_last_of(u'\\') + 1) + u"_1.BMP", "bm");
        return stream;
    }
};

TEST_F(QueueChangesTest, AddingToAnEmptyQueueWritesTheFirstInfoFile) {
    auto queue = LoadedQueue();
    const std::u16string spooled = SpoolJob(u"first");
    ASSERT_TRUE(queue->AddJob(spooled, 0, true));
    EXPECT_FALSE(files.Exists(spooled));  // moved, not copied
    EXPECT_EQ(InfoFileNames(), (Names{u"first"}));
    EXPECT_EQ(queue->GetSelectedIndex(), 1u);  // until the caller selects the new job
    PrintJob* job = queue->GetJobAt(0);
    EXPECT_TRUE(files.Exists(job->GetPrintFile()));
    EXPECT_EQ(job->GetPrintFile().rfind(files.folder + u"\\~", 0), 0u);
    EXPECT_EQ(job->GetPageCount(), 2);
    EXPECT_EQ(job->GetMachineID(), 41);
    EXPECT_EQ(job->GetFromMaterial(), 1);
    EXPECT_EQ(job->GetAdjustment(JobAdjustment::VectCutting), 7);  // INTENSITYADJ's third value
    EXPECT_EQ(job->GetSpoolFileTime().wYear, 2026);
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"PageCount"), u"2");
}

TEST_F(QueueChangesTest, CopiedJobsLeaveTheirSource) {
    auto queue = LoadedQueue();
    const std::u16string spooled = SpoolJob(u"copy");
    ASSERT_TRUE(queue->AddJob(spooled, 0, false));
    EXPECT_TRUE(files.Exists(spooled));
    EXPECT_FALSE(queue->AddJob(root + u"\\spool\\missing.TMP", 0, true));
    EXPECT_EQ(files.takeFailuresReported.load(), 0);
}

// An empty file cannot be mapped: no job, and the copy taken is dropped.
TEST_F(QueueChangesTest, AFileThatCannotBeReadIsNotQueued) {
    auto queue = LoadedQueue();
    files.WriteBytes(u"..\\spool\\junk.TMP", "");
    EXPECT_FALSE(queue->AddJob(root + u"\\spool\\junk.TMP", 0, false));
    EXPECT_EQ(queue->GetCount(), 0u);
    EXPECT_EQ(InfoFileNames(), Names{});
    EXPECT_EQ(FolderEntries(), 0u);
}

TEST_F(QueueChangesTest, InsertingAtTheFrontRenamesFromTheTopDown) {
    auto queue = QueueOf(3);
    InfoRenames();
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 4"), 0, true));
    EXPECT_EQ(InfoRenames(), (Renames{{u"~KLV002.DAT", u"~KLV003.DAT"},
                                      {u"~KLV001.DAT", u"~KLV002.DAT"},
                                      {u"~KLV000.DAT", u"~KLV001.DAT"}}));
    EXPECT_EQ(InfoFileNames(), (Names{u"job 4", u"job 3", u"job 2", u"job 1"}));
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"middle"), 2, true));
    EXPECT_EQ(InfoFileNames(), (Names{u"job 4", u"job 3", u"middle", u"job 2", u"job 1"}));
    EXPECT_EQ(ListedNames(*queue), InfoFileNames());
}

TEST_F(QueueChangesTest, DeletingRenumbersTheJobsBehind) {
    auto queue = QueueOf(4);
    InfoRenames();
    PrintJob* doomed = queue->GetJobAt(1);
    const std::u16string stream = WithThumbnails(*doomed);
    ASSERT_TRUE(queue->DeleteJob(1));
    EXPECT_EQ(InfoRenames(), (Renames{{u"~KLV002.DAT", u"~KLV001.DAT"}, {u"~KLV003.DAT", u"~KLV002.DAT"}}));
    EXPECT_EQ(InfoFileNames(), (Names{u"job 4", u"job 2", u"job 1"}));
    EXPECT_EQ(ListedNames(*queue), InfoFileNames());
    EXPECT_FALSE(files.Exists(stream));
    EXPECT_FALSE(files.Exists(stream + u".BMP"));
    EXPECT_FALSE(files.Exists(stream + u"_1.BMP"));
}

TEST_F(QueueChangesTest, DeletingTheSelectedFirstJobKeepsTheSelectionAtTheFront) {
    auto queue = QueueOf(2);
    queue->Select(0);
    ASSERT_TRUE(queue->DeleteJob(0));
    EXPECT_EQ(queue->GetSelectedIndex(), 0u);
}

TEST_F(QueueChangesTest, TrimmingDropsTheOldestTemporaryJob) {
    files.hasQueueSize = true;
    files.storedQueueSize = 3;
    auto queue = QueueOf(3);
    const std::u16string oldest = WithThumbnails(*queue->GetJobAt(2));
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 4"), 0, true));
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3", u"job 2"}));
    EXPECT_EQ(InfoFileNames(), ListedNames(*queue));
    EXPECT_FALSE(files.Exists(oldest));
    EXPECT_FALSE(files.Exists(oldest + u".BMP"));
    EXPECT_FALSE(files.Exists(oldest + u"_1.BMP"));
}

// Permanent jobs survive trimming: the queue grows beyond its size, and
// every info file keeps its job (the shift used to stop at the queue size
// and delete the info file there).
TEST_F(QueueChangesTest, PermanentJobsAreNeverTrimmed) {
    files.hasQueueSize = true;
    files.storedQueueSize = 3;
    auto queue = QueueOf(3, true);
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 4"), 0, true));
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3", u"job 2", u"job 1"}));
    queue->GetJobAt(0)->SetPermanent(1);
    queue->GetJobAt(0)->SavePermanent(queue->GetInfoFileName(0));
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 5"), 0, true));
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 5", u"job 4", u"job 3", u"job 2", u"job 1"}));
    EXPECT_EQ(InfoFileNames(), ListedNames(*queue));
}

// The queue has grown past 2000 jobs under a larger stored size. The size
// used to be cut to 2000: the first arrival then deleted the info file of the
// job at 2000 (a permanent one), and the jobs behind it sat after a gap,
// never listed again.
TEST_F(QueueChangesTest, AStoredSizeAboveTwoThousandKeepsEveryJob) {
    constexpr uint32_t kStoredSize = 5000;
    constexpr uint32_t kOnDisk = 2003;
    constexpr uint32_t kPermanentAt = 2000;
    constexpr int kLoadWaitMs = 60000;  // thousands of files on a loaded machine
    files.hasQueueSize = true;
    files.storedQueueSize = kStoredSize;
    files.PrepareFolder(files.folder);
    for (uint32_t i = 0; i < kOnDisk; ++i)
        WriteInfoFile(i, i == kPermanentAt ? "kept" : "job " + std::to_string(i), i == kPermanentAt);
    auto queue = std::make_unique<JobQueue>(host);
    for (int i = 0; i < kLoadWaitMs && !queue->IsLoaded(); ++i) files.Sleep(1);
    ASSERT_TRUE(queue->IsLoaded());
    ASSERT_EQ(queue->GetCount(), kOnDisk);

    ASSERT_TRUE(queue->AddJob(SpoolJob(u"new"), 0, true));
    EXPECT_EQ(queue->GetCount(), kOnDisk + 1);
    EXPECT_EQ(queue->GetJobAt(kPermanentAt + 1)->GetJobName(), u"kept");
    const Names onDisk = InfoFileNames();
    EXPECT_EQ(onDisk.size(), kOnDisk + 1);
    EXPECT_TRUE(onDisk == ListedNames(*queue));  // (not printed: thousands of names)
}

TEST_F(QueueChangesTest, ARunningJobOfAnAllPermanentQueueRefusesNewJobs) {
    auto queue = QueueOf(2, true);
    queue->Select(0);
    queue->ProcessSelected();
    EXPECT_FALSE(queue->AddJob(SpoolJob(u"refused"), 0, true));
    queue->SetMode(kQueueIdle);
    EXPECT_TRUE(queue->AddJob(SpoolJob(u"taken"), 0, true));
}

// Deleting a job in front of the running or shown one used to leave Active
// and Displayed on the old numbers: the run's state went to another record.
TEST_F(QueueChangesTest, DeletingAJobInFrontKeepsTheActiveAndDisplayedRecords) {
    auto queue = QueueOf(4);
    queue->Select(2);
    queue->ProcessSelected();
    PrintJob* running = queue->GetActiveJob();
    ASSERT_TRUE(queue->DeleteJob(0));
    EXPECT_EQ(queue->GetActiveJob(), running);
    EXPECT_FALSE(queue->DeleteJob(queue->GetActiveIndex()));
    queue->SetMode(kQueueIdle);
    queue->Select(2);
    queue->DisplaySelected();
    PrintJob* shown = queue->GetDisplayedJob();
    ASSERT_TRUE(queue->DeleteJob(1));
    EXPECT_EQ(queue->GetDisplayedJob(), shown);
    EXPECT_FALSE(queue->DeleteJob(queue->GetDisplayedIndex()));
}

// The oldest temporary job may be the running one: it stays, and the next
// older temporary job goes instead.
TEST_F(QueueChangesTest, TrimmingNeverRemovesTheActiveOrDisplayedJob) {
    files.hasQueueSize = true;
    files.storedQueueSize = 3;
    for (int32_t mode : {kQueueProcessing, kQueueStopped, kQueueDisplaying}) {
        auto queue = QueueOf(3);
        queue->Select(2);
        if (mode == kQueueDisplaying)
            queue->DisplaySelected();
        else
            queue->ProcessSelected();
        if (mode == kQueueStopped) queue->SetMode(kQueueStopped);
        PrintJob* busy = mode == kQueueDisplaying ? queue->GetDisplayedJob() : queue->GetActiveJob();
        ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 4"), 0, true));
        EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3", u"job 1"})) << mode;
        EXPECT_EQ(InfoFileNames(), ListedNames(*queue));
        EXPECT_EQ(mode == kQueueDisplaying ? queue->GetDisplayedJob() : queue->GetActiveJob(), busy);
        queue->SetMode(kQueueIdle);
        while (queue->GetCount() > 0) queue->DeleteJob(0);
    }
}

// "PrintFile" comes from an info file in the shared folder: deleting the job
// must not delete a file elsewhere.
TEST_F(QueueChangesTest, OnlyFilesInsideTheQueueFolderAreDeleted) {
    { auto queue = QueueOf(2); }
    const std::u16string precious = root + u"\\precious.txt";
    for (const std::u16string& printFile :
         {precious, files.folder + u"\\..\\precious.txt", files.folder + u"/../precious.txt"}) {
        files.WriteBytes(u"..\\precious.txt", "keep");
        files.WriteBytes(u"..\\precious.txt.BMP", "keep");
        files.OpenSection(files.In(u"~KLV000.DAT"), u"PRINTJOB")->WriteText(u"PrintFile", printFile);
        auto queue = LoadedQueue();
        ASSERT_EQ(queue->GetJobAt(0)->GetPrintFile(), printFile);
        EXPECT_FALSE(queue->CopyThumbnails(files.In(u"~KLV001.DAT"), 0));
        ASSERT_TRUE(queue->DeleteJob(0));
        EXPECT_EQ(files.ReadBytes(u"..\\precious.txt"), "keep");
        EXPECT_EQ(files.ReadBytes(u"..\\precious.txt.BMP"), "keep");
        ASSERT_TRUE(queue->AddJob(SpoolJob(u"front"), 0, true));
    }
}

TEST_F(QueueChangesTest, DeletingTemporaryJobsKeepsThePermanentOnes) {
    auto queue = QueueOf(5);
    for (uint32_t i : {1u, 3u}) {
        queue->GetJobAt(i)->SetPermanent(1);
        queue->GetJobAt(i)->SavePermanent(queue->GetInfoFileName(i));
    }
    queue->DeleteTemporaryJobs();
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 2"}));
    EXPECT_EQ(InfoFileNames(), ListedNames(*queue));
}

TEST_F(QueueChangesTest, ChangingTheSizeStoresItAndReadsTheFolderAgain) {
    auto queue = QueueOf(3);
    EXPECT_TRUE(queue->SetQueueSize(2));
    WaitLoaded(*queue);
    EXPECT_EQ(files.storedQueueSize, 2u);
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 3", u"job 2"}));  // the third info file stays on disk
    EXPECT_TRUE(files.Has(u"~KLV002.DAT"));
    EXPECT_TRUE(queue->SetQueueSize(2001));
    EXPECT_TRUE(queue->SetQueueSize(0));
    WaitLoaded(*queue);
    EXPECT_EQ(queue->GetQueueSize(), 2u);
    EXPECT_EQ(queue->GetCount(), 2u);
}

// Reading the folder again releases every record: while a job runs the
// queue keeps its list and reads the folder when it is idle again.
TEST_F(QueueChangesTest, ChangingTheSizeWhileAJobRunsKeepsItsRecord) {
    auto queue = QueueOf(3);
    queue->Select(1);
    queue->ProcessSelected();
    PrintJob* running = queue->GetActiveJob();
    EXPECT_TRUE(queue->SetQueueSize(10));
    EXPECT_EQ(queue->GetCount(), 3u);
    EXPECT_EQ(queue->GetActiveJob(), running);
    EXPECT_EQ(running->GetState(), kJobActive);
    queue->SetMode(kQueueIdle);
    WaitLoaded(*queue);
    EXPECT_EQ(queue->GetQueueSize(), 10u);
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 3", u"job 2", u"job 1"}));
}

// A size set while a job runs takes effect at once: the folder is read again
// past the jobs listed and jobs past the new size leave the list, but never
// the record the machine works on. The reading used to wait for the next
// return to idle.
TEST_F(QueueChangesTest, ChangingTheSizeWhileAJobRunsReadsTheFolderAroundItsRecord) {
    auto queue = QueueOf(4);
    ASSERT_TRUE(queue->SetQueueSize(2));
    WaitLoaded(*queue);
    ASSERT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3"}));
    queue->Select(1);
    queue->ProcessSelected();
    PrintJob* running = queue->GetActiveJob();

    EXPECT_TRUE(queue->SetQueueSize(10));
    WaitLoaded(*queue);
    EXPECT_EQ(queue->GetQueueSize(), 10u);
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3", u"job 2", u"job 1"}));
    EXPECT_EQ(queue->GetActiveJob(), running);
    EXPECT_EQ(running->GetState(), kJobActive);

    EXPECT_TRUE(queue->SetQueueSize(1));
    WaitLoaded(*queue);
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 4", u"job 3"}));  // up to the running job
    EXPECT_EQ(queue->GetActiveJob(), running);
    queue->SetMode(kQueueIdle);
    WaitLoaded(*queue);
    EXPECT_EQ(queue->GetActiveJob(), running);
}

// The end of an estimate takes the shown job, returns the queue to idle and
// then stores the estimate through the record. A size set while the job was
// shown used to read the folder again at that mode change, freeing the
// record under its caller.
TEST_F(QueueChangesTest, NoModeChangeFreesARecordItsCallerHolds) {
    auto queue = QueueOf(3);
    queue->Select(1);
    queue->DisplaySelected();
    PrintJob* shown = queue->GetDisplayedJob();
    EXPECT_TRUE(queue->SetQueueSize(10));
    WaitLoaded(*queue);
    queue->SetMode(kQueueIdle);
    WaitLoaded(*queue);
    shown->SetEstimatedTime(1234);
    shown->SaveEstimatedTime(queue->GetInfoFileName(1));
    EXPECT_EQ(queue->GetJobAt(1), shown);
    EXPECT_EQ(files.Key(u"~KLV001.DAT", u"EstimatdTime"), u"1234");
}

// A rename that fails while renumbering used to release every record, the
// running one included.
TEST_F(QueueChangesTest, AFailedRenameWhileAJobRunsKeepsTheRecords) {
    auto queue = QueueOf(4);
    queue->Select(3);
    queue->ProcessSelected();
    PrintJob* running = queue->GetActiveJob();
    files.failRenameTo = u"~KLV001.DAT";
    ASSERT_TRUE(queue->DeleteJob(0));
    EXPECT_EQ(queue->GetActiveJob(), running);
    EXPECT_EQ(ListedNames(*queue), (Names{u"job 3", u"job 2", u"job 1"}));
    EXPECT_EQ(InfoFileNames(), ListedNames(*queue));
}

// The same failure with no job running used to empty the list: the next
// arrival wrote "~KLV000.DAT" over a job that was still there, and after a
// restart one job of four was listed.
TEST_F(QueueChangesTest, AFailedRenameWhileIdleLosesNoJob) {
    auto queue = QueueOf(5);
    files.failRenameTo = u"~KLV001.DAT";
    ASSERT_TRUE(queue->DeleteJob(0));
    const Names left{u"job 4", u"job 3", u"job 2", u"job 1"};
    EXPECT_EQ(ListedNames(*queue), left);
    EXPECT_EQ(InfoFileNames(), left);

    ASSERT_TRUE(queue->AddJob(SpoolJob(u"job 6"), 0, true));
    queue.reset();
    const Names all{u"job 6", u"job 4", u"job 3", u"job 2", u"job 1"};
    EXPECT_EQ(InfoFileNames(), all);
    auto again = LoadedQueue();
    EXPECT_EQ(ListedNames(*again), all);
}

// A background save writes a file of its own and puts it in place under
// the lock: it used to write "~KLV%03u.DAT" by the position it was given,
// over the info file of whichever job had moved there meanwhile, and to
// read a record already freed.
TEST_F(QueueChangesTest, BackgroundSavesLandWhereTheirJobIsWhenTheyEnd) {
    // The save of a job file (not an info file) stops at its first key
    // until the test lets it go on.
    std::atomic<bool> holding{true}, held{false};
    files.beforeWrite = [&](const std::u16string& file, std::u16string_view key) {
        if (file.find(u"~KLV") != std::u16string::npos || key != u"PrintFile") return;
        held = true;
        while (holding) files.Sleep(1);
    };
    auto release = [&] { holding = false; };
    auto waitHeld = [&] {
        while (!held) files.Sleep(1);
        held = false;
    };
    {
        // The saved job moves from position 2 to 1 while it is written.
        auto queue = QueueOf(3);
        queue->GetJobAt(2)->SetJobName(u"job 1 saved");
        ASSERT_TRUE(queue->SaveInBackground(2));
        waitHeld();
        ASSERT_TRUE(queue->DeleteJob(0));
        release();
    }  // the queue waits for its saves
    EXPECT_EQ(InfoFileNames(), (Names{u"job 2", u"job 1 saved"}));

    holding = true;
    {
        // The saved job is deleted while it is written: the save lands
        // nowhere and the record is freed after it.
        auto queue = LoadedQueue();
        ASSERT_TRUE(queue->SaveInBackground(0));
        waitHeld();
        ASSERT_TRUE(queue->DeleteJob(0));
        release();
    }
    EXPECT_EQ(InfoFileNames(), (Names{u"job 1 saved"}));
    EXPECT_EQ(FolderEntries(), 2u);  // its info file and its stream file: no save is left behind
}

// A background save writes the whole file under a name of its own and then
// puts it in place. A single key written meanwhile used to be lost under the
// older copy: a job made permanent while its record saved became temporary
// again, and could be trimmed.
TEST_F(QueueChangesTest, SingleKeysWrittenDuringABackgroundSaveAreKept) {
    // The save of a job file (not an info file) stops once it has taken its
    // values, until the test lets it go on.
    std::atomic<bool> holding{false}, held{false};
    files.beforeWrite = [&](const std::u16string& file, std::u16string_view key) {
        if (!holding || file.find(u"~KLV") != std::u16string::npos || key != u"PenParam7") return;
        held = true;
        while (holding) files.Sleep(1);
    };
    using Write = void (*)(PrintJob&, const std::u16string&);
    const struct {
        const char16_t* key;
        const char16_t* value;
        Write write;
    } cases[] = {
        {u"Permanent", u"1",
         [](PrintJob& j, const std::u16string& f) { j.SetPermanent(1), j.SavePermanent(f); }},
        {u"Timer", u"4321", [](PrintJob& j, const std::u16string& f) { j.SetTimer(4321), j.SaveTimer(f); }},
        {u"EstimatdTime", u"987",
         [](PrintJob& j, const std::u16string& f) { j.SetEstimatedTime(987), j.SaveEstimatedTime(f); }},
        {u"rcZoom", u"1 2 3 4",
         [](PrintJob& j, const std::u16string& f) {
             j.SetZoomRect({1, 2, 3, 4}), j.SaveZoomRect(f);
         }},
        {u"rcZoomOptimal", u"5 6 7 8",
         [](PrintJob& j, const std::u16string& f) {
             j.SetOptimalZoomRect({5, 6, 7, 8}), j.SaveOptimalZoomRect(f);
         }},
        {u"Relocation", u"9 10",
         [](PrintJob& j, const std::u16string& f) {
             j.SetRelocation({9, 10}), j.SaveRelocation(f);
         }},
        {u"DisplayedAxes", u"11 12",
         [](PrintJob& j, const std::u16string& f) {
             j.SetDisplayedAxes({11, 12}), j.SaveDisplayedAxes(f);
         }},
        {u"Timer1", u"55",
         [](PrintJob& j, const std::u16string& f) {
             int32_t page = 0;
             j.StepPage(kNextPage, page);
             j.SetTimer(55);
             j.SaveTimer(f);
             j.StepPage(kFirstPage, page);
         }},
    };
    auto queue = QueueOf(2);
    PrintJob* job = queue->GetJobAt(1);
    const std::u16string info = queue->GetInfoFileName(1);
    for (const auto& c : cases) {
        holding = true;
        ASSERT_TRUE(queue->SaveInBackground(1));
        while (!held) files.Sleep(1);
        held = false;
        c.write(*job, info);
        holding = false;
        while (SavesRunning(*queue, *job)) files.Sleep(1);
        EXPECT_EQ(files.Key(u"~KLV001.DAT", c.key), c.value) << test::Native(c.key);
    }
    // What every save took from the record is there too.
    EXPECT_EQ(files.Key(u"~KLV001.DAT", u"JobName"), u"job 1");
}

// Another program may hold an info file open for a moment, and the system
// then refuses to replace it. A background save used to drop its copy at the
// first refusal without a word: it now tries again for a while, and a save
// that still cannot land is counted as failed and leaves no copy behind.
TEST_F(QueueChangesTest, ABackgroundSaveTheSystemRefusesForAWhileStillLands) {
    constexpr int kAlways = 1 << 30;
    const struct {
        int refusals;
        const char16_t* landed;
        uint32_t failed;
    } cases[] = {
        {1, u"saved", 0},
        {5, u"saved", 0},
        {kAlways, u"job 1", 1},
    };
    for (const auto& c : cases) {
        std::atomic<int> refusals{c.refusals};
        files.allowReplace = [&](const std::u16string&, const std::u16string&) { return refusals-- <= 0; };
        auto queue = QueueOf(1);
        const size_t entries = FolderEntries();
        queue->GetJobAt(0)->SetJobName(u"saved");
        ASSERT_TRUE(queue->SaveInBackground(0));
        while (SavesRunning(*queue, *queue->GetJobAt(0))) files.Sleep(1);
        EXPECT_EQ(files.Key(u"~KLV000.DAT", u"JobName"), c.landed) << c.refusals;
        EXPECT_EQ(queue->FailedSaves(), c.failed) << c.refusals;
        EXPECT_EQ(FolderEntries(), entries) << c.refusals;  // no copy is left behind
        files.allowReplace = nullptr;
        ASSERT_TRUE(queue->DeleteJob(0));
    }
}

// Two saves of one job: the older one's copy is refused for a while, and the
// newer one lands meanwhile. Once the older copy could be placed it must not
// land over the newer one.
TEST_F(QueueChangesTest, AnOlderBackgroundSaveNeverLandsOverANewerOne) {
    auto queue = QueueOf(1);
    PrintJob* job = queue->GetJobAt(0);
    std::atomic<bool> holdOlder{true}, olderRefused{false};
    files.allowReplace = [&](const std::u16string& from, const std::u16string&) {
        if (files.Key(from.substr(from.find_last_of(u'\\') + 1), u"JobName") != u"older") return true;
        olderRefused = true;
        return !holdOlder.load();
    };
    job->SetJobName(u"older");
    ASSERT_TRUE(queue->SaveInBackground(0));
    while (!olderRefused) files.Sleep(1);
    job->SetJobName(u"newer");
    ASSERT_TRUE(queue->SaveInBackground(0));
    while (files.Key(u"~KLV000.DAT", u"JobName") != u"newer") files.Sleep(1);
    holdOlder = false;
    while (SavesRunning(*queue, *job)) files.Sleep(1);
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"JobName"), u"newer");
    EXPECT_EQ(queue->FailedSaves(), 0u);
    files.allowReplace = nullptr;
}

TEST_F(QueueChangesTest, CopiesReplaceAJobsInfoFileAndThumbnails) {
    auto queue = QueueOf(2);
    files.WriteBytes(u"..\\saved.DAT", "");
    {
        auto section = files.OpenSection(root + u"\\saved.DAT", u"PRINTJOB");
        section->WriteText(u"JobName", u"saved");
    }
    EXPECT_TRUE(queue->CopyInfoFile(root + u"\\saved.DAT", 1));
    EXPECT_FALSE(queue->CopyInfoFile(root + u"\\saved.DAT", 2));
    EXPECT_EQ(InfoFileNames(), (Names{u"job 2", u"saved"}));
    files.WriteBytes(u"..\\x.BMP", "page 0");
    files.WriteBytes(u"..\\x_1.BMP", "page 1");
    ASSERT_TRUE(queue->CopyThumbnails(root + u"\\x.BMP", 0));
    const std::u16string stream = queue->GetJobAt(0)->GetPrintFile();
    const std::u16string name = stream.substr(stream.find_last_of(u'\\') + 1);
    EXPECT_EQ(files.ReadBytes(name + u".BMP"), "page 0");
    EXPECT_EQ(files.ReadBytes(name + u"_1.BMP"), "page 1");
    EXPECT_FALSE(queue->CopyThumbnails(root + u"\\x.BMP", 5));
}

}  // namespace
}  // namespace klv
