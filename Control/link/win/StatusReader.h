#pragma once
// Reads the engraver's reports from "PIPE00": status reports all the time,
// connect reports while connecting.
#include "Control/link/Packets.h"
#include "Control/link/win/PipeChannel.h"
#include "Control/link/win/UsbPipes.h"

namespace klv {

// A read pending longer than this is cancelled and replaced.
constexpr DWORD kStatusReadStaleMs = 20000;

class StatusReader : public PipeChannel {
public:
    StatusReader(UsbPipes& pipes, CommandEvents& events, LinkClock& clock = SystemLinkClock())
        : PipeChannel(pipes.statusPipe, StatusIo(), events, clock) {}

    bool RequestRead();
    bool RequestConnectRead();

    StatusPacket status = {};
    ConnectReport connect = {};
    DWORD readLength = kStatusReportBytes;  // 33 for engravers of model family 5

private:
    bool ReplaceStaleRead();
};

}  // namespace klv
