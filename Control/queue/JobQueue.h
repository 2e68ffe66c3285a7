#pragma once
// The control panel's one list of print jobs, newest first, mirrored in the
// queue folder: the job at position i owns the info file "~KLV%03u.DAT" with
// i, and its stream file and thumbnails lie in the folder under the job's own
// temporary name. The queue knows the selected job (what the views show), the
// active job (the one being run, or stopped) and the displayed job (shown on
// the machine without running), and a mode that says which is in force.
//
// One recursive lock guards every field and is lent to every record.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "common/framework/CriticalSection.h"
#include "Control/queue/PrintJob.h"
#include "Control/queue/QueueHost.h"

// The spooler's header names its AddJob function by a macro, which would
// rename the queue's operation in files that include both; code that needs
// the spooler's function calls AddJobW.
#ifdef AddJob
#undef AddJob
#endif

namespace klv {

enum QueueMode : int32_t {
    kQueueIdle = 0,
    kQueueProcessing = 1,  // the active job runs
    kQueueStopped = 2,     // the active job is paused or stopped
    kQueueDisplaying = 3,  // the displayed job is shown on the machine
};

constexpr uint32_t kQueueSizeDefault = 2000;  // jobs kept when no size is stored
constexpr uint32_t kQueueSizeMax = 2000;      // the largest size the size setting takes
constexpr uint32_t kQueueSizeMin = 1;         // a queue of no job cannot take one

class JobQueue final : public JobSaveTarget {
public:
    // The process-wide queue, made on the first call with the host given
    // then (later calls may pass null) and destroyed at process exit.
    static JobQueue& Instance(const QueueHost* host = nullptr);

    // Reads "QueueSize", prepares the folder and starts loading it.
    explicit JobQueue(const QueueHost& host);
    // Stops the load and waits for it and for the records' background saves.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    uint32_t GetCount();
    bool IsEmpty();
    bool IsLoaded();
    uint32_t GetQueueSize();
    int32_t GetMode();
    bool IsProcessing();
    bool IsDisplaying();
    const std::u16string& GetFolder() const { return folder_; }
    // The queue's lock, for callers that read a position and its record
    // together (it is recursive).
    CriticalSection& Lock() { return lock_; }

    uint32_t GetSelectedIndex();
    uint32_t GetActiveIndex();
    uint32_t GetDisplayedIndex();
    // The record at the position, or the placeholder job; never null.
    // Pointers stay valid until the record leaves the list.
    PrintJob* GetSelectedJob();
    PrintJob* GetActiveJob();
    PrintJob* GetDisplayedJob();
    PrintJob* GetJobAt(uint32_t position);
    static PrintJob& Placeholder();
    int32_t GetSelectedPage();
    int32_t GetActivePage();
    int32_t GetDisplayedPage();
    bool SelectionIsActive();
    bool SelectionIsDisplayed();
    bool IsFirstSelected();
    bool IsLastSelected();

    void SelectPrevious();
    void SelectNext();
    void Select(uint32_t position);
    void SetActiveJob(uint32_t position);
    void ProcessSelected();
    void SetDisplayedJob(uint32_t position);
    void DisplaySelected();
    void SetMode(int32_t mode);

    uint32_t LastNonPermanentIndex();
    uint32_t CountNonPermanent();
    std::u16string GetInfoFileName(uint32_t position) const;
    void ClearAll();
    // Loading again on the load thread; the mode returns to idle. The
    // record the machine works on is kept.
    bool Reload();
    // Deletes a file when it is there; false when there was none.
    bool DeleteJobFile(const std::u16string& path);

    // Adding, trimming and deleting jobs.
    bool AddJob(const std::u16string& path, uint32_t position, bool move);
    bool DeleteJob(uint32_t position);
    void DeleteTemporaryJobs();
    bool SetQueueSize(uint32_t size);
    bool CopyInfoFile(const std::u16string& path, uint32_t position);
    bool CopyThumbnails(const std::u16string& bitmapFile, uint32_t position);
    // Saves the record at the position on a thread (the front panel's save
    // request); false when there is no such record or no thread started.
    bool SaveInBackground(uint32_t position);
    // The background saves that could not put their copy in place of the
    // info file, which kept what it held.
    uint32_t FailedSaves() const { return failedSaves_.load(); }

    // JobSaveTarget.
    std::u16string InfoFileOf(const PrintJob& job) override;
    void SaveStarted() override;
    void SaveEnded(bool failed) override;

private:
    // The list and the positions; guarded by lock_.
    struct State {
        uint32_t queueSize = kQueueSizeDefault;
        uint32_t selected = 0;
        uint32_t active = 0;
        uint32_t displayed = 0;
        int32_t mode = kQueueIdle;
        std::deque<PrintJob*> jobs;  // owned
        int32_t loaded = 0;
        int32_t stopLoad = 0;
        uint32_t loadGeneration = 0;  // a later load makes an earlier one stale
    };

    static void LoadThread(void* queue);
    // A fresh load empties the list and reads the folder from the first
    // info file; a load that keeps the list reads on past its last job.
    void LoadAll(uint32_t generation, bool keepList);
    bool StartLoad(bool keepList);
    // Reads the folder again up to the queue size, keeping the record the
    // machine works on (and the jobs before it) when there is one.
    bool ReadFolderAgain();
    // The position of the running, stopped or shown job; none when idle.
    bool BusyPosition(uint32_t& position);
    void OnSelectionChanged();
    PrintJob* JobAt(uint32_t position);  // null when not in the list
    int32_t StatePageOf(uint32_t position);
    void ReleaseRecord(PrintJob* job);
    void PrepareFolder();
    bool BusyWith(uint32_t position);
    // Renaming, trimming and deleting files (under the lock).
    void ShiftInfoFilesUp(uint32_t position);
    void TrimQueue(uint32_t added);
    void DeleteJobFiles(const PrintJob& job, bool withInfoFile, uint32_t position);
    bool InQueueFolder(const std::u16string& path) const;
    void RewriteInfoFilesFrom(uint32_t position);

    const QueueHost host_;
    std::u16string folder_;  // empty when the machine-wide data folder is unknown
    CriticalSection lock_;
    State state_;
    std::atomic<int32_t> loadThreadRunning_{0};
    std::atomic<int32_t> savesRunning_{0};
    std::atomic<uint32_t> failedSaves_{0};
};

}  // namespace klv
