#pragma once
// Streams move packets to the engraver on "PIPE01".
#include "Control/link/Packets.h"
#include "Control/link/win/PipeChannel.h"
#include "Control/link/win/UsbPipes.h"

namespace klv {

class MoveDataPipe : public PipeChannel {
public:
    MoveDataPipe(UsbPipes& pipes, CommandEvents& events, LinkClock& clock = SystemLinkClock())
        : PipeChannel(pipes.movePipe, MoveIo(), events, clock) {}

    // Starts writing n packets; false when the pipe is closed or the write was
    // refused (nothing is then left pending).
    bool Write(const MovePacket* packets, size_t n);
    // Write, and once more after `delayMs` when refused (jobs and the fire
    // test wait alertably for 1000 ms, Z steps plainly for 500 ms).
    bool WriteRetryingOnce(const MovePacket* packets, size_t n, DWORD delayMs, bool alertable);
    // After the completion: whether every asked byte went out without error.
    bool LastWriteInFull() const;
    static LONG WritesInFlight();
};

}  // namespace klv
