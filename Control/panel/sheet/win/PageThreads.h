#pragma once
// The worker threads that reach the sheet's pages: the progress refresh
// thread and the pages' own (the printer settings library, the stored-jobs
// dialog, a system page's service dialogs), which enable or show their page
// when their dialog ends. Teardown asks each thread's dialogs to close and
// waits, pumping messages, until the threads have ended; a page a thread
// can still reach is not deleted (it is left to the process exit when its
// thread does not end in time).
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include "common/framework/CriticalSection.h"
#include <vector>

#include "common/base/win/UniqueHandle.h"

namespace klv {

class KlvPropPage;

class PageThreads {
public:
    PageThreads() = default;
    ~PageThreads() = default;
    PageThreads(const PageThreads&) = delete;
    PageThreads& operator=(const PageThreads&) = delete;

    // Starts a thread that reaches `page` (null: it reaches every page);
    // false when teardown has begun or the thread cannot start.
    bool Start(KlvPropPage* page, LPTHREAD_START_ROUTINE routine, void* argument);
    // Set once teardown begins: threads end their loops when they see it.
    bool Closing() const { return closing_->load(); }
    void BeginClosing() { closing_->store(true); }
    // The flag itself, for a thread to keep: it outlives the sheet when the
    // thread is left to the process exit.
    std::shared_ptr<std::atomic<bool>> ClosingFlag() const { return closing_; }
    // Posts WM_CLOSE (IDCANCEL) to every top-level window of the live
    // threads (their modal dialogs and message boxes).
    void CloseThreadDialogs();
    // Closes the threads' dialogs (again every 200 ms, for one opened
    // meanwhile) and waits up to `timeoutMs`, running `pump` every few ms,
    // until every thread has ended; true when all have.
    bool EndAll(DWORD timeoutMs, const std::function<void()>& pump);
    // Whether a live thread can still reach `page`.
    bool Reaches(const KlvPropPage* page) const;
    // The live threads that remain are forgotten (left to the process exit);
    // their handles stay open so that their ids are not reused meanwhile.
    void AbandonLive();

private:
    struct Entry {
        UniqueHandle thread;
        DWORD id = 0;
        KlvPropPage* page = nullptr;
    };
    bool Live(const Entry& entry) const;

    mutable CriticalSection lock_;
    std::vector<Entry> threads_;
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace klv
