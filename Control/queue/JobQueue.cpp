// The queue's list, positions and modes, and the loading of the folder.
#include "Control/queue/JobQueue.h"

#include <new>

#include "Control/queue/NullQueueHost.h"
#include "Control/queue/QueueFolderPath.h"

namespace klv {

namespace {

constexpr uint32_t kStopPollMs = 10;  // how often destruction looks at the load and save threads

// One load of the folder; a later load makes an earlier one stale.
struct LoadRequest {
    JobQueue* queue;
    uint32_t generation;
    bool keepList;
};

}  // namespace

JobQueue& JobQueue::Instance(const QueueHost* host) {
    static NullQueueHost none;
    static const QueueHost noHost = none.Host();
    static JobQueue queue(host != nullptr ? *host : noHost);
    return queue;
}

PrintJob& JobQueue::Placeholder() {
    static PrintJob placeholder(&ProcessWideLock());
    return placeholder;
}

JobQueue::JobQueue(const QueueHost& host) : host_(host) {
    uint32_t stored = 0;
    // A stored size is used as it is, above what the size setting offers
    // too: the queue may have grown that far, and a smaller size would leave
    // its older jobs behind a gap in the numbering. Only a size that keeps no
    // job is refused.
    if (host_.platform->ReadQueueSize(stored) && stored >= kQueueSizeMin) state_.queueSize = stored;
    std::u16string folder;
    if (host_.platform->QueueFolder(folder)) {
        host_.platform->PrepareFolder(folder);
        folder_ = folder;
    }
    StartLoad(false);
    OnSelectionChanged();
    SetMode(kQueueIdle);
}

JobQueue::~JobQueue() {
    lock_.LockedWrite(state_.stopLoad, 1);
    while (loadThreadRunning_.load() > 0) host_.platform->Sleep(kStopPollMs);
    while (savesRunning_.load() > 0) host_.platform->Sleep(kStopPollMs);
    ClearAll();
}

uint32_t JobQueue::GetCount() {
    ScopedLock hold(lock_);
    return static_cast<uint32_t>(state_.jobs.size());
}
bool JobQueue::IsEmpty() { return GetCount() == 0; }
bool JobQueue::IsLoaded() { return lock_.LockedRead(state_.loaded) != 0; }
uint32_t JobQueue::GetQueueSize() { return lock_.LockedRead(state_.queueSize); }
int32_t JobQueue::GetMode() { return lock_.LockedRead(state_.mode); }
bool JobQueue::IsProcessing() { return GetMode() == kQueueProcessing; }
bool JobQueue::IsDisplaying() { return GetMode() == kQueueDisplaying; }
uint32_t JobQueue::GetSelectedIndex() { return lock_.LockedRead(state_.selected); }
uint32_t JobQueue::GetActiveIndex() { return lock_.LockedRead(state_.active); }
uint32_t JobQueue::GetDisplayedIndex() { return lock_.LockedRead(state_.displayed); }

PrintJob* JobQueue::JobAt(uint32_t position) {
    ScopedLock hold(lock_);
    return position < state_.jobs.size() ? state_.jobs[position] : nullptr;
}

PrintJob* JobQueue::GetJobAt(uint32_t position) {
    PrintJob* job = JobAt(position);
    return job != nullptr ? job : &Placeholder();
}

PrintJob* JobQueue::GetSelectedJob() {
    ScopedLock hold(lock_);
    return GetJobAt(state_.selected);
}
PrintJob* JobQueue::GetActiveJob() {
    ScopedLock hold(lock_);
    return GetJobAt(state_.active);
}
PrintJob* JobQueue::GetDisplayedJob() {
    ScopedLock hold(lock_);
    return GetJobAt(state_.displayed);
}

int32_t JobQueue::GetSelectedPage() {
    ScopedLock hold(lock_);
    return GetSelectedJob()->GetCurrentPage();
}
int32_t JobQueue::GetActivePage() {
    ScopedLock hold(lock_);
    return GetActiveJob()->GetStatePage();
}
int32_t JobQueue::GetDisplayedPage() {
    ScopedLock hold(lock_);
    return GetDisplayedJob()->GetStatePage();
}

bool JobQueue::SelectionIsActive() {
    ScopedLock hold(lock_);
    return state_.selected == state_.active &&
           GetSelectedJob()->GetCurrentPage() == GetActiveJob()->GetStatePage();
}

bool JobQueue::SelectionIsDisplayed() {
    ScopedLock hold(lock_);
    return state_.selected == state_.displayed &&
           GetSelectedJob()->GetCurrentPage() == GetDisplayedJob()->GetStatePage();
}

bool JobQueue::IsFirstSelected() {
    ScopedLock hold(lock_);
    return state_.jobs.empty() || state_.selected == 0;
}

bool JobQueue::IsLastSelected() {
    ScopedLock hold(lock_);
    return state_.jobs.empty() || state_.selected + 1 == state_.jobs.size();
}

void JobQueue::SelectPrevious() {
    {
        ScopedLock hold(lock_);
        if (state_.selected > 0) --state_.selected;
    }
    OnSelectionChanged();
}

void JobQueue::SelectNext() {
    {
        ScopedLock hold(lock_);
        if (state_.selected + 1 < state_.jobs.size()) ++state_.selected;
    }
    OnSelectionChanged();
}

void JobQueue::Select(uint32_t position) {
    {
        ScopedLock hold(lock_);
        if (position < state_.jobs.size()) state_.selected = position;
    }
    OnSelectionChanged();
}

void JobQueue::OnSelectionChanged() {
    ScopedLock hold(lock_);
    // The running job keeps the pen it runs with.
    if (state_.mode == kQueueProcessing && SelectionIsActive()) return;
    PrintJob* job = GetSelectedJob();
    job->SetCurrentPen(job->GetFirstColorIndex());
}

void JobQueue::SetActiveJob(uint32_t position) {
    ScopedLock hold(lock_);
    if (state_.active != state_.selected) GetActiveJob()->SetState(kJobIdle);
    state_.mode = kQueueProcessing;
    state_.active = position;
    GetActiveJob()->SetState(kJobActive);
}

void JobQueue::ProcessSelected() {
    ScopedLock hold(lock_);
    SetActiveJob(state_.selected);
}

void JobQueue::SetDisplayedJob(uint32_t position) {
    ScopedLock hold(lock_);
    if (state_.displayed != state_.selected) GetDisplayedJob()->SetState(kJobIdle);
    state_.mode = kQueueDisplaying;
    state_.displayed = position;
    GetDisplayedJob()->SetState(kJobDisplayed);
}

void JobQueue::DisplaySelected() {
    ScopedLock hold(lock_);
    SetDisplayedJob(state_.selected);
}

// Only the records' states change: callers hold records across a mode
// change (the end of an estimate stores its time through the shown job).
void JobQueue::SetMode(int32_t mode) {
    ScopedLock hold(lock_);
    const int32_t old = state_.mode;
    if (old == kQueueIdle && (mode == kQueueProcessing || mode == kQueueDisplaying))
        GetSelectedJob()->SetState(mode);
    else if (old == kQueueDisplaying && mode == kQueueIdle)
        GetDisplayedJob()->SetState(kJobIdle);
    else if ((old == kQueueProcessing || old == kQueueStopped) &&
             (mode == kQueueStopped || mode == kQueueIdle))
        GetActiveJob()->SetState(mode);
    state_.mode = mode;
}

uint32_t JobQueue::LastNonPermanentIndex() {
    ScopedLock hold(lock_);
    const uint32_t count = static_cast<uint32_t>(state_.jobs.size());
    const uint32_t top = count < state_.queueSize ? count : state_.queueSize;
    for (uint32_t i = top; i-- > 0;)
        if (state_.jobs[i]->GetPermanent() == 0) return i;
    return 0;
}

uint32_t JobQueue::CountNonPermanent() {
    ScopedLock hold(lock_);
    uint32_t temporary = 0;
    for (const PrintJob* job : state_.jobs)
        if (job->GetPermanent() == 0) ++temporary;
    return temporary;
}

std::u16string JobQueue::GetInfoFileName(uint32_t position) const { return InfoFileName(folder_, position); }

void JobQueue::ReleaseRecord(PrintJob* job) {
    ScopedLock hold(lock_);
    // A record whose background save still runs is freed by that save.
    if (job->SavesRunning())
        job->ReleaseAfterSaves();
    else
        delete job;
}

void JobQueue::ClearAll() {
    ScopedLock hold(lock_);
    for (PrintJob* job : state_.jobs) ReleaseRecord(job);
    state_.jobs.clear();
}

bool JobQueue::StartLoad(bool keepList) {
    auto* request = new (std::nothrow) LoadRequest{this, 0, keepList};
    {
        ScopedLock hold(lock_);
        state_.loaded = 0;
        state_.stopLoad = 0;
        ++state_.loadGeneration;
        if (request != nullptr) request->generation = state_.loadGeneration;
    }
    ++loadThreadRunning_;
    if (request != nullptr && host_.platform->StartThread(&JobQueue::LoadThread, request)) return true;
    delete request;
    // Nothing more will arrive: the list is as complete as it gets.
    lock_.LockedWrite(state_.loaded, 1);
    --loadThreadRunning_;
    return false;
}

bool JobQueue::BusyPosition(uint32_t& position) {
    ScopedLock hold(lock_);
    switch (state_.mode) {
    case kQueueProcessing:
    case kQueueStopped: position = state_.active; return true;
    case kQueueDisplaying: position = state_.displayed; return true;
    default: return false;
    }
}

bool JobQueue::ReadFolderAgain() {
    bool keepList = false;
    {
        ScopedLock hold(lock_);
        uint32_t busy = 0;
        if (BusyPosition(busy) && busy < state_.jobs.size()) {
            // The machine thread and the run's caller hold the record the
            // machine works on: it is not freed, and neither moved. The list
            // mirrors the folder, so only the jobs past the new size (and
            // past that record) leave it, and the load reads on from its end.
            const uint32_t keep = state_.queueSize > busy + 1 ? state_.queueSize : busy + 1;
            while (state_.jobs.size() > keep) {
                PrintJob* job = state_.jobs.back();
                state_.jobs.pop_back();
                ReleaseRecord(job);
            }
            if (state_.selected >= state_.jobs.size()) state_.selected = 0;
            keepList = true;
        } else {
            ClearAll();
        }
    }
    return StartLoad(keepList);
}

bool JobQueue::Reload() {
    const bool started = ReadFolderAgain();
    lock_.LockedWrite(state_.mode, kQueueIdle);
    return started;
}

void JobQueue::LoadThread(void* context) {
    auto* request = static_cast<LoadRequest*>(context);
    JobQueue* queue = request->queue;
    queue->LoadAll(request->generation, request->keepList);
    delete request;
    // Last: once the count is down the queue may be gone.
    --queue->loadThreadRunning_;
}

void JobQueue::LoadAll(uint32_t generation, bool keepList) {
    auto current = [this, generation] { return state_.loadGeneration == generation && state_.stopLoad == 0; };
    uint32_t size = 0;
    uint32_t first = 0;
    {
        ScopedLock hold(lock_);
        if (!current()) return;
        if (!keepList) ClearAll();
        first = static_cast<uint32_t>(state_.jobs.size());
        size = state_.queueSize;
    }
    for (uint32_t i = first; i < size; ++i) {
        // Loading stops at the first missing number.
        const std::u16string name = GetInfoFileName(i);
        if (folder_.empty() || !host_.files->Exists(name)) break;
        auto* job = new (std::nothrow) PrintJob(&lock_, &host_);
        if (job != nullptr) job->ReadInfoFile(name);
        ScopedLock hold(lock_);
        if (!current()) {
            delete job;
            return;
        }
        if (job == nullptr) continue;
        job->SetSaveTarget(this);
        state_.jobs.push_back(job);
    }
    ScopedLock hold(lock_);
    if (state_.loadGeneration != generation) return;
    // A fresh list starts at its front; a kept one keeps its positions.
    if (!keepList) state_.selected = state_.active = state_.displayed = 0;
    state_.loaded = 1;
}

bool JobQueue::DeleteJobFile(const std::u16string& path) {
    if (!host_.files->Exists(path)) return false;
    return host_.files->Delete(path);
}

bool JobQueue::InQueueFolder(const std::u16string& path) const { return IsFileInFolder(folder_, path); }

std::u16string JobQueue::InfoFileOf(const PrintJob& job) {
    ScopedLock hold(lock_);
    for (size_t i = 0; i < state_.jobs.size(); ++i)
        if (state_.jobs[i] == &job) return GetInfoFileName(static_cast<uint32_t>(i));
    return {};
}

void JobQueue::SaveStarted() { ++savesRunning_; }
void JobQueue::SaveEnded(bool failed) {
    // Counted before the save lets go: the queue may be gone after it.
    if (failed) ++failedSaves_;
    --savesRunning_;
}

bool JobQueue::SaveInBackground(uint32_t position) {
    ScopedLock hold(lock_);
    PrintJob* job = JobAt(position);
    return job != nullptr && job->SaveInBackground(folder_, position);
}

}  // namespace klv
