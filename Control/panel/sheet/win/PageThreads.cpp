#include "Control/panel/sheet/win/PageThreads.h"

namespace klv {
namespace {

constexpr DWORD kPumpStepMs = 10;
constexpr DWORD kCloseAgainMs = 200;

// Every top-level window of the thread whose id is `threadId`. (Found
// through all top-level windows: Wine lists a thread's own windows on its
// desktop window only, which differs on a desktop of its own.)
BOOL CALLBACK CloseThreadWindow(HWND window, LPARAM threadId) {
    if (::GetWindowThreadProcessId(window, nullptr) == static_cast<DWORD>(threadId))
        ::PostMessageW(window, WM_CLOSE, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

bool PageThreads::Start(KlvPropPage* page, LPTHREAD_START_ROUTINE routine, void* argument) {
    ScopedLock hold(lock_);
    if (Closing()) return false;
    Entry entry;
    entry.page = page;
    entry.thread.Reset(CreateThread(nullptr, 0, routine, argument, 0, &entry.id));
    if (!entry.thread) return false;
    threads_.push_back(std::move(entry));
    return true;
}

bool PageThreads::Live(const Entry& entry) const {
    return entry.thread && WaitForSingleObject(entry.thread.Get(), 0) == WAIT_TIMEOUT;
}

void PageThreads::CloseThreadDialogs() {
    ScopedLock hold(lock_);
    for (const Entry& entry : threads_)
        if (Live(entry)) EnumWindows(CloseThreadWindow, static_cast<LPARAM>(entry.id));
}

bool PageThreads::EndAll(DWORD timeoutMs, const std::function<void()>& pump) {
    const DWORD start = GetTickCount();
    DWORD lastClose = start;
    CloseThreadDialogs();
    for (;;) {
        bool anyLive = false;
        {
            ScopedLock hold(lock_);
            for (const Entry& entry : threads_) anyLive = anyLive || Live(entry);
        }
        if (!anyLive) return true;
        const DWORD now = GetTickCount();
        if (now - start >= timeoutMs) return false;
        // A thread may open its dialog only now: asked again now and then.
        if (now - lastClose >= kCloseAgainMs) {
            CloseThreadDialogs();
            lastClose = now;
        }
        if (pump) pump();
        Sleep(kPumpStepMs);
    }
}

bool PageThreads::Reaches(const KlvPropPage* page) const {
    ScopedLock hold(lock_);
    for (const Entry& entry : threads_)
        if (Live(entry) && (entry.page == nullptr || entry.page == page)) return true;
    return false;
}

void PageThreads::AbandonLive() {
    ScopedLock hold(lock_);
    for (Entry& entry : threads_)
        if (Live(entry)) entry.thread.Release();
}

}  // namespace klv
