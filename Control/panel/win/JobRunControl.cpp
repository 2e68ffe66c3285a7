#include "Control/panel/win/JobRunControl.h"

#include <memory>
#include <new>
#include <string>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/win/EventSets.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/panel/win/UserMessages.h"
#include "Control/queue/PrintJob.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/win/UniqueHandle.h"
#include "common/framework/AnsiText.h"

namespace klv {
namespace {

// The job progress timer's first tick after a start and after a resume, and
// its period while the sheet shows the progress and while it is closed, ms.
constexpr UINT kProgressFirstAfterStartMs = 1;
constexpr UINT kProgressFirstAfterResumeMs = 100;
constexpr UINT kProgressPeriodSheetMs = 200;
constexpr UINT kProgressPeriodMs = 500;
// Hand-shakes a start key tries before it gives up (each waits up to a second).
constexpr int kStartHandShakeAttempts = 3;
// The machine thread's job clock: the TIMER command event this often, ms.
constexpr UINT kJobTimerPeriodMs = 500;
// The front panel is told of the progress at most this often, ms.
constexpr DWORD kPanelProgressPeriodMs = 1000;
// The estimate's progress timer: first tick, then the period, ms.
constexpr UINT kEstimateFirstMs = 1000;
constexpr UINT kEstimatePeriodMs = 500;
// A running processor kept for the job run that still reads it is tried
// again this often until the run has ended, ms.
constexpr UINT kProcessorDropRetryMs = 250;
// The system page's autofocus height teach is asked with this request code.
constexpr int32_t kTeachRequestCode = kRequestTeachAutofocusHeight;

constexpr uint32_t kStrModelConflict = 2241;  // "This print job is of type %s, whereas ... %s."
constexpr uint32_t kStrUnknownModel = 2043;   // "Unknown"
constexpr uint32_t kStrInvalidPrintFileCaption = 2271;
constexpr uint32_t kStrInvalidPrintFileText =
    2272;  // "The data in this print file appears to be unreadable..."
constexpr uint32_t kStrPowerOffCaption = 2191;
constexpr uint32_t kStrPowerOffQuestion = 2190;  // "The Engraver is currently running a job. ..."

std::wstring LocalizedText(uint32_t id) {
    const std::u16string text = LoadLocalizedWString(id);
    return std::wstring(text.begin(), text.end());
}

void Trace(const char* text) { OutputDebugStringA(text); }

// The model conflict's text names the job's model, then the engraver's, where it says %s.
std::wstring RefusalText(const JobModelVerdict& verdict, const JobModelFacts& facts) {
    std::wstring text = LocalizedText(verdict.textId);
    if (verdict.textId != kStrModelConflict) return text;
    auto name = [](int32_t code) {
        const std::u16string_view n = ModelName(code);
        return n.empty() ? LocalizedText(kStrUnknownModel) : std::wstring(n.begin(), n.end());
    };
    for (const std::wstring& model : {name(facts.jobModel), name(facts.machineModel)}) {
        const size_t at = text.find(L"%s");
        if (at == std::wstring::npos) break;
        text.replace(at, 2, model);
    }
    return text;
}

// The resolution refusal names the job's resolution, then the two the
// engraver rasters at, where it says %s.
std::wstring ResolutionRefusalText(const JobResolutionVerdict& verdict) {
    std::wstring text = LocalizedText(verdict.textId);
    // A job without a step count in its header has no resolution to name: "Unknown".
    auto dpi = [](int32_t value) {
        return value > 0 ? std::to_wstring(value) + L" DPI" : LocalizedText(kStrUnknownModel);
    };
    for (const std::wstring& resolution :
         {dpi(verdict.jobDpi), dpi(verdict.rasterDpi[0]), dpi(verdict.rasterDpi[1])}) {
        const size_t at = text.find(L"%s");
        if (at == std::wstring::npos) break;
        text.replace(at, 2, resolution);
    }
    return text;
}

// A processor on one window of the job's stream file, its header parsed;
// null when the file cannot be read.
PJP* OpenProcessor(const std::u16string& file, uint64_t length, uint64_t offset) {
    std::string narrow;
    if (!ToAnsiString(narrow, file)) return nullptr;
    std::unique_ptr<PJP> processor(new (std::nothrow) PJP(narrow, nullptr, 0));
    if (!processor || !processor->MapJobFile(length, offset) || !processor->ParseHeader()) return nullptr;
    return processor.release();
}

}  // namespace

JobRunControl::JobRunControl(EngraverLink& link, JobQueue& queue, UserMessages& messages)
    : link_(link)
    , queue_(queue)
    , messages_(messages) {}

JobRunControl::~JobRunControl() {
    StopJobTimers();
    if (const HWND window = link_.Window()) KillTimer(window, kTimerProcessorDrop);
    // The link has let go of any machine thread that could still read them.
    DeleteProcessor(processors_.running);
    DeleteProcessor(processors_.preview);
    DeleteProcessor(processors_.estimate);
}

bool JobRunControl::SignalCommand(int index) { return SignalCommandEvent(index) != FALSE; }

void JobRunControl::DeleteProcessor(PJP*& processor) {
    if (processor == nullptr) return;
    processor->UnmapJobFile();
    delete processor;
    processor = nullptr;
}

void CALLBACK JobRunControl::JobTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    // The machine thread's job clock.
    SignalCommandEvent(kCmdEvTimer);
}

