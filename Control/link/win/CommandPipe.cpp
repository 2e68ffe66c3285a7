#include "Control/link/win/CommandPipe.h"

#include <cstddef>

namespace klv {

namespace {

VOID CALLBACK CommandWriteDone(DWORD error, DWORD transferred, LPOVERLAPPED done) {
    RecordCompletion(CommandIo(), done, error, transferred);
}

}  // namespace

void CommandPipe::SetTimeoutCallback(Callback callback, void* argument) {
    onTimeout_ = callback;
    timeoutArgument_ = argument;
}

void CommandPipe::SetQuitCallback(Callback callback, void* argument) {
    onQuit_ = callback;
    quitArgument_ = argument;
}

void CommandPipe::SetDataExchangeCallback(Callback callback, void* argument) {
    onDataExchange_ = callback;
    dataExchangeArgument_ = argument;
}

bool CommandPipe::Send(uint8_t opcode, uint8_t length, uint32_t param1, uint32_t param2, const uint8_t* data,
                       size_t n, bool remember) {
    if (!IsOpen() || (data != nullptr && n > kCommandMaxData)) return false;

    // The previous command may still be leaving from the packet buffer, so the
    // new one is put there only once it has gone. The buffer is taken in the
    // same step as it is found free: the front-panel sender writes through
    // this pipe from a thread of its own, and the two must not both fill it.
    if (!TryClaim()) {
        const DWORD start = clock_.Ticks();
        while (!TryClaim()) {
            if (!IsOpen()) return false;
            if (clock_.Ticks() - start >= kCommandLeaveLimitMs) {
                if (onTimeout_ != nullptr) onTimeout_(timeoutArgument_);
                return false;
            }
            clock_.Sleep(1, true);
        }
    }
    if (!IsOpen()) {
        SetIdle();
        return false;
    }
    const size_t size = EncodeCommand(packet_, opcode, length, param1, param2, data, n);

    NotificationEvents::Signal(kNoteTx);
    io_.requested = static_cast<DWORD>(size);
    io_.transferred = 0;
    io_.error = 0;
    if (!StartWrite(&packet_, io_.requested, CommandWriteDone)) {
        // Refused: nothing is on its way, so the next command need not wait.
        SetIdle();
        return false;
    }
    writer_ = GetCurrentThreadId();
    writerOverlapped_ = &io_.overlapped[io_.current];
    if (remember) lastOpcode_ = opcode;
    WaitWritten(opcode == kFrontPanelOpcode ? kFrontPanelWriteWaitMs : kCommandWriteWaitMs);
    return IsComplete() && io_.error == 0 && io_.transferred == io_.requested;
}

bool CommandPipe::WaitWritten(DWORD limitMs) {
    if (!IsOpen()) return true;
    const DWORD start = clock_.Ticks();
    // Requests for the caller are raised again only after the wait: raised at
    // once, the lowest of them would wake every later wait and starve the rest.
    // The jog keys too: the jog control signals a step or a move once, so one
    // taken here and not raised again would leave a held key without its move.
    bool raise[kCommandEventCount] = {};
    while (!IsComplete() && clock_.Ticks() - start < limitMs) {
        const DWORD result = events_.Wait(1);
        if (result == kCmdEvDataExchange) {
            if (onDataExchange_ != nullptr) onDataExchange_(dataExchangeArgument_);
        } else if (result < DWORD(kCommandEventCount)) {
            raise[result] = true;
        }
        if (!IsOpen()) break;
    }
    for (int event = 0; event < kCommandEventCount; ++event)
        if (raise[event]) CommandEvents::Signal(event);
    if (raise[kCmdEvQuit] && onQuit_ != nullptr) onQuit_(quitArgument_);
    return true;
}

void CommandPipe::LetWriteLeave(DWORD limitMs) {
    // No other write starts while this one is pending, so the record in use
    // tells whether it is still this thread's.
    if (writer_ != GetCurrentThreadId()) return;
    const OVERLAPPED* mine = writerOverlapped_;
    const auto stillMine = [&] { return IsPending() && &io_.overlapped[io_.current] == mine; };
    const DWORD start = clock_.Ticks();
    while (stillMine() && clock_.Ticks() - start < limitMs) clock_.Sleep(1, true);
    if (!stillMine()) return;
    Cancel();
    // Real time: the cancelled write's completion comes by itself.
    const DWORD cancelled = GetTickCount();
    while (stillMine() && GetTickCount() - cancelled < kCancelledWriteLimitMs) SleepEx(1, TRUE);
}

VOID CALLBACK CommandPipe::LastCommandDone(DWORD, DWORD, LPOVERLAPPED done) {
    static_assert(offsetof(LastCommand, overlapped) == 0, "a last command is found by its OVERLAPPED");
    reinterpret_cast<LastCommand*>(done)->left = 1;
}

bool CommandPipe::SendWithoutWaiting(CommandOpcode opcode) {
    if (!IsOpen() || lastCommandCount_ == kFarewellCommands) return false;
    LastCommand& last = lastCommands_[lastCommandCount_];
    const size_t size = EncodeCommand(last.packet, opcode, ParameterLength(opcode), 0, 0, nullptr, 0);
    last.overlapped = OVERLAPPED{};
    last.left = 0;
    if (!WriteFileEx(handle_, &last.packet, static_cast<DWORD>(size), &last.overlapped, LastCommandDone))
        return false;
    ++lastCommandCount_;
    return true;
}

bool CommandPipe::LetLastCommandsLeave(DWORD limitMs) {
    // Real time, whatever clock the pipe runs on: the pipes close after this.
    const DWORD start = GetTickCount();
    for (;;) {
        bool all = true;
        for (int i = 0; i < lastCommandCount_; ++i) all = all && lastCommands_[i].left != 0;
        if (all) return true;
        if (GetTickCount() - start >= limitMs) return false;
        SleepEx(1, TRUE);
    }
}

void CancelAllPipeIo(UsbPipes& pipes) {
    for (HANDLE pipe : {pipes.commandPipe, pipes.movePipe, pipes.statusPipe})
        if (pipe != INVALID_HANDLE_VALUE) CancelIo(pipe);
    CommandIo().state = kIoComplete;
    MoveIo().state = kIoComplete;
    StatusIo().state = kIoComplete;
}

}  // namespace klv
