// The one wait of the moves outside jobs (MoveEventWait.h).
#include "Control/session/win/MachineSession.h"
#include "Control/session/win/MoveEventWait.h"

namespace klv {

MoveEvent MachineSession::WaitMoveEvent(MoveWait& wait) {
    MoveEvent e;
    e.event = WaitEvents(kMainLoopTickMs);
    const DWORD r = e.event;
    if (r == kCmdEvQuit) {
        Quit();
        e.kind = MoveEventKind::kQuit;
        return e;
    }
    // The wait's own events are asked for before the general handling, so a move can claim an
    // event that would otherwise be kept.
    if (wait.Acts(r)) {
        e.kind = MoveEventKind::kCommand;
        return e;
    }
    switch (r) {
    case kCmdEvDataExchange:
    case kCmdEvUpdateLcdMenu:
    case kCmdEvUpdatePrintJob: NestedEvent(r, wait.kept); return e;
    case kCmdEvTimer:
    case WAIT_TIMEOUT: e.kind = MoveEventKind::kTick; return e;
    case WAIT_IO_COMPLETION:
        // This has to be read before MarkWritesIdle below, which settles the finished write.
        e.moveWritten = moveDataPipe_.IsComplete();
        if (statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            if (wait.ConnectReports()) {
                DecodeConnectReport();
            } else {
                HandleStatusReport();
            }
            // Decoding the report can itself set the quitting flag, and the caller must then see a
            // quit.
            e.kind = quitting_ ? MoveEventKind::kQuit : MoveEventKind::kReport;
        }
        MarkWritesIdle();
        return e;
    default: break;
    }
    if (r >= kCommandEventCount) {
        e.kind = MoveEventKind::kFailed;  // abandoned or failed: nothing more to wait for
        return e;
    }
    // An event that ends the move is kept as well, so that it is not lost with the wait that
    // received it.
    wait.kept.Keep(r);
    if (wait.Ends(r)) e.kind = MoveEventKind::kEnds;
    return e;
}

}  // namespace klv