void JobRunControl::StartJobTimers(UINT progressFirstMs) {
    const HWND window = link_.Window();
    if (window == nullptr) return;
    SetTimer(window, kTimerJobProgress, progressFirstMs, nullptr);
    SetTimer(window, reinterpret_cast<UINT_PTR>(this), kJobTimerPeriodMs, &JobRunControl::JobTimerProc);
}

void JobRunControl::StopJobTimers() {
    const HWND window = link_.Window();
    if (window == nullptr) return;
    KillTimer(window, kTimerJobProgress);
    KillTimer(window, reinterpret_cast<UINT_PTR>(this));
}

void JobRunControl::PlayEventSound(EventSound sound) { link_.PlaySound(static_cast<int>(sound)); }

void JobRunControl::OnStartKey() {
    // A modal action of the sheet (its window disabled) keeps the start for itself.
    link_.EnsureSheet();
    if (link_.SheetDisabled()) return;
    // A machine thread busy with the engraver (a slow reply, a write the
    // engraver takes late) may miss one hand-shake's bound: the press is
    // tried again rather than lost.
    bool synced = false;
    for (int attempt = 0; attempt < kStartHandShakeAttempts && !synced; ++attempt)
        synced = link_.SyncMachine();
    if (!synced) {
        Trace("ControlPanel::OnStartKey:  the machine thread did not answer; the start is not taken.\n");
        return;
    }
    link_.ReleaseMachine();
    // The key does what the main view's start button may do now; one the
    // button would not take is refused aloud where the machine says why.
    if (!link_.ViewButtonEnabled(ViewButton::kStart)) {
        const int32_t machineState = link_.Snapshot().machineState;
        const uint32_t refusal = StartRefusalTextId(queue_.GetMode(), machineState);
        if (refusal != 0) link_.ShowRefusal(refusal, machineState);
        return;
    }
    StartJob();
}

void JobRunControl::StartJob() {
    const int32_t mode = queue_.GetMode();
    const int32_t machineState = link_.Snapshot().machineState;
    if (!MayStartJob(mode, machineState)) {
        // Dropped in silence, the press would leave the operator waiting for
        // a job that never starts: he reads why and presses again.
        const uint32_t refusal = StartRefusalTextId(mode, machineState);
        if (refusal == 0) return;
        Trace("ControlPanel::StartJob:  start refused, the machine is not ready for a job.\n");
        link_.ShowRefusal(refusal, machineState);
        return;
    }
    if (queue_.IsEmpty()) return;
    PrintJob* job = queue_.GetSelectedJob();
    if (job == nullptr || !PrepareJob(*job)) return;
    ApplyBlowerOverride();
    link_.SheetDo(SheetStep::kLeaveFocusView);
    if (!SignalCommand(kCmdEvStart)) return;
    PlayEventSound(EventSound::kResume);
    const DWORD now = GetTickCount();
    clock_.runStart = now;
    clock_.totalMs = 0;
    clock_.lastProgressSignal = 0;
    // A start counts as a resume for the pause that follows too soon.
    clock_.lastStartOrResume = now;
    queue_.ProcessSelected();
    link_.EnsureSheet();
    link_.SheetDo(SheetStep::kRedrawPreview);
    StartJobTimers(kProgressFirstAfterStartMs);
}

