/*
 * Runs each fired input on its own thread, from the delay through an optional message box to the
 * action. OnInput() copies the entry into a Run and starts Body() on it; the thread reports its
 * end through the ended flag, and a later OnInput() or Stop() joins it. The stop flag is the one
 * signal to all threads, and their waits poll it. OnInput(), Stop() and Running() use the run list
 * without a lock, so they belong on one thread.
 */
#include "Control/autoport/AutoPortRunner.h"

#include <new>

namespace klv {
namespace {

// Stop() waits this long for the threads to notice, pumping the host
// between looks; after it, it still waits (a thread must never lose what
// it uses) but the host has had every chance to release it.
constexpr uint32_t kStopPatienceMs = 5000;

}  // namespace

uint32_t AutoMessageButtonCaption(int32_t action) {
    switch (action) {
    case kAutoPauseJob: return kAutoButtonPause;
    case kAutoResumeJob: return kAutoButtonResume;
    default: return kAutoButtonStart;
    }
}

// Must stay in step with AutoMessageButtonCaption(), so that the button does what it says. After a
// previous or next job the press starts the job just selected.
int32_t AutoActionOfButton(int32_t action) {
    switch (action) {
    case kAutoPauseJob: return kAutoPauseJob;
    case kAutoResumeJob: return kAutoResumeJob;
    default: return kAutoStartJob;
    }
}

bool AutoInputAsksFirst(const AutoPortInput& input, bool messageOption) {
    return messageOption && input.messageType != kAutoMessageNone && !input.text.empty();
}

bool AutoPortRunner::OnInput(int index, const AutoPortConfig& config, bool messageOption) {
    if (index < 0 || index >= kAutoPortInputs || stop_.load()) return false;
    AutoPortInput input = config.GetInput(index);
    if (input.action == kAutoDisabled) return false;
    // Joins finished threads here so that the list does not grow with every input.
    ReapEnded();
    host_.SignalCommand(kAutoCmdResetOutputs);
    std::unique_ptr<Run> run(new (std::nothrow) Run);
    if (!run) return false;
    run->input = std::move(input);
    run->messageOption = messageOption;
    // The thread keeps this pointer; it stays valid when the vector grows, because only the owning
    // pointers move.
    Run* const self = run.get();
    if (!run->thread.Start([this, self] {
            Body(*self);
            // Must be the thread's last use of the run, since ReapEnded() joins and frees the run
            // once it sees the flag.
            self->ended.store(true);
        }))
        return false;
    runs_.push_back(std::move(run));
    return true;
}

void AutoPortRunner::Body(Run& run) {
    const AutoPortInput& input = run.input;
    if (!Wait(input.delayMs == 0 ? kAutoZeroDelayMs : input.delayMs)) return;
    int32_t action = input.action;
    if (AutoInputAsksFirst(input, run.messageOption)) {
        // Moving the selection does not wait for the operator.
        if (action == kAutoPreviousJob || action == kAutoNextJob) RunAction(action);
        const bool pressed = host_.ConfirmMessage(input, AutoMessageButtonCaption(action));
        // A box closed by Stop() returns like a cancel, and the thread must not go on from there.
        if (stop_.load()) return;
        action = pressed ? AutoActionOfButton(action) : kAutoDisabled;
    }
    RunAction(action);
}

void AutoPortRunner::RunAction(int32_t action) {
    switch (action) {
    case kAutoStartJob: StartJob(); break;
    case kAutoPauseJob:
        // Pause and resume post the same key, so the mode test is what keeps a pause input from
        // acting on a paused queue.
        if (host_.QueueMode() == kAutoQueueRunning) host_.PostKey(kAutoKeyPause);
        break;
    case kAutoResumeJob:
        if (host_.QueueMode() == kAutoQueuePaused) host_.PostKey(kAutoKeyPause);
        break;
    case kAutoPreviousJob:
    case kAutoNextJob:
        // The job list shows the newest job first: the previous job is the next record.
        if (action == kAutoPreviousJob)
            host_.SelectNextJob();
        else
            host_.SelectPreviousJob();
        // Sent rather than posted, so the panel has handled the new selection before the menu
        // update is signalled.
        host_.SendKey(kAutoKeyPrinterParams);
        host_.SignalCommand(kAutoCmdUpdateLcdMenu);
        break;
    case kAutoAutofocus: WatchAutofocus(); break;
    case kAutoQuit:
        host_.SignalCommand(kAutoCmdQuit);
        host_.CloseControlPanel();
        break;
    default: break;  // a message alone, or nothing
    }
}

void AutoPortRunner::StartJob() {
    host_.PostKey(kAutoKeyStart);
    const uint64_t start = host_.NowMs();
    while (host_.NowMs() - start < kAutoStartCheckMs) {
        if (stop_.load()) return;
        if (host_.QueueMode() == kAutoQueueRunning) return;
        host_.SleepMs(kAutoStartCheckStepMs);
    }
    // Looks once more, because the queue may have started during the last sleep and a second key
    // would then be wrong.
    if (host_.QueueMode() != kAutoQueueRunning && !stop_.load()) host_.PostKey(kAutoKeyStart);
}

void AutoPortRunner::WatchAutofocus() {
    host_.SendPrepareAutofocus();
    if (!Wait(kAutoFocusSettleMs)) return;
    const uint64_t start = host_.NowMs();
    for (uint64_t passed = 0; passed < kAutoFocusWatchMs; passed = host_.NowMs() - start) {
        if (stop_.load()) return;
        const AutoFocusReading reading = host_.ReadAutofocus();
        // The comparison is strict: with 10 ms polls, a reading at 1000 ms is still refused and
        // one at 1010 ms can signal.
        if (reading.y > 0 && reading.stopBit && passed > kAutoFocusMinMs) {
            host_.SignalCommand(kAutoCmdAutofocus);
            return;
        }
        host_.SleepMs(kAutoFocusPollMs);
    }
}

bool AutoPortRunner::Wait(uint32_t ms) {
    const uint64_t start = host_.NowMs();
    while (host_.NowMs() - start < ms) {
        if (stop_.load()) return false;
        host_.SleepMs(kAutoStopStepMs);
    }
    // Catches a stop that came during the last sleep, or when ms is 0.
    return !stop_.load();
}

void AutoPortRunner::ReapEnded() {
    for (size_t i = 0; i < runs_.size();) {
        if (runs_[i]->ended.load()) {
            runs_[i]->thread.Join();
            // The next run moves into this index, so it is not advanced.
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AutoPortRunner::Stop() {
    // Set before the boxes are closed, so that a thread coming out of its box already sees it.
    stop_.store(true);
    if (runs_.empty()) return;
    host_.CloseMessages();
    const uint64_t start = host_.NowMs();
    while (Running() > 0 && host_.NowMs() - start < kStopPatienceMs) {
        host_.WhileStopping();
        host_.SleepMs(kAutoStopStepMs);
    }
    // Joins without a time limit; the runs may be freed only after that, because the threads still
    // use them.
    for (auto& run : runs_) run->thread.Join();
    runs_.clear();
}

int AutoPortRunner::Running() const {
    int running = 0;
    for (const auto& run : runs_) running += run->ended.load() ? 0 : 1;
    // A thread not counted here may still be returning, so its run still needs the join.
    return running;
}

}  // namespace klv
