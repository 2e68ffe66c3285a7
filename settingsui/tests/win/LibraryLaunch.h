#pragma once
// The settings library's export run on a thread of its own, as its callers
// run it: the sheet, its pages and their dialogs live on that thread, and the
// test's thread finds and drives them.
#include <windows.h>

#include <atomic>
#include <functional>

#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/settings/PrinterSettings.h"

namespace klv::test {

using LaunchCall = int(__stdcall*)(HWND, PrinterSettings*);

inline constexpr wchar_t kLibrarySheetTitle[] = L"KLVGUI PROPSHEET";
inline constexpr DWORD kLibraryWaitMs = 10000;  // a window shows or the export ends, on a busy machine
inline constexpr DWORD kCloseRoundMs = 2000;    // one window closed from the top down
inline constexpr int kCloseRounds = 3;          // a dialog over a page over the sheet

class LibraryLaunch {
public:
    LibraryLaunch(LaunchCall call, HWND parent, PrinterSettings* block) {
        thread_.Start([this, call, parent, block] {
            threadId_ = ::GetCurrentThreadId();
            result_ = call(parent, block);
            done_ = true;
        });
        PumpUntil([this] { return threadId_ != 0; }, kLibraryWaitMs);
    }
    // Whatever the test left open on the thread is cancelled from the top
    // down, so that the export ends before the test goes on.
    ~LibraryLaunch() {
        if (!thread_.Started()) return;
        for (int round = 0; round < kCloseRounds && !done_; ++round) {
            const HWND top = FindThreadWindow(threadId_, [](HWND) { return true; });
            if (top != nullptr) ::PostMessageW(top, WM_COMMAND, IDCANCEL, 0);
            PumpUntil([this] { return done_.load(); }, kCloseRoundMs);
        }
        thread_.Join();
    }
    LibraryLaunch(const LibraryLaunch&) = delete;
    LibraryLaunch& operator=(const LibraryLaunch&) = delete;

    DWORD ThreadId() const { return threadId_; }
    HWND Sheet() const {
        return FindThreadWindow(threadId_, [](HWND w) { return WindowText(w) == kLibrarySheetTitle; });
    }
    HWND WaitForSheet() const {
        return Find([](HWND w) { return WindowText(w) == kLibrarySheetTitle; });
    }
    // The first window of the thread that `predicate` takes, waited for.
    HWND Find(const std::function<bool(HWND)>& predicate) const {
        HWND found = nullptr;
        PumpUntil([&] { return (found = FindThreadWindow(threadId_, predicate)) != nullptr; },
                  kLibraryWaitMs);
        return found;
    }
    // Waits (pumping the caller's windows) for the export's result; -1 when it did not end.
    int Result() {
        PumpUntil([this] { return done_.load(); }, kLibraryWaitMs);
        return done_ ? result_.load() : -1;
    }

private:
    Thread thread_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<int> result_{-1};
    std::atomic<bool> done_{false};
};

}  // namespace klv::test
