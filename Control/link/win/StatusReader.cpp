/*
 * Starts overlapped reads of status or connect reports, which share the StatusIo state. A request
 * first passes ReplaceStaleRead, then clears its target, stamps the start tick and marks the
 * channel pending before the read starts; StatusReadDone records the result.
 */
#include "Control/link/win/StatusReader.h"

namespace klv {

namespace {

VOID CALLBACK StatusReadDone(DWORD error, DWORD transferred, LPOVERLAPPED done) {
    RecordCompletion(StatusIo(), done, error, transferred);
}

}  // namespace

bool StatusReader::ReplaceStaleRead() {
    if (!IsPending()) return true;
    // A read 20000 ms old is still kept; from 20001 ms it is cancelled.
    if (SinceStart() < kStatusReadStaleMs + 1) return false;
    Cancel();
    SetIdle();
    return true;
}

bool StatusReader::RequestRead() {
    if (!IsOpen() || !ReplaceStaleRead()) return false;
    ClearStatusForRead(status);
    NotificationEvents::Signal(kNoteRx);
    SetStartTick();
    SetPending();
    DWORD length = readLength <= sizeof status ? readLength : sizeof status;
    if (StartRead(&status, length, StatusReadDone)) return true;
    SetIdle();
    return false;
}

bool StatusReader::RequestConnectRead() {
    if (!IsOpen() || !ReplaceStaleRead()) return false;
    connect = ConnectReport{};
    NotificationEvents::Signal(kNoteRx);
    SetStartTick();
    SetPending();
    if (StartRead(&connect, sizeof connect, StatusReadDone)) return true;
    SetIdle();
    return false;
}

}  // namespace klv
