/*
 * Judges move-pipe writes from two pieces of state: the stream mode in force and whether the last
 * accepted batch left its motion open. TakeBatch checks a batch's shape at once, but its closing
 * byte only when started; StartRefusal makes that postponed check on the queue. Both leave the
 * choice of byte to ClosingRefusal. A refusal is a string literal, so the pointer stays valid.
 */
#include "simulator/MoveStreamRules.h"

namespace klv {

namespace {

constexpr uint8_t kXCodeMask = 0xC0;  // the X step code's two bits
constexpr uint8_t kRasterClosing = 0xC0;
constexpr uint8_t kMotorStepClosing = 0xC1;

bool MarksClosing(uint8_t steps) { return (steps & kXCodeMask) == kXCodeMask; }

}  // namespace

// The mask keeps the mode in 0 to 255, clear of the negative kNoMode and kRasterMode; 256 becomes
// mode 0.
void MoveStreamRules::SetMode(uint32_t value) { mode_ = static_cast<int32_t>(value & 0xFF); }

void MoveStreamRules::SetRasterMode() { mode_ = kRasterMode; }

const char* MoveStreamRules::ClosingRefusal(uint8_t code) const {
    if (mode_ == kNoMode) return "moves before a stream mode (215 or 228)";
    if (mode_ == kRasterMode && code != kRasterClosing) return "raster lines close with 0xC0, not 0xC1";
    // Mode 0 passes all three tests, so it takes either closing byte.
    if (mode_ > 0 && code != kMotorStepClosing) return "a stream mode above 0 closes with 0xC1, not 0xC0";
    return nullptr;
}

const char* MoveStreamRules::TakeBatch(const uint8_t* bytes, size_t byteCount, bool started) {
    if (byteCount % sizeof(MovePacket) != 0) return "a write of part of a move packet";
    const size_t count = byteCount / sizeof(MovePacket);
    if (count == 0) return nullptr;
    size_t closings = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t steps = bytes[i * sizeof(MovePacket)];  // the step codes lead each packet
        if (!MarksClosing(steps)) continue;
        // X code 3 covers 0xC0 to 0xFF, so 0xC5 gets this far and is refused here.
        if (steps != kRasterClosing && steps != kMotorStepClosing)
            return "X code 3 in a packet not 0xC0 or 0xC1";
        if (i + 1 != count) return "packets after the closing packet";
        ++closings;
    }
    // 3571 packets pass if the last one closes, but not if all are moves.
    if (count - closings > kBatchPacketLimit) return "a batch over 3570 packets";
    const bool closed = closings != 0;
    if (started) {
        if (mode_ == kNoMode) return "moves before a stream mode (215 or 228)";
        if (closed) {
            if (const char* refusal = ClosingRefusal(bytes[(count - 1) * sizeof(MovePacket)])) return refusal;
        }
    }
    // Set only once every check has passed, so a refused batch leaves the motion as it was.
    open_ = !closed;
    return nullptr;
}

const char* MoveStreamRules::StartRefusal(const std::deque<MovePacket>& queued) const {
    if (queued.empty()) return nullptr;
    if (mode_ == kNoMode) return "moves before a stream mode (215 or 228)";
    for (const MovePacket& packet : queued) {
        if (!MarksClosing(packet.steps)) continue;
        if (const char* refusal = ClosingRefusal(packet.steps)) return refusal;
    }
    return nullptr;
}

const char* MoveStreamRules::EndMotion() {
    const bool open = open_;
    open_ = false;
    return open ? "a batch left without its closing packet" : nullptr;
}

}  // namespace klv
