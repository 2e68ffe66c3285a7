/*
 * Cuts a plan of axis steps into batches of move packets. A first pass counts how many whole steps
 * fit and a second writes them, so nothing is written when the buffer is too small. The caller
 * passes each batch's next back as first until last is set; that batch ends with the closing
 * packet.
 */
#include "Control/link/StepPackets.h"

namespace klv {

namespace {

// Only the sign counts: a move of 5 still gives one plus step.
uint8_t AxisCode(int32_t move) {
    if (move > 0) return kStepPlus;
    if (move < 0) return kStepMinus;
    return kStepNone;
}

// The most pieces one dwell can need: a u32 of nanoseconds is at most
// 206,158,430 units, 3146 full pieces and a remainder.
constexpr size_t kMaxDwellPieces = 3148;

}  // namespace

StepBatch EncodeStepBatch(const StepArrays& steps, uint32_t first, const StepEncoding& how, MovePacket* out,
                          size_t capacity) {
    StepBatch batch;
    if (steps.moveX == nullptr || steps.moveY == nullptr || steps.dwells == nullptr || out == nullptr ||
        steps.count == 0 || first >= steps.count)
        return batch;
    // Steps that fit the batch limit; a single step beyond it still goes alone.
    uint32_t end = first;
    uint64_t packets = 0;
    while (end < steps.count) {
        const uint32_t need = JobStepPacketCount(DwellUnits(steps.dwells[end]));
        if (end > first && packets + need > kJobBatchPacketLimit) break;
        packets += need;
        ++end;
    }
    batch.last = end >= steps.count;
    // The closing packet needs a slot too. On this return ok stays false though last may already
    // be set, so ok must be checked first.
    if (capacity < packets + (batch.last ? 1 : 0)) return batch;

    uint16_t pieces[kMaxDwellPieces];
    uint8_t powerX = how.powers.x, powerY = how.powers.y;
    for (uint32_t i = first; i < end; ++i) {
        uint8_t x = AxisCode(steps.moveX[i]), y = AxisCode(steps.moveY[i]), r = kStepNone;
        if (steps.powerPairs != nullptr) {
            powerX = steps.powerPairs[2 * size_t(i)];
            powerY = steps.powerPairs[2 * size_t(i) + 1];
        }
        // The planned Y move turns the rotary, so its code goes to r. This follows the per-step
        // powers so that the rotary's Y power wins over them.
        if (how.rotary) {
            r = y;
            y = kStepNone;
            powerY = kRotaryYPower;
        }
        const uint32_t pulse1 = steps.pulses1 != nullptr ? DwellUnits(steps.pulses1[i]) : 0;
        const uint32_t pulse2 = steps.pulses2 != nullptr ? DwellUnits(steps.pulses2[i]) : pulse1;
        const size_t n = SplitJobDwell(DwellUnits(steps.dwells[i]), pieces, kMaxDwellPieces);
        uint8_t code = static_cast<uint8_t>(x << 6 | y << 4 | r);
        for (size_t p = 0; p < n && p < kMaxDwellPieces; ++p) {
            const bool head = p == 0;  // the rest of a split step only waits
            out[batch.packets++] = MakeMovePacket(head ? code : 0, pieces[p], powerX, powerY, 0,
                                                  head ? pulse1 : 0, head ? pulse2 : 0);
        }
    }
    // powerX and powerY still hold the last step's values, so the closing packet repeats them.
    if (batch.last) out[batch.packets++] = JobClosingPacket(how.closingCode, powerX, powerY);
    batch.next = end;
    batch.ok = true;
    return batch;
}

}  // namespace klv
