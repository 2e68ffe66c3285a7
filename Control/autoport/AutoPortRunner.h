#pragma once
// Carries out the automation port's inputs as they fire: each fired input
// gets a thread of its own holding its own copy of the input, which waits
// the input's delay, asks the operator first when the input has a message,
// and runs the action. Stop() (also the destructor) ends every thread, an
// open message box included, and waits until they have returned, so nothing
// a thread uses is freed under it. Portable: what the actions do to the
// control panel, the job queue and the machine goes through AutoPortHost.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Control/autoport/AutoPortConfig.h"
#include "common/base/Thread.h"

namespace klv {

// Command events the actions signal to the machine thread.
inline constexpr int kAutoCmdQuit = 0, kAutoCmdAutofocus = 27, kAutoCmdUpdateLcdMenu = 30,
                     kAutoCmdResetOutputs = 46;
// Keys the actions hand the control panel (WM_APP+14).
inline constexpr int kAutoKeyStart = 24, kAutoKeyPause = 25, kAutoKeyPrinterParams = 31;
// The job queue's modes the actions look at.
inline constexpr int32_t kAutoQueueRunning = 1, kAutoQueuePaused = 2;
// Captions of the message box's action button.
inline constexpr uint32_t kAutoButtonPause = 2220, kAutoButtonResume = 2221, kAutoButtonStart = 2230;

// What the watch of the autofocus action reads of the machine.
struct AutoFocusReading {
    int32_t y = 0;         // the head's Y, mils
    bool stopBit = false;  // the status's stop bit
};

class AutoPortHost {
public:
    virtual void SignalCommand(int event) = 0;
    virtual void PostKey(int key) = 0;  // returns at once
    virtual void SendKey(int key) = 0;  // carried out before it returns
    virtual void SendPrepareAutofocus() = 0;
    virtual int32_t QueueMode() = 0;  // read under the queue's lock
    virtual void SelectNextJob() = 0;
    virtual void SelectPreviousJob() = 0;
    virtual AutoFocusReading ReadAutofocus() = 0;
    // Shows the input's message with one action button captioned by the
    // string id; true when the operator pressed it. Returns false at once
    // once CloseMessages() was called.
    virtual bool ConfirmMessage(const AutoPortInput& input, uint32_t buttonCaptionId) = 0;
    // Ends every open message box (as a cancel) and any shown later.
    virtual void CloseMessages() = 0;
    // Asks the control panel to close; must not wait for it, since closing
    // ends the runner that asks.
    virtual void CloseControlPanel() = 0;
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Run by Stop() between its looks at the threads (a Windows host pumps
    // the thread's messages, which its threads' sends and boxes may wait for).
    virtual void WhileStopping() {}

protected:
    ~AutoPortHost() = default;
};

// Timing of the actions, milliseconds.
inline constexpr uint32_t kAutoZeroDelayMs = 50;  // an input without delay still waits this long
inline constexpr uint32_t kAutoStartCheckMs =
    500;  // a start key that did not start the job is repeated after this
inline constexpr uint32_t kAutoStartCheckStepMs = 10;  // how often the start check looks at the queue
inline constexpr uint32_t kAutoFocusSettleMs = 1500;   // the head's move to the focus position begins
inline constexpr uint32_t kAutoFocusWatchMs = 20000;   // the autofocus watch gives up after this
inline constexpr uint32_t kAutoFocusMinMs = 1000;      // a reading before this is the move's, not the focus's
inline constexpr uint32_t kAutoFocusPollMs = 10;       // the watch's pause between readings
inline constexpr uint32_t kAutoStopStepMs = 1;         // how often a waiting thread looks at the stop flag

// The message box's action button for an input's action, and the action a
// press of it stands for.
uint32_t AutoMessageButtonCaption(int32_t action);
int32_t AutoActionOfButton(int32_t action);
// The input is confirmed with a message box first.
bool AutoInputAsksFirst(const AutoPortInput& input, bool messageOption);

class AutoPortRunner {
public:
    explicit AutoPortRunner(AutoPortHost& host) : host_(host) {}
    ~AutoPortRunner() { Stop(); }
    AutoPortRunner(const AutoPortRunner&) = delete;
    AutoPortRunner& operator=(const AutoPortRunner&) = delete;

    // An input fired: for an input 0..5 with an action, signals the outputs'
    // reset and starts its thread. False when nothing was started.
    bool OnInput(int index, const AutoPortConfig& config, bool messageOption);
    // Ends every thread and waits for them; later inputs start nothing.
    void Stop();
    // Threads that have not yet returned.
    int Running() const;

private:
    struct Run {
        AutoPortInput input;
        bool messageOption = false;
        std::atomic<bool> ended{false};
        Thread thread;
    };
    void Body(Run& run);
    void RunAction(int32_t action);
    void StartJob();
    void WatchAutofocus();
    // Waits, looking at the stop flag every step; false when stopping.
    bool Wait(uint32_t ms);
    void ReapEnded();

    AutoPortHost& host_;
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<Run>> runs_;  // the user-interface thread's only
};

}  // namespace klv
