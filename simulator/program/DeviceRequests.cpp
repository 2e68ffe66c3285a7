/*
 * Answers one-byte requests on a message pipe from a thread of its own, and holds the client call
 * that asks them. Each round connects one client, reads its request, writes the answer, waits for
 * the client to let go and disconnects. The server's overlapped operations share one event, so
 * only one may be pending at a time, and each wait also watches the stop event.
 */
#include "simulator/program/DeviceRequests.h"

#include <cstring>

#include "simulator/EngraverSimulator.h"

namespace klv::sim {
namespace {

// How long the client waits for a busy pipe, ms.
constexpr DWORD kClientWaitMs = 2000;

std::wstring PipeName(const std::wstring& prefix) {
    return L"\\\\.\\pipe\\" + prefix + L"\\" + kDeviceRequestPipe;
}

// Waits for an overlapped operation or the stop event; on stop it is
// cancelled and awaited so that its buffer may go.
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, DWORD& transferred) {
    // With both events set the lower index is reported, so an operation already complete counts as
    // finished even when a stop is asked for.
    HANDLE waits[2] = {overlapped.hEvent, stop};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // CancelIo reaches only operations begun by the calling thread, so this must run on the
        // thread that started the operation.
        CancelIo(pipe);
        GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
        return false;
    }
    return GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) != FALSE;
}

}  // namespace

bool DeviceRequests::Start(EngraverSimulator& engraver, const std::wstring& prefix) {
    Stop();
    stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    io_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The single instance takes one client at a time. Its out buffer holds the status byte and a
    // full descriptor, 1 + 256 = 257 bytes.
    pipe_.Reset(CreateNamedPipeW(PipeName(prefix).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                 kDescriptorCapacity + 1, 1, 0, nullptr));
    if (!stop_ || !io_ || !pipe_) return false;
    return thread_.Start([this, &engraver] { Serve(engraver); });
}

void DeviceRequests::Stop() {
    // Serve uses these handles until it returns, so they are closed only after the join. Start
    // comes through here too, which ends an earlier run before its handles are replaced.
    if (stop_) SetEvent(stop_.Get());
    thread_.Join();
    pipe_.Reset();
    io_.Reset();
    stop_.Reset();
}

std::vector<uint8_t> DeviceRequests::Answer(EngraverSimulator& engraver, uint8_t request) {
    if (request != kRequestConfiguration) return {kAnswerFailed};
    BYTE descriptor[kDescriptorCapacity] = {};
    DWORD returned = 0;
    if (!engraver.QueryConfiguration(pipe_.Get(), descriptor, kDescriptorCapacity, &returned))
        return {kAnswerFailed};
    std::vector<uint8_t> answer{kAnswerOk};
    answer.insert(answer.end(), descriptor, descriptor + returned);
    return answer;
}

void DeviceRequests::Serve(EngraverSimulator& engraver) {
    const HANDLE pipe = pipe_.Get();
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = io_.Get();
        ResetEvent(io_.Get());
        DWORD transferred = 0;
        // A client may open the pipe before this call. ERROR_PIPE_CONNECTED then means it is
        // already there and the event will not be set, so the read follows without a wait.
        if (!ConnectNamedPipe(pipe, &overlapped)) {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                if (!Finish(pipe, overlapped, stop_.Get(), transferred)) return;
            } else if (error != ERROR_PIPE_CONNECTED) {
                return;
            }
        }
        uint8_t request = 0;
        ResetEvent(io_.Get());
        overlapped = OVERLAPPED{};
        overlapped.hEvent = io_.Get();
        const bool started =
            ReadFile(pipe, &request, 1, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING;
        // A failed or stopped read gets no answer but still passes through the steps below, so the
        // pipe is disconnected or the stop is noticed.
        if (started && Finish(pipe, overlapped, stop_.Get(), transferred) && transferred == 1) {
            const std::vector<uint8_t> answer = Answer(engraver, request);
            ResetEvent(io_.Get());
            overlapped = OVERLAPPED{};
            overlapped.hEvent = io_.Get();
            if (WriteFile(pipe, answer.data(), static_cast<DWORD>(answer.size()), nullptr, &overlapped) ||
                GetLastError() == ERROR_IO_PENDING)
                Finish(pipe, overlapped, stop_.Get(), transferred);
        }
        // The answer stays readable until the asker lets go of the pipe (a
        // disconnect would throw it away): wait for that, or for the stop.
        ResetEvent(io_.Get());
        overlapped = OVERLAPPED{};
        overlapped.hEvent = io_.Get();
        uint8_t more = 0;
        // Its letting go ends that read in failure, which is no reason to end
        // serving: the next control panel asks here too. Only the stop ends it.
        if (ReadFile(pipe, &more, 1, nullptr, &overlapped) || GetLastError() == ERROR_IO_PENDING ||
            GetLastError() == ERROR_MORE_DATA) {
            Finish(pipe, overlapped, stop_.Get(), transferred);
            // Finish returns false both for a client that left and for a stop, so the stop event
            // itself is asked.
            if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) return;
        }
        // Without this the only instance would stay bound to the client that left, and the next
        // could not connect.
        DisconnectNamedPipe(pipe);
    }
}

bool AskConfiguration(const std::wstring& prefix, BYTE* buffer, DWORD capacity, DWORD* returned) {
    const std::wstring name = PipeName(prefix);
    // This fails at once when no such pipe exists; the wait applies while its one instance is
    // taken.
    if (!WaitNamedPipeW(name.c_str(), kClientWaitMs)) return false;
    UniqueHandle pipe(
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!pipe) return false;
    // CreateFileW opens a pipe in byte read mode, but TransactNamedPipe needs message mode.
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr);
    uint8_t answer[kDescriptorCapacity + 1] = {};
    DWORD got = 0;
    if (!TransactNamedPipe(pipe.Get(), const_cast<uint8_t*>(&kRequestConfiguration), 1, answer, sizeof answer,
                           &got, nullptr) ||
        got == 0 || answer[0] != kAnswerOk)
        return false;
    // The status byte is not part of the descriptor: 33 bytes received leave 32, and with a
    // capacity of 18 only 18 are copied and reported.
    const DWORD bytes = got - 1 < capacity ? got - 1 : capacity;
    std::memcpy(buffer, answer + 1, bytes);
    if (returned != nullptr) *returned = bytes;
    return true;
}

}  // namespace klv::sim
