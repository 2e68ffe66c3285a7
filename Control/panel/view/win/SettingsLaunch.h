#pragma once
// What the main view page shares with its printer settings thread: the
// block while the library is open (its presence marks a launch under way)
// and the job it was built from. Shared by ownership, so that a page torn
// down while the library is still open frees nothing the thread uses.
#include <windows.h>

#include <memory>

#include "Control/panel/view/PrinterSettingsBlock.h"
#include "common/framework/CriticalSection.h"

namespace klv {

class JobQueue;

struct SettingsLaunch {
    HWND page = nullptr;  // the library's parent; told when the launch ends
    JobQueue* queue = nullptr;
    CriticalSection lock;  // the block and its source; never held while the library runs
    std::unique_ptr<PrinterSettings> block;
    SettingsBlockSource source;
};

// Posted to the page when a launch has ended, whichever way: the page then
// enables its Settings and Close buttons again.
constexpr UINT kMsgSettingsLaunchEnded = WM_APP + 0x200;
// Posted to the page when the stored-jobs dialog has ended; wParam: its result.
constexpr UINT kMsgStoredJobsEnded = WM_APP + 0x201;

}  // namespace klv