void JobRunControl::ShowUnreadableJob() {
    messages_.ShowError(LocalizedText(kStrInvalidPrintFileText), LocalizedText(kStrInvalidPrintFileCaption));
}

bool JobRunControl::PrepareJob(PrintJob& job) {
    if (!CheckJobModel(job)) return false;
    // The last job's processor and preview go first, while the machine thread is parked.
    if (!DropProcessors(true, false)) return false;
    uint64_t offset = 0;
    const uint64_t length = job.GetPageOffset(offset, -1);
    // A file that cannot be mapped is as unreadable as one whose header is
    // not a header: both are told, and nothing starts.
    PJP* fresh = OpenProcessor(job.GetPrintFile(), length, offset);
    if (fresh == nullptr) {
        ShowUnreadableJob();
        return false;
    }
    if (!CheckJobResolution(*fresh)) {
        DeleteProcessor(fresh);
        return false;
    }
    ApplyJobToProcessor(job, *fresh);
    // Into the slot the machine thread reads, while it is parked.
    const bool park = link_.MachineThreadRunning() && !link_.Parked();
    if (park && !link_.SyncMachine()) {
        DeleteProcessor(fresh);
        return false;
    }
    processors_.running = fresh;
    if (park) link_.ReleaseMachine();
    BuildPreviewProcessor();
    return true;
}

bool JobRunControl::CheckJobModel(const PrintJob& job) {
    const MachineSnapshot now = link_.Snapshot();
    const DisplayStatus& st = now.status;
    const uint8_t sideDoors = kFaultLeftDoor | kFaultRightDoor;
    JobModelFacts facts;
    facts.jobModel = job.GetMachineID();
    facts.machineModel = now.modelCode;
    facts.sideDoorInterlock = (st.alarmFlags & kAlarmSideOverride) == 0 && (st.faultFlags & sideDoors) != 0;
    facts.sideDoorOpen = (st.faultFlags & sideDoors) != 0;
    facts.class4Override = (st.alarmFlags & kAlarmSideOverride) != 0;
    facts.dualHeadSetting = link_.ReadSetting(L"DualHead") != 0;
    facts.dualHeadJob = job.GetDualHead() != 0;
    facts.productLine = link_.ProductLine();
    const JobModelVerdict verdict = klv::CheckJobModel(facts);
    if (verdict.accepted) return true;
    messages_.ShowError(RefusalText(verdict, facts), LocalizedText(verdict.captionId));
    return false;
}

bool JobRunControl::CheckJobResolution(const PJP& processor) {
    JobResolutionFacts facts;
    facts.stepsPerPixel = processor.Settings().stepDpi;
    facts.stepsPerInch = processor.Settings().spiX;
    facts.rasterLines = processor.HasRasterLines();
    const JobResolutionVerdict verdict = klv::CheckJobResolution(facts);
    if (verdict.accepted) return true;
    messages_.ShowError(ResolutionRefusalText(verdict), LocalizedText(verdict.captionId));
    return false;
}

void JobRunControl::ApplyJobToProcessor(const PrintJob& job, PJP& processor) {
    JobRunOptions options;
    options.disableGoHome = link_.ReadSetting(L"DisableGoHome") == 1;
    options.autoZ = link_.ReadSetting(L"AutoZ") != 0;
    klv::ApplyJobToProcessor(job, processor, options);
}

