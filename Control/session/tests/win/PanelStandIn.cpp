/*
 * Runs a machine session on a second thread and lets the test's thread steer it through command
 * events. Reads of session state go through Exchange, on which ReadDisplayStatus and WaitFor are
 * built. The session is only referenced, so it must outlive a started thread.
 */
#include "Control/session/tests/win/PanelStandIn.h"

#include <process.h>

namespace klv {

PanelStandIn::PanelStandIn(MachineSession& session) : session_(session) { notes_.Create(); }

PanelStandIn::~PanelStandIn() {
    EndThread();
    notes_.Close();
}

bool PanelStandIn::StartThread() {
    // _beginthreadex returns 0 on failure, and its handle stays open until EndThread closes it.
    thread_ = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &MachineSession::ThreadEntry, &session_, 0, nullptr));
    return thread_ != nullptr;
}

bool PanelStandIn::ThreadEnded(DWORD timeoutMs) {
    return thread_ == nullptr || WaitForSingleObject(thread_, timeoutMs) == WAIT_OBJECT_0;
}

bool PanelStandIn::EndThread(DWORD timeoutMs) {
    if (thread_ == nullptr) return true;
    Signal(kCmdEvStop);
    Signal(kCmdEvQuit);
    const bool ended = ThreadEnded(timeoutMs);
    // After a timeout the handle is kept, so a later call can signal and wait again.
    if (ended) {
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return ended;
}

bool PanelStandIn::Exchange(const std::function<void(SessionProbe&)>& work, DWORD timeoutMs) {
    // The machine thread offers the exchange for a limited time; an offer
    // that lapsed before it was seen is asked for again.
    const DWORD start = GetTickCount();
    DWORD asked = 0;
    bool first = true;
    while (!session_.TakeExchange()) {
        const DWORD now = GetTickCount();
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        if (now - start > timeoutMs) return false;
        if (first || now - asked > 50) {
            Signal(kCmdEvDataExchange);
            asked = now;
            first = false;
        }
        SwitchToThread();
    }
    SessionProbe probe(session_);
    work(probe);
    session_.EndExchange();
    return true;
}

DisplayStatus PanelStandIn::ReadDisplayStatus() {
    DisplayStatus status = {};
    // If the exchange times out, the caller gets the zeroed status.
    Exchange([&](SessionProbe&) { session_.GetDisplayStatus(&status); });
    return status;
}

bool PanelStandIn::WaitFor(const std::function<bool(SessionProbe&)>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        bool holds = false;
        // Each exchange gets the full timeout, so the whole wait can last about twice timeoutMs.
        if (!Exchange([&](SessionProbe& s) { holds = done(s); }, timeoutMs)) return false;
        if (holds) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
}

bool PanelStandIn::Notified(int notification) {
    HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, NotificationEventName(notification));
    if (event == nullptr) return false;
    const bool set = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    // A manual-reset event stays set after the wait, so it is cleared here.
    ResetEvent(event);
    CloseHandle(event);
    return set;
}

}  // namespace klv
