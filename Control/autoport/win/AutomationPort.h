#pragma once
// The automation port on the control panel's side: its configuration (loaded
// once, saved entry by entry) and the threads that carry out the inputs the
// machine thread reports. Everything an action does to the control panel
// goes through the control panel's window as a vouchered send or through the
// machine's command events; the messages of inputs that ask first are shown
// modal on their own thread, owned by the sheet. Stop() (also the
// destructor) closes any open message, ends every thread and waits for
// them, pumping only the sends those threads wait on, so the owner calls it
// while its window and queue are still whole.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Control/autoport/AutoPortConfig.h"
#include "Control/autoport/AutoPortRunner.h"
#include "Control/jobs/pages/ProfileSection.h"
#include "common/framework/CriticalSection.h"

namespace klv {

class JobQueue;

struct AutomationPortParts {
    HWND panelWindow = nullptr;  // where keys and requests are sent
    JobQueue* queue = nullptr;
    // A send to the control panel's window with the program's voucher.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> sendToPanel;
    // One of the machine's command events; any thread.
    std::function<bool(int)> signalCommand;
    // The head's Y (mils) and the status's stop bit, from any thread.
    std::function<AutoFocusReading()> readAutofocus;
    // The section "Automation Port" of the settings file (none: nothing is
    // loaded or saved), and "AutoMessageOption" of section "SETTINGS".
    std::unique_ptr<ProfileSection> section;
    std::function<int32_t()> readMessageOption;
    std::function<bool(int32_t)> writeMessageOption;
    // The message of an input that asks first; null: the system's message
    // box. True when the operator pressed the action button. `closing` is
    // set when the box must end at once (as a cancel).
    std::function<bool(HWND owner, const AutoPortInput& input, uint32_t buttonCaptionId)> showMessage;
};

class AutomationPort final : private AutoPortHost {
public:
    explicit AutomationPort(AutomationPortParts parts);
    ~AutomationPort();
    AutomationPort(const AutomationPort&) = delete;
    AutomationPort& operator=(const AutomationPort&) = delete;

    AutoPortInput GetInput(int n) const { return config_.GetInput(n); }
    int32_t GetOutput(int n) const { return config_.GetOutput(n); }
    void SetInput(int n, const AutoPortInput& input) { config_.SetInput(n, input); }
    void SetOutput(int n, int32_t code) { config_.SetOutput(n, code); }
    bool InputDirty(int n) const { return config_.InputDirty(n); }
    bool SaveInput(int n);
    bool SaveOutput(int n);
    bool MessageOption() const { return messageOption_.load(); }
    // Stores the option and writes "AutoMessageOption" at once.
    void SetMessageOption(bool on);
    void Functions(int32_t (&actions)[kAutoPortInputs], int32_t (&outputs)[kAutoPortOutputs]) const {
        config_.Functions(actions, outputs);
    }

    // The machine thread reported input `index`; `owner` owns its message
    // box (the sheet while messages are on, else none). False when nothing started.
    bool OnInput(HWND owner, int index);
    void Stop();
    int Running() const { return runner_.Running(); }

private:
    // AutoPortHost.
    void SignalCommand(int event) override;
    void PostKey(int key) override;
    void SendKey(int key) override;
    void SendPrepareAutofocus() override;
    int32_t QueueMode() override;
    void SelectNextJob() override;
    void SelectPreviousJob() override;
    AutoFocusReading ReadAutofocus() override;
    bool ConfirmMessage(const AutoPortInput& input, uint32_t buttonCaptionId) override;
    void CloseMessages() override;
    void CloseControlPanel() override;
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    void WhileStopping() override;

    LRESULT Send(UINT message, WPARAM wParam);
    void CloseOpenBoxes();

    AutomationPortParts parts_;
    AutoPortConfig config_;
    std::atomic<bool> messageOption_{false};
    std::atomic<HWND> owner_{nullptr};
    std::atomic<bool> closing_{false};
    mutable CriticalSection boxLock_;
    std::vector<DWORD> boxThreads_;  // threads showing a message now
    LARGE_INTEGER frequency_{};
    AutoPortRunner runner_{*this};  // last: its threads end before the rest goes
};

}  // namespace klv
