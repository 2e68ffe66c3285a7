#include "Control/autoport/win/AutomationPort.h"

#include <algorithm>

#include "Control/queue/JobQueue.h"

namespace klv {
namespace {

// The control panel's window messages the actions use.
constexpr UINT kRunKeyMessage = WM_APP + 14, kPrepareAutofocusMessage = WM_APP + 25;
constexpr wchar_t kBoxCaption[] = L"Automation Event";
constexpr uint32_t kBoxIconMask = 0xF0;
constexpr int64_t kMillisecondsPerSecond64 = 1000;

BOOL CALLBACK CancelThreadWindow(HWND window, LPARAM) {
    // A message box (or the house box) ends as a cancel.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

}  // namespace

AutomationPort::AutomationPort(AutomationPortParts parts) : parts_(std::move(parts)) {
    ::QueryPerformanceFrequency(&frequency_);
    if (parts_.section) config_.Load(*parts_.section);
    if (parts_.readMessageOption) messageOption_ = parts_.readMessageOption() != 0;
}

AutomationPort::~AutomationPort() { Stop(); }

bool AutomationPort::SaveInput(int n) { return !parts_.section || config_.SaveInput(*parts_.section, n); }

bool AutomationPort::SaveOutput(int n) { return !parts_.section || config_.SaveOutput(*parts_.section, n); }

void AutomationPort::SetMessageOption(bool on) {
    messageOption_ = on;
    if (parts_.writeMessageOption) parts_.writeMessageOption(on ? 1 : 0);
}

bool AutomationPort::OnInput(HWND owner, int index) {
    owner_ = owner;
    return runner_.OnInput(index, config_, messageOption_.load());
}

void AutomationPort::Stop() { runner_.Stop(); }

LRESULT AutomationPort::Send(UINT message, WPARAM wParam) {
    if (closing_.load() || !parts_.sendToPanel) return 0;
    return parts_.sendToPanel(message, wParam, 0);
}

void AutomationPort::SignalCommand(int event) {
    if (parts_.signalCommand) parts_.signalCommand(event);
}

// The control panel takes its run-event keys only with the program's
// voucher, which a posted message cannot carry: the key is sent.
void AutomationPort::PostKey(int key) { Send(kRunKeyMessage, static_cast<WPARAM>(key)); }

void AutomationPort::SendKey(int key) { Send(kRunKeyMessage, static_cast<WPARAM>(key)); }

void AutomationPort::SendPrepareAutofocus() { Send(kPrepareAutofocusMessage, 0); }

int32_t AutomationPort::QueueMode() { return parts_.queue != nullptr ? parts_.queue->GetMode() : kQueueIdle; }

void AutomationPort::SelectNextJob() {
    if (parts_.queue != nullptr) parts_.queue->SelectNext();
}

void AutomationPort::SelectPreviousJob() {
    if (parts_.queue != nullptr) parts_.queue->SelectPrevious();
}

AutoFocusReading AutomationPort::ReadAutofocus() {
    return parts_.readAutofocus ? parts_.readAutofocus() : AutoFocusReading{};
}

bool AutomationPort::ConfirmMessage(const AutoPortInput& input, uint32_t buttonCaptionId) {
    const DWORD thread = ::GetCurrentThreadId();
    {
        ScopedLock hold(boxLock_);
        if (closing_.load()) return false;
        boxThreads_.push_back(thread);
    }
    bool pressed = false;
    if (parts_.showMessage) {
        pressed = parts_.showMessage(owner_.load(), input, buttonCaptionId);
    } else {
        const std::wstring text(input.text.begin(), input.text.end());
        const UINT type =
            MB_OKCANCEL | MB_SETFOREGROUND | (static_cast<UINT>(input.messageType) & kBoxIconMask);
        pressed = ::MessageBoxW(owner_.load(), text.c_str(), kBoxCaption, type) == IDOK;
    }
    ScopedLock hold(boxLock_);
    boxThreads_.erase(std::remove(boxThreads_.begin(), boxThreads_.end(), thread), boxThreads_.end());
    return pressed && !closing_.load();
}

void AutomationPort::CloseMessages() {
    closing_ = true;
    CloseOpenBoxes();
}

void AutomationPort::CloseOpenBoxes() {
    ScopedLock hold(boxLock_);
    for (DWORD thread : boxThreads_) ::EnumThreadWindows(thread, &CancelThreadWindow, 0);
}

void AutomationPort::CloseControlPanel() {
    // Posted: closing the control panel ends this port, which waits for this thread.
    if (parts_.panelWindow != nullptr) ::PostMessageW(parts_.panelWindow, WM_CLOSE, 0, 0);
}

uint64_t AutomationPort::NowMs() {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    if (frequency_.QuadPart <= 0) return ::GetTickCount();
    return static_cast<uint64_t>(now.QuadPart / (frequency_.QuadPart / kMillisecondsPerSecond64 > 0
                                                     ? frequency_.QuadPart / kMillisecondsPerSecond64
                                                     : 1));
}

void AutomationPort::SleepMs(uint32_t ms) { ::Sleep(ms); }

void AutomationPort::WhileStopping() {
    // A box made after the first close, and the sends the threads wait on
    // (a box disabling its owner, a key already on its way); posted messages
    // stay queued for the program's own loop.
    CloseOpenBoxes();
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace klv
