// The queue operations that change the list and the queue folder together:
// taking a job file in, keeping the number of jobs within the queue size,
// deleting jobs, changing the size and replacing a job's files. Throughout,
// the job at position i owns the info file with number i.
#include <new>

#include "Control/queue/ArrivingJob.h"
#include "Control/queue/JobQueue.h"
#include "Control/jobs/pages/NumberedFiles.h"
#include "Control/queue/QueueFolderPath.h"

namespace klv {

namespace {

constexpr char16_t kThumbnailExtension[] = u".BMP";
constexpr char16_t kTempPrefix[] = u"~";

// The numbered-file helpers over the queue's files.
class NumberedFilesOf final : public NumberedFileSystem {
public:
    explicit NumberedFilesOf(JobFiles& files) : files_(files) {}
    bool Exists(const std::u16string& path) override { return files_.Exists(path); }
    void Copy(const std::u16string& from, const std::u16string& to) override { files_.Copy(from, to); }
    void Delete(const std::u16string& path) override { files_.Delete(path); }

private:
    JobFiles& files_;
};

}  // namespace

void JobQueue::PrepareFolder() {
    if (!folder_.empty()) host_.platform->PrepareFolder(folder_);
}

// A job the machine works on: the running or stopped job, or the shown one.
bool JobQueue::BusyWith(uint32_t position) {
    uint32_t busy = 0;
    return BusyPosition(busy) && busy == position;
}

bool JobQueue::AddJob(const std::u16string& path, uint32_t position, bool move) {
    JobFiles& files = *host_.files;
    if (folder_.empty() || !files.Exists(path)) return false;

    // Refused when the queue holds only permanent jobs and the position a
    // trim would take is the job the machine works on.
    const uint32_t temporary = CountNonPermanent();
    {
        ScopedLock hold(lock_);
        const uint32_t dropped = LastNonPermanentIndex();
        if (temporary == 0 && ((state_.mode == kQueueProcessing && dropped == state_.active) ||
                               (state_.mode == kQueueDisplaying && dropped == state_.displayed)))
            return false;
    }

    // The slow work without the lock: the new record is nobody else's yet.
    const std::u16string taken = files.MakeUniqueFile(folder_, kTempPrefix);
    if (taken.empty()) {
        host_.platform->ReportTakeFailure();
        return false;
    }
    DeleteJobFile(taken);
    if (!(move ? files.Rename(path, taken) : files.Copy(path, taken))) {
        host_.platform->ReportTakeFailure();
        return false;
    }
    std::string narrow;
    auto* job = new (std::nothrow) PrintJob(&lock_, &host_);
    if (job == nullptr || !files.NarrowName(taken, narrow) || !ReadArrivingJob(narrow, *job)) {
        delete job;
        // A copy is dropped again (the source is still there); a moved file
        // stays, so that the job's bytes are never lost.
        if (!move) DeleteJobFile(taken);
        return false;
    }
    job->SetPrintFile(taken);
    job->UpdateSpoolFileTime();
    job->SetSaveTarget(this);

    ScopedLock hold(lock_);
    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    if (position > count) position = count;
    ShiftInfoFilesUp(position);
    job->WriteInfoFile(GetInfoFileName(position));
    state_.jobs.insert(state_.jobs.begin() + position, job);
    // The running and the shown job follow their records.
    if (state_.active >= position) ++state_.active;
    if (state_.displayed >= position) ++state_.displayed;
    if (state_.jobs.size() > state_.queueSize) TrimQueue(position);
    if (state_.selected < state_.queueSize) ++state_.selected;
    return true;
}

void JobQueue::ShiftInfoFilesUp(uint32_t position) {
    JobFiles& files = *host_.files;
    ScopedLock hold(lock_);
    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    // Every info file from the position on moves up by one, the last first.
    for (uint32_t k = count; k > position; --k) {
        const std::u16string target = GetInfoFileName(k);
        if (files.Exists(target)) files.Delete(target);
        const std::u16string source = GetInfoFileName(k - 1);
        if (files.Exists(source)) files.Rename(source, target);
    }
}

void JobQueue::TrimQueue(uint32_t added) {
    JobFiles& files = *host_.files;
    ScopedLock hold(lock_);
    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    // The oldest temporary job goes; never the one just added, nor the job
    // the machine works on. Without one the queue stays above its size.
    uint32_t victim = count;
    for (uint32_t i = count; i-- > 0;) {
        if (i == added || BusyWith(i) || state_.jobs[i]->GetPermanent() != 0) continue;
        victim = i;
        break;
    }
    if (victim == count) return;
    if (victim + 1 < count) {
        for (uint32_t b = victim; b + 1 < state_.jobs.size(); ++b) {
            const std::u16string target = GetInfoFileName(b);
            if (files.Exists(target)) files.Delete(target);
            files.Rename(GetInfoFileName(b + 1), target);
        }
    } else {
        DeleteJobFile(GetInfoFileName(count - 1));
    }
    PrintJob* job = state_.jobs[victim];
    DeleteJobFiles(*job, false, victim);
    state_.jobs.erase(state_.jobs.begin() + victim);
    ReleaseRecord(job);
    if (state_.active > victim) --state_.active;
    if (state_.displayed > victim) --state_.displayed;
}

// The job's stream file and its thumbnails, and its info file when asked.
// The stream file's name comes from the info file, which any signed-in user
// may change: only files directly inside the queue folder are touched.
void JobQueue::DeleteJobFiles(const PrintJob& job, bool withInfoFile, uint32_t position) {
    const std::u16string& stream = job.GetPrintFile();
    const bool ours = InQueueFolder(stream);
    if (ours) {
        // Page 0's thumbnail and the current page's (the numbered ones
        // follow), so that no thumbnail outlives its job.
        DeleteJobFile(stream);
        DeleteJobFile(job.GetThumbnailName(0));
        DeleteJobFile(job.GetThumbnailName(-1));
    }
    if (withInfoFile) DeleteJobFile(GetInfoFileName(position));
    if (ours) {
        NumberedFilesOf numbered(*host_.files);
        DeleteNumberedFiles(job.GetThumbnailName(0), kThumbnailExtension, numbered);
    }
}

bool JobQueue::DeleteJob(uint32_t position) {
    JobFiles& files = *host_.files;
    ScopedLock hold(lock_);
    if (position >= state_.jobs.size()) return false;
    if ((state_.mode == kQueueProcessing && position == state_.active) ||
        (state_.mode == kQueueDisplaying && position == state_.displayed))
        return false;

    PrintJob* job = state_.jobs[position];
    DeleteJobFiles(*job, true, position);
    state_.jobs.erase(state_.jobs.begin() + position);
    ReleaseRecord(job);

    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    if (position == state_.selected) {
        state_.selected = position - 1;
        if (state_.selected > count) state_.selected = 0;
    }
    // The stopped job is gone: nothing is left to resume.
    if (position == state_.active && state_.mode == kQueueStopped) state_.mode = kQueueIdle;
    // The running and the shown job keep their records.
    if (state_.active > position) --state_.active;
    if (state_.displayed > position) --state_.displayed;

    for (uint32_t k = position; k < count; ++k) {
        const std::u16string target = GetInfoFileName(k);
        if (files.Exists(target)) files.Delete(target);
        if (files.Rename(GetInfoFileName(k + 1), target)) continue;
        // The files no longer match the list. The list is kept, whether a job
        // runs or not, and the info files from here on are written afresh:
        // an emptied list would let the next arrival write over a job that
        // is still in the folder.
        PrepareFolder();
        RewriteInfoFilesFrom(k);
        break;
    }
    return true;
}

void JobQueue::RewriteInfoFilesFrom(uint32_t position) {
    ScopedLock hold(lock_);
    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    for (uint32_t i = position; i < count; ++i) {
        // A record being saved lands where it belongs when its save ends.
        if (!state_.jobs[i]->SavesRunning()) state_.jobs[i]->WriteInfoFile(GetInfoFileName(i));
    }
    DeleteJobFile(GetInfoFileName(count));
}

void JobQueue::DeleteTemporaryJobs() {
    ScopedLock hold(lock_);
    uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    for (uint32_t i = 0; i < count;) {
        if (state_.jobs[i]->GetPermanent() == 0 && DeleteJob(i))
            --count;
        else
            ++i;
    }
}

bool JobQueue::SetQueueSize(uint32_t size) {
    {
        ScopedLock hold(lock_);
        if (size >= kQueueSizeMin && size <= kQueueSizeMax) {
            state_.queueSize = size;
            host_.platform->WriteQueueSize(size);
        }
    }
    return ReadFolderAgain();
}

bool JobQueue::CopyInfoFile(const std::u16string& path, uint32_t position) {
    ScopedLock hold(lock_);
    if (position >= state_.jobs.size()) return false;
    return host_.files->Copy(path, GetInfoFileName(position));
}

bool JobQueue::CopyThumbnails(const std::u16string& bitmapFile, uint32_t position) {
    ScopedLock hold(lock_);
    if (position >= state_.jobs.size()) return false;
    const std::u16string target = state_.jobs[position]->GetThumbnailName(-1);
    if (!InQueueFolder(target) || !host_.files->Copy(bitmapFile, target)) return false;
    NumberedFilesOf numbered(*host_.files);
    DeleteNumberedFiles(target, kThumbnailExtension, numbered);
    CopyNumberedFiles(bitmapFile, target, kThumbnailExtension, numbered);
    return true;
}

}  // namespace klv