bool JobRunControl::BuildPreviewProcessor() {
    PJP* running = processors_.running;
    if (running == nullptr) return false;
    DeleteProcessor(processors_.preview);
    // The preview reads the same page of the same file through a view of its own.
    uint64_t offset = 0;
    PrintJob* job = queue_.GetSelectedJob();
    const uint64_t length = job != nullptr ? job->GetPageOffset(offset, -1) : 0;
    std::unique_ptr<PJP> preview(new (std::nothrow)
                                     PJP(running->FileName(), running->Filebase(), running->DataStart()));
    if (!preview || !preview->MapJobFile(length, offset) || !preview->ParseHeader()) return false;
    // Shaded as the page is when nothing runs, so that the drawing does not
    // change its look when the job starts; the reader goes back to its page start.
    ChoosePreviewPowerTable(*preview, job->GetPrintMode(), nullptr, previewTable_);
    preview->SeekRecord(0);
    processors_.preview = preview.release();
    return true;
}

bool JobRunControl::DeleteProcessors() { return DropProcessors(true, true); }

bool JobRunControl::DropProcessors(bool runningAndPreview, bool estimate) {
    const bool any =
        (runningAndPreview && (processors_.running != nullptr || processors_.preview != nullptr)) ||
        (estimate && processors_.estimate != nullptr);
    if (!any) return true;
    // The machine thread reads the running and the estimate processors: they
    // go only while it is parked, or once it has ended.
    const bool park = link_.MachineThreadRunning() && !link_.Parked();
    if (park && !link_.SyncMachine()) {
        Trace("ControlPanel::DeleteProcessors:  the machine thread is not parked; the processors stay.\n");
        return false;
    }
    // Parked inside a job run, the machine thread goes on with the processor
    // it reads once it is let go, in whatever state (the stop, the move home
    // and the air-off waits after it included): that one stays until the run
    // has ended. The preview is the view's alone. The estimate reads its
    // processor afresh after every wait, so it may go at once.
    const MachineSession* session = link_.ParkedSession();
    const bool runGoesOn = link_.MachineThreadRunning() && session != nullptr && session->RunsJob() &&
                           processors_.running != nullptr;
    if (runningAndPreview) {
        DeleteProcessor(processors_.preview);
        if (runGoesOn) {
            DropRunningLater();
        } else {
            DeleteProcessor(processors_.running);
            dropRunningLater_ = false;
        }
    }
    if (estimate) {
        if (MachineSession* parked = link_.ParkedSession()) parked->SetEstimateJob(nullptr);
        DeleteProcessor(processors_.estimate);
    }
    if (park) link_.ReleaseMachine();
    return !(runningAndPreview && runGoesOn);
}

void JobRunControl::DropRunningLater() {
    if (!dropRunningLater_)
        Trace("ControlPanel::DeleteProcessors:  the job run goes on; its processor stays until it ends.\n");
    dropRunningLater_ = true;
    if (const HWND window = link_.Window())
        SetTimer(window, kTimerProcessorDrop, kProcessorDropRetryMs, nullptr);
}

void JobRunControl::OnProcessorDropTimer() {
    if (const HWND window = link_.Window()) KillTimer(window, kTimerProcessorDrop);
    if (!dropRunningLater_) return;
    DropProcessors(true, false);
    // Not parked this time, or the run still goes on: the next tick tries again.
    if (dropRunningLater_ && link_.Window() != nullptr)
        SetTimer(link_.Window(), kTimerProcessorDrop, kProcessorDropRetryMs, nullptr);
}

void JobRunControl::HandOverProcessors(PJP* (&out)[3]) {
    out[0] = processors_.running;
    out[1] = processors_.preview;
    out[2] = processors_.estimate;
    processors_ = Processors{};
    dropRunningLater_ = false;
}

