/*
 * Holds the three process-wide I/O states and starts overlapped reads and writes on them. Each
 * start switches to the other OVERLAPPED record, so RecordCompletion can tell a replaced operation
 * by its address.
 */
#include "Control/link/win/PipeChannel.h"

namespace klv {

IoState& StatusIo() {
    static IoState state;
    return state;
}

IoState& MoveIo() {
    static IoState state;
    return state;
}

IoState& CommandIo() {
    static IoState state;
    return state;
}

void RecordCompletion(IoState& io, LPOVERLAPPED done, DWORD error, DWORD transferred) {
    // With current at 1, a completion carrying record 0 is late and changes nothing.
    if (done != &io.overlapped[io.current]) return;
    io.error = error;
    io.transferred = transferred;
    io.state = kIoComplete;
}

namespace {

OVERLAPPED* NextOverlapped(IoState& io) {
    io.current ^= 1;
    io.overlapped[io.current] = OVERLAPPED{};
    return &io.overlapped[io.current];
}

}  // namespace

BOOL PipeChannel::StartWrite(const void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done) {
    return WriteFileEx(handle_, buffer, bytes, NextOverlapped(io_), done);
}

BOOL PipeChannel::StartRead(void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done) {
    return ReadFileEx(handle_, buffer, bytes, NextOverlapped(io_), done);
}

}  // namespace klv
