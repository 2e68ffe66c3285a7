// The main view's printer settings: the Settings button, the launch of the
// printer settings library on a thread of its own, and each commit the
// library sends back.
#include <process.h>

#include <new>
#include <string>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/win/PrinterSettingsLibrary.h"
#include "Control/panel/view/win/SettingsLaunch.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/Registry.h"

namespace klv {
namespace {

constexpr uint32_t kStrLibraryError = 2127;
constexpr uint32_t kStrLibraryMissing = 2128;
constexpr uint32_t kStrQueueEmpty = 2262;
constexpr uint32_t kStrNoPrintFiles = 2263;
constexpr uint32_t kStrSettingsJobGone = 2600;
constexpr uint32_t kStrSettingsNotApplied = 2601;
constexpr int kSettingsTextChars = 260;

constexpr wchar_t kPanelKey[] = L"Software\\KLV\\NRQ";
constexpr wchar_t kPrinterPageValue[] = L"PrinterPage";

std::wstring LoadText(uint32_t id) {
    wchar_t text[kSettingsTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kSettingsTextChars);
    return text;
}

// The thread's own reference to the shared launch state.
unsigned __stdcall LaunchThread(void* parameter) {
    std::unique_ptr<std::shared_ptr<SettingsLaunch>> launch(
        static_cast<std::shared_ptr<SettingsLaunch>*>(parameter));
    if (ViewPage::LaunchPrinterSettings(*launch) != ViewPage::kLaunchUnderWay)
        ::PostMessageW((*launch)->page, kMsgSettingsLaunchEnded, 0, 0);
    return 0;
}

}  // namespace

int ViewPage::LaunchPrinterSettings(const std::shared_ptr<SettingsLaunch>& launch) {
    SettingsLaunch& s = *launch;
    {
        ScopedLock hold(s.lock);
        if (s.queue == nullptr || s.queue->IsEmpty()) return kLaunchNothingToEdit;
        if (s.block != nullptr) return kLaunchUnderWay;
        s.block.reset(new (std::nothrow) PrinterSettings);
        if (s.block == nullptr) return kLaunchNothingToEdit;  // no memory: nothing is opened
        ScopedLock queueHold(s.queue->Lock());
        const PrintJob* job = s.queue->GetSelectedJob();
        s.source = SettingsBlockSource{job, job->GetPrintFile(), job->GetJobName()};
        PanelSettingsState panel;
        panel.language = static_cast<uint32_t>(GetLanguageIndex());
        panel.metric = IsMetric();
        BuildPrinterSettings(*job, panel, kPrinterSettingsVersion, s.source.jobName.c_str(), *s.block);
    }
    // The library runs its sheet and loop on this thread; each commit comes
    // back as WM_COMMAND IDOK to the page, handled while this thread waits.
    int result = kLaunchMissing;
    {
        PrinterSettingsLibrary library;
        result = library.Launch(s.page, s.block.get());
    }
    if (result == kLaunchMissing) {
        ShowMessageBox(s.page, LoadText(kStrLibraryMissing).c_str(), LoadText(kStrLibraryError).c_str(),
                       MB_ICONERROR);
    }
    ScopedLock hold(s.lock);
    s.block.reset();
    s.source = SettingsBlockSource{};
    return result;
}

void ViewPage::OnSettingsButton() {
    if (settingsLaunch_ == nullptr) return;  // no memory for it when the page was made
    if (refs_.queue == nullptr || refs_.queue->IsEmpty()) {
        ShowMessageBox(GetHandle(), LoadText(kStrQueueEmpty).c_str(), LoadText(kStrNoPrintFiles).c_str(),
                       MB_ICONERROR);
        return;
    }
    EnableButton(settings_, false);
    EnableButton(close_, false);
    settingsLaunch_->page = GetHandle();
    settingsLaunch_->queue = refs_.queue;
    auto* reference = new (std::nothrow) std::shared_ptr<SettingsLaunch>(settingsLaunch_);
    const uintptr_t thread =
        reference != nullptr ? ::_beginthreadex(nullptr, 0, &LaunchThread, reference, 0, nullptr) : 0;
    if (thread == 0) {
        delete reference;
        OnSettingsLaunchEnded();  // nothing runs: the buttons come back at once
        return;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));
}

void ViewPage::OnSettingsLaunchEnded() {
    EnableButton(settings_, true);
    EnableButton(close_, true);
    if (sheet_ != nullptr) ::SetActiveWindow(sheet_);
}

// A commit: the block goes to the job it was built from, wherever that job
// is now (the operator may have selected another meanwhile); a job deleted
// meanwhile gets nothing, and the operator is told.
void ViewPage::ApplyCommittedSettings() {
    if (settingsLaunch_ == nullptr) return;
    SettingsLaunch& s = *settingsLaunch_;
    CommitRequests requests;
    bool applied = false;
    {
        ScopedLock hold(s.lock);
        if (s.block == nullptr || s.queue == nullptr) return;
        ScopedLock queueHold(s.queue->Lock());
        uint32_t position = 0;
        if (PrintJob* job = FindSourceJob(*s.queue, s.source, position)) {
            requests = ApplyPrinterSettings(*s.block, *job);
            s.queue->SaveInBackground(position);
            applied = true;
        }
    }
    if (!applied) {
        ShowMessageBox(GetHandle(), LoadText(kStrSettingsJobGone).c_str(),
                       LoadText(kStrSettingsNotApplied).c_str(), MB_ICONERROR);
        return;
    }
    SetLanguage(static_cast<int32_t>(requests.language));
    SetMetric(requests.metric ? kUnitsMillimetres : kUnitsInches);
    const DWORD page = requests.startPage;
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kPanelKey, kPrinterPageValue, &page, sizeof page, REG_DWORD);
    Machine().SendToPanel(kMsgRunningPens, 0, 0);
}

}  // namespace klv
