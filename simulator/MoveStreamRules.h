#pragma once
// What the engraver takes on its move pipe. Packets are run in the stream
// mode the last 215 (a value) or 228 (raster lines) set; the mode lasts until
// another mode command, through stream stops and ends. A write (a batch) is
// at most 3570 packets besides its closing packet; a closing packet is 0xC0 or
// 0xC1 and ends its write; raster lines close with 0xC0, the modes above 0
// (Z, homing, focus and jog moves) with 0xC1, and mode 0 takes either (vector
// chunks close with 0xC1, the move home and the go-to moves with 0xC0). A
// batch queued before START runs in the mode START finds (the fire test and
// the focus send their first batch before their mode); once started, a batch
// runs in the mode in force when it arrives. A motion left without its closing
// packet may be abandoned by a halt (194) or a stream stop (212); a stream
// end (214) or a new mode that finds it open is a fault of the sender.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "Control/link/Packets.h"

namespace klv {

class MoveStreamRules {
public:
    static constexpr size_t kBatchPacketLimit = 3570;  // besides the closing packet

    // The mode commands.
    void SetMode(uint32_t value);
    void SetRasterMode();

    // A write of `count` bytes that arrived: nullptr when the engraver takes
    // it, else why it does not (and then it changes nothing). `started` says
    // whether START is in force, so that the batch runs in the mode in force
    // now.
    const char* TakeBatch(const uint8_t* bytes, size_t count, bool started);
    // START finds `queued` packets that arrived before it: nullptr when they
    // may run in the mode in force, else why not.
    const char* StartRefusal(const std::deque<MovePacket>& queued) const;
    // A halt or a stream stop abandons the open motion.
    void Abandon() { open_ = false; }
    // A stream end or a new mode: nullptr, or why the open motion is a fault.
    // Either way the motion counts as closed afterwards.
    const char* EndMotion();

private:
    static constexpr int32_t kNoMode = -1;
    static constexpr int32_t kRasterMode = -2;
    const char* ClosingRefusal(uint8_t code) const;

    int32_t mode_ = kNoMode;
    bool open_ = false;  // packets arrived since the last closing packet
};

}  // namespace klv
