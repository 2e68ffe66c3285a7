/*
 * Starts asynchronous packet writes whose results land in the process-wide MoveIo state. Write
 * counts the write and marks the channel pending before starting it; MoveWriteDone lowers the
 * count and records the outcome, which LastWriteInFull compares with the bytes asked for.
 */
#include "Control/link/win/MoveDataPipe.h"

namespace klv {

namespace {

volatile LONG gWritesInFlight = 0;

VOID CALLBACK MoveWriteDone(DWORD error, DWORD transferred, LPOVERLAPPED done) {
    // Done before RecordCompletion, which may ignore a replaced write: its late completion must
    // still lower the count.
    InterlockedDecrement(&gWritesInFlight);
    RecordCompletion(MoveIo(), done, error, transferred);
}

}  // namespace

LONG MoveDataPipe::WritesInFlight() { return gWritesInFlight; }

bool MoveDataPipe::Write(const MovePacket* packets, size_t n) {
    if (!IsOpen() || packets == nullptr) return false;
    NotificationEvents::Signal(kNoteTx);
    SetPending();
    InterlockedIncrement(&gWritesInFlight);
    io_.requested = static_cast<DWORD>(n * sizeof(MovePacket));
    io_.transferred = 0;
    io_.error = 0;
    if (StartWrite(packets, io_.requested, MoveWriteDone)) return true;
    // A refused write never completes: undo its marks so callers may retry.
    InterlockedDecrement(&gWritesInFlight);
    SetIdle();
    return false;
}

bool MoveDataPipe::WriteRetryingOnce(const MovePacket* packets, size_t n, DWORD delayMs, bool alertable) {
    if (Write(packets, n)) return true;
    if (!IsOpen()) return false;
    // An alertable wait also lets completion routines queued to this thread run during the delay.
    clock_.Sleep(delayMs, alertable);
    return Write(packets, n);
}

bool MoveDataPipe::LastWriteInFull() const {
    return io_.state == kIoComplete && io_.error == 0 && io_.transferred == io_.requested;
}

}  // namespace klv
