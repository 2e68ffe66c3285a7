/*
 * Starts overlapped reads and writes that finish through completion routines, and hands out three
 * I/O states created on first use.
 */
#include "PipeChannel.h"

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

BOOL PipeChannel::StartWrite(const void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done) {
    // Reads reuse this structure too, so earlier I/O must have completed.
    io_.overlapped = OVERLAPPED{};
    return WriteFileEx(handle_, buffer, bytes, &io_.overlapped, done);
}

BOOL PipeChannel::StartRead(void* buffer, DWORD bytes, LPOVERLAPPED_COMPLETION_ROUTINE done) {
    io_.overlapped = OVERLAPPED{};
    return ReadFileEx(handle_, buffer, bytes, &io_.overlapped, done);
}

}  // namespace klv
