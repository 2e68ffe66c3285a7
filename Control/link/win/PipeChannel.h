#pragma once
// The common shape of the three asynchronous pipe channels. Completion
// routines receive no context, so each channel's I/O state is process-wide:
// only one machine session may exist at a time.
#include <windows.h>

#include "Control/link/win/EventSets.h"
#include "Control/link/win/LinkClock.h"

namespace klv {

enum IoStateCode : LONG { kIoIdle = 0, kIoPending = 1, kIoComplete = 2 };

struct IoState {
    volatile LONG state = kIoIdle;
    volatile DWORD transferred = 0;  // what the last completion reported
    volatile DWORD error = 0;        // the last completion's error code
    DWORD requested = 0;             // bytes the last write asked for
    DWORD started = 0;               // tick when the operation started
    // Two records used in turn: a cancelled operation's completion may still
    // arrive after the next one started, and must not be taken for it.
    OVERLAPPED overlapped[2] = {};
    int current = 0;
};

// Records a completion unless it belongs to an operation that was replaced.
void RecordCompletion(IoState& io, LPOVERLAPPED done, DWORD error, DWORD transferred);

IoState& StatusIo();
IoState& MoveIo();
IoState& CommandIo();

class PipeChannel {
public:
    PipeChannel(HANDLE& handle, IoState& io, CommandEvents& events, LinkClock& clock)
        : handle_(handle)
        , io_(io)
        , events_(events)
        , clock_(clock) {}

    bool IsPending() const { return io_.state == kIoPending; }
    bool IsComplete() const { return io_.state == kIoComplete; }
    void SetIdle() { io_.state = kIoIdle; }
    void SetPending() { io_.state = kIoPending; }
    void SetComplete() { io_.state = kIoComplete; }
    // Takes the channel for a new operation unless one is still on its way,
    // in one step: two threads that write one channel never both take it.
    bool TryClaim() {
        return InterlockedCompareExchange(&io_.state, kIoPending, kIoIdle) == kIoIdle ||
               InterlockedCompareExchange(&io_.state, kIoPending, kIoComplete) == kIoComplete;
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void Cancel() { CancelIo(handle_); }
    void SetStartTick() { io_.started = clock_.Ticks(); }
    DWORD StartTick() const { return io_.started; }
    DWORD SinceStart() const { return clock_.Ticks() - io_.started; }
    IoState& Io() { return io_; }

protected:
    BOOL StartWrite(const void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done);
    BOOL StartRead(void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done);

    HANDLE& handle_;
    IoState& io_;
    CommandEvents& events_;
    LinkClock& clock_;
};

}  // namespace klv
