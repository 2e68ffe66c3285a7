// The main view's Open button: the stored-jobs dialog on a thread of its own
// while the page is hidden; the page refreshes when the dialog changed the
// queue.
#include <process.h>

#include <memory>
#include <new>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/view/win/FileOpen.h"
#include "Control/panel/view/win/SettingsLaunch.h"
#include "Control/panel/view/win/ViewPage.h"

namespace klv {
namespace {

constexpr int32_t kRetailSelectOnly = 2;  // bit 1 of "RetailMode"

// What the dialog's thread needs; the control panel's machine and queue
// outlive the page.
struct StoredJobsRun {
    HWND page = nullptr;
    ViewMachine* machine = nullptr;
    JobQueue* queue = nullptr;
    FileOpenOptions options;
};

unsigned __stdcall StoredJobsThread(void* parameter) {
    std::unique_ptr<StoredJobsRun> run(static_cast<StoredJobsRun*>(parameter));
    INT_PTR result = IDCANCEL;
    {
        FileOpen dialog(*run->machine, *run->queue, run->options);
        result = dialog.Show(run->page);
    }
    ::PostMessageW(run->page, kMsgStoredJobsEnded, static_cast<WPARAM>(result), 0);
    return 0;
}

}  // namespace

void ViewPage::OnOpenButton() {
    if (refs_.queue == nullptr || refs_.machine == nullptr) return;
    auto* run = new (std::nothrow) StoredJobsRun;
    if (run == nullptr) return;
    run->page = GetHandle();
    run->machine = refs_.machine;
    run->queue = refs_.queue;
    run->options.retail = IsRetailMode(kRetailSelectOnly);
    run->options.fileDialogs = storedJobsFileDialogs_;
    SetKeyJogAllowed(false);
    ::EnableWindow(GetHandle(), FALSE);
    ::ShowWindow(GetHandle(), SW_HIDE);
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &StoredJobsThread, run, 0, nullptr);
    if (thread == 0) {
        delete run;
        OnStoredJobsEnded(IDCANCEL);
        return;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
}

void ViewPage::OnStoredJobsEnded(INT_PTR result) {
    ::ShowWindow(GetHandle(), SW_SHOW);
    if (result == IDOK && refs_.queue != nullptr) {
        FillJobList();
        RefreshJob();
    }
    SetKeyJogAllowed(true);
    ::EnableWindow(GetHandle(), TRUE);
    if (sheet_ != nullptr) ::SetActiveWindow(sheet_);
}

}  // namespace klv