void JobRunControl::PauseOrResume(int32_t fault) {
    link_.EnsureSheet();
    const int32_t mode = queue_.GetMode();
    // A paused job resumes only from a stopped machine: the state is read afresh.
    if (mode == kQueueStopped && link_.SyncMachine()) link_.ReleaseMachine();
    PauseRequest request;
    request.queueMode = mode;
    request.machineState = link_.Snapshot().machineState;
    request.now = GetTickCount();
    request.lastStartOrResume = clock_.lastStartOrResume;
    request.fault = fault;
    // A modal action of the sheet keeps the key; the main view's pause button says whether it may act.
    request.sheetDisabled = link_.SheetDisabled();
    request.pauseEnabled = link_.ViewButtonEnabled(ViewButton::kPause);
    switch (DecidePauseOrResume(request)) {
    case PauseAction::kStopEstimate:
        SignalCommand(kCmdEvStop);
        if (!queue_.IsEmpty())
            queue_.GetDisplayedJob()->LoadEstimatedTime(queue_.GetInfoFileName(queue_.GetDisplayedIndex()));
        break;
    case PauseAction::kPause:
        PauseJob();
        if (ShowMachineFault(fault)) DeleteProcessors();
        break;
    case PauseAction::kResume: ResumeJob(); break;
    case PauseAction::kRefuseResume:
        // Carried out later it would surprise the operator; dropped, it would
        // leave him waiting for nothing: he reads why and presses again.
        Trace("ControlPanel::PauseOrResume:  resume refused, the machine has not stopped.\n");
        link_.ShowRefusal(ResumeRefusalTextId(request.machineState), request.machineState);
        break;
    case PauseAction::kNothing: break;
    }
}

void JobRunControl::PauseJob() {
    if (!SignalCommand(kCmdEvStop)) return;
    const DWORD now = GetTickCount();
    link_.NotePause(now);
    // The time since the last progress tick belongs to the run.
    if (queue_.GetMode() == kQueueProcessing) CountRunTime(now);
    queue_.SetMode(kQueueStopped);
    link_.EnsureSheet();
    link_.SheetDo(SheetStep::kStartProgressRefresh);
    StopJobTimers();
    PlayEventSound(EventSound::kPause);
}

void JobRunControl::ResumeJob() {
    if (queue_.GetMode() != kQueueStopped || !queue_.SelectionIsActive()) return;
    ApplyBlowerOverride();
    if (processors_.running != nullptr && !queue_.IsEmpty()) {
        // The relocation may have changed while the job was paused.
        const bool park = link_.MachineThreadRunning() && !link_.Parked();
        if (!park || link_.SyncMachine()) {
            const JobPoint relocation = queue_.GetActiveJob()->GetRelocation();
            processors_.running->SetOffset(relocation.x, relocation.y);
            if (park) link_.ReleaseMachine();
        }
    }
    if (!SignalCommand(kCmdEvResume)) return;
    PlayEventSound(EventSound::kResume);
    const DWORD now = GetTickCount();
    clock_.runStart = now;
    queue_.SetActiveJob(queue_.GetActiveIndex());
    // The preview draws the active job again from its page start.
    link_.SheetDo(SheetStep::kRedrawPreview);
    clock_.lastStartOrResume = now;
    StartJobTimers(kProgressFirstAfterResumeMs);
}

bool JobRunControl::ShowMachineFault(int32_t code) {
    if (!link_.SyncMachine()) return false;
    link_.ReleaseMachine();
    // An autofocus-teach request is no fault: the job stays as it is.
    const bool teachRequested = RequestAutofocusTeach();
    const DisplayStatus& st = link_.Snapshot().status;
    OpenDoors doors;
    doors.left = (st.faultFlags & kFaultLeftDoor) != 0;
    doors.right = (st.faultFlags & kFaultRightDoor) != 0;
    doors.front = (st.alarmFlags & kAlarmFrontDoor) != 0;
    doors.rear = (st.alarmFlags & kAlarmRearDoor) != 0;
    FaultMessage message;
    const bool has = MachineFaultMessage(code, doors, message);
    const FaultOutcome outcome = DecideMachineFault(code, teachRequested, has);
    if (outcome == FaultOutcome::kAborted) queue_.SetMode(kQueueIdle);
    if (outcome == FaultOutcome::kResumable || outcome == FaultOutcome::kAborted)
        messages_.ShowError(LocalizedText(message.textId), LocalizedText(message.captionId));
    return FaultEndsJob(outcome);
}

bool JobRunControl::RequestAutofocusTeach() {
    if (!link_.ProductLine() || DisplayRequestCode(link_.Snapshot().status) != kTeachRequestCode)
        return false;
    // The engraver asked: the teach is the system page's, on the sheet.
    if (link_.EnsureSheet()) link_.SheetDo(SheetStep::kTeachAutofocusHeight);
    return true;
}

void JobRunControl::CountRunTime(DWORD now) {
    clock_.totalMs += static_cast<int32_t>(now - clock_.runStart);
    clock_.runStart = now;
}

