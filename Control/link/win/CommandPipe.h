#pragma once
// Sends command packets to the engraver on "PIPE02": one command in flight at
// a time, while the machine thread stays responsive to its command events.
#include <cstdint>

#include "Control/link/CommandSet.h"
#include "Control/link/Packets.h"
#include "Control/link/win/PipeChannel.h"
#include "Control/link/win/UsbPipes.h"

namespace klv {

constexpr DWORD kCommandLeaveLimitMs = 10000;  // the previous command must leave within this
constexpr DWORD kCommandWriteWaitMs = 500;
constexpr DWORD kFrontPanelWriteWaitMs = 25;
constexpr DWORD kCancelledWriteLimitMs = 1000;  // a cancelled write's completion arrives within this

class CommandPipe : public PipeChannel {
public:
    using Callback = void (*)(void* argument);

    CommandPipe(UsbPipes& pipes, CommandEvents& events, LinkClock& clock = SystemLinkClock())
        : PipeChannel(pipes.commandPipe, CommandIo(), events, clock) {}

    void SetTimeoutCallback(Callback callback, void* argument);
    void SetDataExchangeCallback(Callback callback, void* argument);
    // Run when QUIT arrives during a write: the caller's thread unwinds by
    // returning, never by ending itself here.
    void SetQuitCallback(Callback callback, void* argument);

    // Writes one command. True only when it was written in full within the
    // wait; a command still on its way is left running for the next Send.
    bool Send(uint8_t opcode, uint8_t length, uint32_t param1, uint32_t param2, const uint8_t* data, size_t n,
              bool remember);
    // Waits up to `limitMs` for the write to complete, dropping jog requests,
    // running data exchanges and re-raising every other command event. A
    // QUIT among them runs the quit callback once the wait is over.
    bool WaitWritten(DWORD limitMs);

    // A last command as the session goes away: written from its own buffer,
    // without waiting for anything, not even a previous command that may
    // never leave. At most kFarewellCommands per pipe.
    bool SendWithoutWaiting(CommandOpcode opcode);
    // Gives the last commands up to `limitMs` of real time to leave before
    // the pipes close; true when all have.
    bool LetLastCommandsLeave(DWORD limitMs);

    // For a thread that wrote a command and is about to end: waits (alertable,
    // up to `limitMs` on the link's clock) until that write has left. A write's
    // completion runs only on the thread that started it, and never once that
    // thread is gone; the channel would stay busy and every later command time
    // out. A write still on its way at the limit is cancelled and its
    // completion awaited.
    void LetWriteLeave(DWORD limitMs);

    int32_t LastOpcode() const { return lastOpcode_; }

    // Named commands: the length byte of each comes from the command table.
    bool Command(CommandOpcode opcode) { return Send(opcode, 0, 0, 0, nullptr, 0, true); }
    bool CommandWith(CommandOpcode opcode, uint32_t value) {
        return Send(opcode, ParameterLength(opcode), value, 0, nullptr, 0, true);
    }
    bool ReadParameter(uint32_t number) { return Send(kCmdReadParameter, 0, 0, number, nullptr, 0, true); }
    bool ReadSerialNumber() {
        return Send(kCmdReadSerialNumber, ParameterLength(kCmdReadSerialNumber), 0, 0, nullptr, 0, true);
    }
    bool HomeStage(uint8_t subCode) {
        return Send(kCmdHomeXY, kHomeStageLength, subCode, 0, nullptr, 0, true);
    }
    bool WriteParameter(uint32_t value, uint32_t number) {
        const uint8_t length =
            number == kParamSerialNumber ? kSerialNumberWriteLength : ParameterLength(kCmdWriteParameter);
        return Send(kCmdWriteParameter, length, value, number, nullptr, 0, true);
    }
    bool SendFrontPanelRecord(const uint8_t* record, size_t n, bool quiet) {
        return Send(kCmdFrontPanelRecord, 0, 0, 0, record, n, !quiet);
    }

    static constexpr int kFarewellCommands = 2;

private:
    // One last command in flight: its completion routine finds it by its
    // OVERLAPPED, the first member.
    struct LastCommand {
        OVERLAPPED overlapped = {};
        CommandPacket packet = {};
        volatile LONG left = 0;  // the write completed (or failed)
    };
    static VOID CALLBACK LastCommandDone(DWORD error, DWORD transferred, LPOVERLAPPED done);

    Callback onQuit_ = nullptr;
    void* quitArgument_ = nullptr;
    LastCommand lastCommands_[kFarewellCommands];
    int lastCommandCount_ = 0;
    Callback onTimeout_ = nullptr;
    void* timeoutArgument_ = nullptr;
    Callback onDataExchange_ = nullptr;
    void* dataExchangeArgument_ = nullptr;
    CommandPacket packet_ = {};
    int32_t lastOpcode_ = 0;
    volatile DWORD writer_ = 0;                              // the thread that started the last write
    const OVERLAPPED* volatile writerOverlapped_ = nullptr;  // and its record
};

// The command time-out's drastic measure: cancels the I/O of all three pipes
// and marks all three channels complete so that no wait hangs on them.
void CancelAllPipeIo(UsbPipes& pipes);

}  // namespace klv
