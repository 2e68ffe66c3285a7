#pragma once
// The control panel's side of a machine session in tests: owns the
// notification events, starts and ends the machine thread, signals commands
// by index, runs the data exchange and reads the display status.
#include <windows.h>

#include <functional>

#include "Control/link/win/EventSets.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

class PanelStandIn {
public:
    explicit PanelStandIn(MachineSession& session);
    ~PanelStandIn();

    bool StartThread();
    // QUIT, then waits for the thread; false when it did not end in time.
    bool EndThread(DWORD timeoutMs = 10000);
    bool ThreadEnded(DWORD timeoutMs);

    static void Signal(int commandEvent) { SignalCommandEvent(commandEvent); }
    // Parks the machine thread, runs `work` while it is held, lets it go.
    bool Exchange(const std::function<void(SessionProbe&)>& work, DWORD timeoutMs = 5000);
    DisplayStatus ReadDisplayStatus();
    // Waits until `done` holds, reading the session only inside exchanges.
    bool WaitFor(const std::function<bool(SessionProbe&)>& done, DWORD timeoutMs = 10000);
    // Whether the notification was signalled since the last call (resets it).
    bool Notified(int notification);

private:
    MachineSession& session_;
    NotificationEvents notes_;
    HANDLE thread_ = nullptr;
};

}  // namespace klv