void JobRunControl::OnJobComplete() {
    StopJobTimers();
    // The time since the last progress tick belongs to the run too.
    if (queue_.GetMode() == kQueueProcessing) CountRunTime(GetTickCount());
    if (!queue_.IsEmpty()) {
        PrintJob* job = queue_.GetActiveJob();
        job->SetTimer(clock_.totalMs);
        job->SaveTimer(queue_.GetInfoFileName(queue_.GetActiveIndex()));
        PlayEventSound(EventSound::kJobComplete);
        SignalCommand(kCmdEvUpdateLcdMenu);
    }
    queue_.SetMode(kQueueIdle);
    link_.SheetDo(SheetStep::kStartProgressRefresh);
    DeleteProcessors();
}

void JobRunControl::OnTimer(UINT_PTR id) {
    if (id == kTimerJobProgress) JobProgress();
    if (id == kTimerEstimate) EstimateProgress();
    if (id == kTimerProcessorDrop) OnProcessorDropTimer();
}

void JobRunControl::JobProgress() {
    const HWND window = link_.Window();
    if (window != nullptr) KillTimer(window, kTimerJobProgress);
    if (link_.SyncMachine()) {
        // How far the machine thread has read its page; read while it is parked.
        const int64_t position = processors_.running != nullptr ? processors_.running->CursorOffset() : 0;
        link_.ReleaseMachine();
        const DWORD now = GetTickCount();
        if (queue_.GetMode() == kQueueProcessing) {
            CountRunTime(now);
            queue_.GetActiveJob()->SetTimer(clock_.totalMs);
        } else {
            link_.NotePause(now);
        }
        if (now - clock_.lastProgressSignal > kPanelProgressPeriodMs) {
            SignalCommand(kCmdEvUpdateLcdMenu);
            clock_.lastProgressSignal = now;
        }
        // The preview draws what the engraver has been sent since its last drawing.
        if (processors_.preview != nullptr && processors_.preview->CursorOffset() != position)
            link_.SheetDrawProgress(position);
        link_.UpdateStatusText();
    }
    if (queue_.GetMode() == kQueueProcessing && window != nullptr)
        SetTimer(window, kTimerJobProgress, link_.SheetOpen() ? kProgressPeriodSheetMs : kProgressPeriodMs,
                 nullptr);
}

void JobRunControl::StartEstimate() {
    if (queue_.GetMode() == kQueueProcessing || !link_.MachineThreadRunning() || link_.Session() == nullptr ||
        queue_.IsEmpty())
        return;
    PrintJob* job = queue_.GetSelectedJob();
    // The estimate reads the whole file.
    PJP* fresh = OpenProcessor(job->GetPrintFile(), 0, 0);
    if (fresh == nullptr) return;  // nothing runs and nothing is shown
    ApplyJobToProcessor(*job, *fresh);
    if (!link_.SyncMachine()) {
        DeleteProcessor(fresh);
        return;
    }
    // Parked: the old estimate goes and the new one is the session's. An
    // estimate under way reads its job afresh after the wait it is parked
    // in: it starts over on the new one, and is not asked for again.
    DropProcessors(false, true);
    processors_.estimate = fresh;
    estimateSeen_ = {};
    bool estimating = false;
    if (MachineSession* session = link_.ParkedSession()) {
        session->SetEstimateJob(fresh);
        estimating = session->State() == kStateEstimating;
    }
    link_.ReleaseMachine();
    queue_.SetDisplayedJob(queue_.GetSelectedIndex());
    if (!estimating) SignalCommand(kCmdEvJobEstimate);
    if (const HWND window = link_.Window()) SetTimer(window, kTimerEstimate, kEstimateFirstMs, nullptr);
    link_.SheetDo(SheetStep::kRedrawPreview);
}

