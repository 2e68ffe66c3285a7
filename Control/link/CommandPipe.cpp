/*
 * Sends one command at a time over the command pipe with overlapped writes. Send waits for an
 * earlier write to leave, marks the shared command state pending, starts the write and calls
 * WaitWritten, which serves thread events until the completion routine reports the end.
 */
#include "CommandPipe.h"

#include <process.h>

namespace klv {

namespace {

// The state is set last, so whoever sees it complete finds the error and byte count already filled
// in.
VOID CALLBACK CommandWriteDone(DWORD error, DWORD transferred, LPOVERLAPPED) {
    CommandIo().error = error;
    CommandIo().transferred = transferred;
    CommandIo().state = kIoComplete;
}

// The range tests need the step and move events to stay numbered without gaps.
bool IsDroppedDuringWrite(DWORD event) {
    return (event >= kCmdEvStepNorth && event <= kCmdEvStepRight) ||
           (event >= kCmdEvMoveNorth && event <= kCmdEvMoveSouthRight);
}

}  // namespace

void CommandPipe::SetTimeoutCallback(Callback callback, void* argument) {
    onTimeout_ = callback;
    timeoutArgument_ = argument;
}

void CommandPipe::SetDataExchangeCallback(Callback callback, void* argument) {
    onDataExchange_ = callback;
    dataExchangeArgument_ = argument;
}

bool CommandPipe::Send(uint8_t opcode, uint8_t length, uint32_t param1, uint32_t param2,
                       const uint8_t* data, size_t n, bool remember) {
    if (!IsOpen()) return false;
    const size_t size = EncodeCommand(packet_, opcode, length, param1, param2, data, n);
    if (size == 0) return false;

    if (IsPending()) {
        const DWORD start = clock_.Ticks();
        while (IsPending() && IsOpen()) {
            // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
            if (clock_.Ticks() - start >= kCommandLeaveLimitMs) {
                if (onTimeout_ != nullptr) onTimeout_(timeoutArgument_);
                return false;
            }
            clock_.Sleep(1, true);
        }
        if (!IsOpen()) return false;
    }

    NotificationEvents::Signal(kNoteTx);
    SetPending();
    io_.requested = static_cast<DWORD>(size);
    io_.transferred = 0;
    io_.error = 0;
    if (!StartWrite(&packet_, io_.requested, CommandWriteDone)) {
        // Refused: nothing is on its way, so the next command need not wait.
        SetIdle();
        return false;
    }
    if (remember) lastOpcode_ = opcode;
    WaitWritten(opcode == kFrontPanelOpcode ? kFrontPanelWriteWaitMs : kCommandWriteWaitMs);
    // WaitWritten also returns true when time runs out, so success is judged here. A late write
    // stays pending, and the next Send waits for it.
    return IsComplete() && io_.error == 0 && io_.transferred == io_.requested;
}

bool CommandPipe::WaitWritten(DWORD limitMs) {
    if (!IsOpen()) return true;
    const DWORD start = clock_.Ticks();
    DWORD last = WAIT_TIMEOUT;
    while (!IsComplete() && clock_.Ticks() - start < limitMs) {
        last = events_.Wait(1);
        if (last == kCmdEvDataExchange) {
            if (onDataExchange_ != nullptr) onDataExchange_(dataExchangeArgument_);
        } else if (!IsDroppedDuringWrite(last) && last < static_cast<DWORD>(kCommandEventCount)) {
            // The wait took this event, so it is raised again for the thread's main wait.
            CommandEvents::Signal(static_cast<int>(last));
        }
        if (!IsOpen()) break;
    }
    // A re-raised QUIT wakes every later wait at once, so it is still the last
    // result when the write has completed or its time is up.
    if (last == kCmdEvQuit) _endthread();
    return true;
}

void CancelAllPipeIo(UsbPipes& pipes) {
    for (HANDLE pipe : {pipes.commandPipe, pipes.movePipe, pipes.statusPipe})
        if (pipe != INVALID_HANDLE_VALUE) CancelIo(pipe);
    // Marked complete at once so that no loop keeps waiting for a cancelled transfer.
    CommandIo().state = kIoComplete;
    MoveIo().state = kIoComplete;
    StatusIo().state = kIoComplete;
}

}  // namespace klv
