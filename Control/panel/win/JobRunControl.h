#pragma once
// The control panel's job run control: starting, pausing, resuming and
// finishing the engraving of the selected job, the time estimate of a job,
// the progress bookkeeping and the job's stored run time. The machine thread
// does the work; this side prepares the job processors it reads, signals the
// command events and keeps the job queue's mode in step.
//
// The processors (the running job's, its preview and the estimate's) are
// owned here. The machine thread reads the running one through the slot the
// machine session was given (RunningSlot) and the estimate through
// MachineSession::SetEstimateJob: both change only while the machine thread
// is parked in the hand-shake or once no machine thread runs.
//
// The sheet's steps (its preview, its progress refresh) and the event
// sounds go through the link's host. Not in this build: the system page's
// autofocus height teach.
#include <windows.h>

#include <cstdint>

#include "Control/panel/RunControl.h"
#include "Control/panel/preview/InkPalette.h"
#include "Control/panel/sheet/win/EventSounds.h"
#include "Control/queue/JobQueue.h"

namespace klv {

class EngraverLink;
class PJP;
class PrintJob;
class UserMessages;

class JobRunControl {
public:
    JobRunControl(EngraverLink& link, JobQueue& queue, UserMessages& messages);
    ~JobRunControl();
    JobRunControl(const JobRunControl&) = delete;
    JobRunControl& operator=(const JobRunControl&) = delete;

    // The control panel's slot of the running job processor, which the
    // machine session reads.
    PJP** RunningSlot() { return &processors_.running; }

    // The start key (front panel, view, automation): the hand-shake, then StartJob.
    void OnStartKey();
    // START from an idle queue or a shown estimate while the machine is idle,
    // stopped or ready; nothing when anything on the way fails.
    void StartJob();
    // The running processor (and its preview) for the job's current page;
    // false with the reason shown when the job cannot run.
    bool PrepareJob(PrintJob& job);
    // The job suits the connected engraver, its doors and its dual-head
    // setting; false with the reason shown.
    bool CheckJobModel(const PrintJob& job);
    // Refuses, with its message, a job whose raster lines the engraver
    // cannot burn at the job's resolution (the processor's page header).
    bool CheckJobResolution(const PJP& processor);
    void ApplyJobToProcessor(const PrintJob& job, PJP& processor);
    bool BuildPreviewProcessor();
    // Drops the running, preview and estimate processors; only while the
    // machine thread is parked (it is parked here when it is not) or ended.
    // False when the machine thread could not be parked (nothing dropped) or
    // was parked inside a job run: the run's processor then stays until the
    // run has ended, and is dropped by the processor-drop timer after it.
    bool DeleteProcessors();

    void PauseOrResume(int32_t fault);
    void PauseJob();
    void ResumeJob();
    // Shows the message of a machine fault; true when the fault ended the job
    // (the queue is idle and the processors are to go). A resumable pause
    // (28), a fault without a message and an autofocus-teach request are not.
    bool ShowMachineFault(int32_t code);
    bool RequestAutofocusTeach();
    void OnJobComplete();

    // Timers 2 (estimate progress), 5 (job progress) and 13 (processor drop).
    void OnTimer(UINT_PTR id);
    void JobProgress();
    void StartEstimate();
    void EstimateProgress();
    void UpdateRunningPens();
    void OnPowerKey();
    void OnPowerButton();

    // The job progress timer and the machine thread's job clock stop (a disconnect).
    void StopJobTimers();

    // A kept machine session's thread may still read the processors: they
    // go with it (out: running, preview, estimate) and are forgotten here.
    void HandOverProcessors(PJP* (&out)[3]);

    // Read-outs.
    PJP* Running() const { return processors_.running; }
    PJP* Preview() const { return processors_.preview; }
    PJP* Estimate() const { return processors_.estimate; }
    // The preview processor's slot and the power table the view shades its
    // raster levels with while the job runs (the main view's preview reads
    // both on this thread; their addresses stay for the control's life).
    PJP* const* PreviewSlot() const { return &processors_.preview; }
    const uint32_t* PreviewPowerTable() const { return previewTable_; }
    int32_t TotalRunMs() const { return clock_.totalMs; }

private:
    struct Processors {
        PJP* running = nullptr;   // the job the machine thread runs
        PJP* preview = nullptr;   // a second reader of the same page, for the view's drawing
        PJP* estimate = nullptr;  // the job the machine thread estimates
    };
    // The run time bookkeeping, ticks in ms.
    struct RunClock {
        DWORD runStart = 0;            // the last start, resume or progress tick
        int32_t totalMs = 0;           // the job's run time so far
        DWORD lastProgressSignal = 0;  // the front panel was last told
        DWORD lastStartOrResume = 0;   // a pause within kPauseDebounceMs of it is dropped
    };

    bool SignalCommand(int index);
    void StartJobTimers(UINT progressFirstMs);
    static void CALLBACK JobTimerProc(HWND window, UINT message, UINT_PTR id, DWORD tick);
    void ApplyBlowerOverride();
    void PlayEventSound(EventSound sound);
    void ShowUnreadableJob();
    // Adds the time since the last tick to a running job's total.
    void CountRunTime(DWORD now);
    static void DeleteProcessor(PJP*& processor);
    // Drops the running processor with its preview, the estimate processor,
    // or both, as DeleteProcessors does.
    bool DropProcessors(bool runningAndPreview, bool estimate);
    // The running processor that a job run still read when it was to go:
    // tried again on the processor-drop timer until the run has ended.
    void DropRunningLater();
    void OnProcessorDropTimer();

    EngraverLink& link_;
    JobQueue& queue_;
    UserMessages& messages_;
    Processors processors_;
    RunClock clock_;
    bool dropRunningLater_ = false;  // the running processor goes once its run has ended
    // Per mille by raster level: the preview's shading of the running job,
    // chosen when its preview processor is built.
    uint32_t previewTable_[kRasterLevels] = {};
    // The running estimate as the last hand-shake saw it.
    struct EstimateSeen {
        double ms = 0;
        int32_t perMille = 0;
    };
    EstimateSeen estimateSeen_;
};

}  // namespace klv