void JobRunControl::EstimateProgress() {
    const HWND window = link_.Window();
    if (window != nullptr) KillTimer(window, kTimerEstimate);
    PrintJob* job = queue_.GetDisplayedJob();
    // The machine state is the one the last hand-shake saw; the estimate's
    // running total and how far it has read are taken while the machine
    // thread is parked, the last ones seen otherwise.
    if (link_.SyncMachine()) {
        if (processors_.estimate != nullptr) {
            estimateSeen_.ms = processors_.estimate->EstimateMs();
            estimateSeen_.perMille =
                EstimatePerMille(processors_.estimate->CursorOffset(), processors_.estimate->MappedLength());
        }
        link_.ReleaseMachine();
    }
    if (link_.Snapshot().machineState != kStateEstimating && queue_.GetMode() == kQueueDisplaying) {
        queue_.SetMode(kQueueIdle);
        PlayEventSound(EventSound::kJobComplete);
        if (processors_.estimate != nullptr) {
            int32_t ms = 0;
            // The estimate has ended: the machine thread no longer writes its total.
            if (EstimateToStore(processors_.estimate->EstimateMs(), ms)) {
                job->SetEstimatedTime(ms);
                job->SaveEstimatedTime(queue_.GetInfoFileName(queue_.GetDisplayedIndex()));
            }
            // The estimate ended: the machine thread no longer reads it.
            DropProcessors(false, true);
            // Estimate View shows the whole bar and the time just stored.
            link_.SheetSetEstimate(kEstimateDonePerMille);
        }
        return;
    }
    if (queue_.GetMode() == kQueueDisplaying && processors_.estimate != nullptr) {
        int32_t ms = 0;
        if (EstimateToStore(estimateSeen_.ms, ms)) job->SetEstimatedTime(ms);
        link_.SheetSetEstimate(estimateSeen_.perMille);
        if (window != nullptr) SetTimer(window, kTimerEstimate, kEstimatePeriodMs, nullptr);
    }
}

void JobRunControl::UpdateRunningPens() {
    if (link_.SyncMachine()) {
        if (!queue_.IsEmpty() && processors_.running != nullptr) {
            PJP& running = *processors_.running;
            const PrintJob& job = *queue_.GetActiveJob();
            // Every pen: the operator may have changed any of them.
            CopyRunningPens(job, running);
            const int32_t mode = job.GetPrintMode();
            running.SetRasterEnhanced(job.GetEnhanced() == 1 && mode != 2 && mode != 3);
            running.SetEnhanceContrast(static_cast<uint32_t>(job.GetEnhanceContrast()));
            running.SetEnhanceDefinition(static_cast<uint32_t>(job.GetEnhanceDefinition()));
            running.SetEnhanceDensity(static_cast<uint32_t>(job.GetEnhanceDensity()));
            running.BuildPowerLevels();
            running.SetHomeMoveDisabled(link_.ReadSetting(L"DisableGoHome") == 1);
        }
        link_.ReleaseMachine();
    }
    SignalCommand(kCmdEvUpdateLcdMenu);
}

void JobRunControl::OnPowerKey() {
    const MachineSnapshot now = link_.Snapshot();
    if (now.statusValid && PowerKeyPauses(queue_.GetMode(), now.machineState)) PauseOrResume(0);
    SignalCommand(kCmdEvPowerButton);
}

void JobRunControl::OnPowerButton() {
    if (queue_.GetMode() != kQueueProcessing) {
        SignalCommand(kCmdEvPowerButton);
        return;
    }
    if (!link_.Snapshot().statusValid) return;
    // Asked on a thread of its own so that the event loop keeps running; a
    // yes comes back as the power key's event, handled on this thread.
    messages_.AskYesNo(LocalizedText(kStrPowerOffQuestion), LocalizedText(kStrPowerOffCaption),
                       [] { NotificationEvents::Signal(kNoteKeyPower); });
}

void JobRunControl::ApplyBlowerOverride() {
    if (!link_.ProductLine()) return;
    if (!link_.SyncMachine()) return;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    UniqueRegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KLV\\NRQ", 0, KEY_QUERY_VALUE, key.Put()) ==
        ERROR_SUCCESS) {
        if (RegQueryValueExW(key.Get(), L"BlowerOverride", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            value = 0;  // missing counts as off
    }
    if (MachineSession* session = link_.ParkedSession()) session->SetBlowerOverride(value == 1);
    link_.ReleaseMachine();
}

}  // namespace klv
