/*
 * Builds batches of laser-off move packets for jogging. Each encoder converts dwells with
 * DwellUnits, cuts those too long for one packet or refuses them, and ends the batch with a 0xC1
 * closing packet. Nothing is kept between calls: a continuous move goes on only because the caller
 * passes the returned index back in. The contents of the buffer count only when ok is true.
 */
#include "Control/link/JogPackets.h"

namespace klv {

namespace {

constexpr uint8_t kXYBits = 0xF0;
constexpr uint8_t kZAndRotaryBits = 0x0F;

// Packets one dwell of `units` takes under the jog rule.
size_t JogPieces(uint32_t units) { return units > kMaxDwellUnits ? 1 + (units - 1) / kMaxDwellUnits : 1; }

}  // namespace

// A padded step of 2,000,000 ns is 96000 units: one packet of 65535 with the step code, one of
// 30465 without it, eight fillers and the closing packet, eleven in all.
JogBatch EncodeJogStep(uint8_t x, uint8_t y, uint32_t dwellNs, bool pad, MotorPowers powers, MovePacket* out,
                       size_t capacity) {
    JogBatch batch;
    uint32_t units = DwellUnits(dwellNs);
    size_t needed = JogPieces(units);
    if (pad && needed < kJogPaddedPackets) needed = kJogPaddedPackets;
    // The extra slot is for the closing packet. Checking before the first write leaves the buffer
    // untouched when the step is refused.
    if (out == nullptr || capacity < needed + 1) return batch;
    uint8_t code = StepCode(x, y, 0);
    while (units > kMaxDwellUnits) {
        out[batch.packets++] = MakeMovePacket(code, kMaxDwellUnits, powers.x, powers.y, powers.z, 0, 0);
        code = static_cast<uint8_t>(code & ~kXYBits);
        units -= kMaxDwellUnits;
    }
    out[batch.packets++] =
        MakeMovePacket(code, static_cast<uint16_t>(units), powers.x, powers.y, powers.z, 0, 0);
    while (pad && batch.packets < kJogPaddedPackets)
        out[batch.packets++] = MakeMovePacket(static_cast<uint8_t>(StepCode(x, y, 0) & kZAndRotaryBits),
                                              kJogFillerDwell, powers.x, powers.y, powers.z, 0, 0);
    out[batch.packets++] = PlainClosingPacket(kClosingCodeTwoBeam);
    batch.steps = 1;
    batch.ok = true;
    return batch;
}

JogBatch EncodeContinuousMove(uint8_t x, uint8_t y, uint8_t z, const uint32_t* dwells, uint32_t count,
                              uint32_t index, MotorPowers powers, MovePacket* out, size_t capacity) {
    JogBatch batch;
    batch.index = index;
    if (dwells == nullptr || count == 0 || out == nullptr) return batch;
    const uint8_t code = StepCode(x, y, z);
    for (uint32_t step = 0; step < kContinuousMoveSteps; ++step) {
        // Past the end of the array the last dwell holds the speed. With 1000 dwells, a batch
        // starting at index 800 uses the last 200, then repeats dwells[999] 600 times and returns
        // index 1000.
        uint32_t dwell = dwells[count - 1];
        if (batch.index < count) dwell = dwells[batch.index++];
        uint32_t units = DwellUnits(dwell);
        // Room is checked step by step because the dwells differ, keeping one slot for the closing
        // packet. Failing here returns index 0, not the position reached, and leaves earlier
        // packets in the buffer.
        if (capacity < batch.packets + JogPieces(units) + 1) return JogBatch{};
        uint8_t stepCode = code;
        while (units > kMaxDwellUnits) {
            out[batch.packets++] =
                MakeMovePacket(stepCode, kMaxDwellUnits, powers.x, powers.y, powers.z, 0, 0);
            stepCode = 0;  // the rest of a split step only waits
            units -= kMaxDwellUnits;
        }
        out[batch.packets++] =
            MakeMovePacket(stepCode, static_cast<uint16_t>(units), powers.x, powers.y, powers.z, 0, 0);
        ++batch.steps;
    }
    out[batch.packets++] = PlainClosingPacket(kClosingCodeTwoBeam);
    batch.ok = true;
    return batch;
}

JogBatch EncodeZSteps(uint8_t z, uint32_t dwellNs, uint32_t count, MotorPowers powers, MovePacket* out,
                      size_t capacity) {
    JogBatch batch;
    const uint32_t units = DwellUnits(dwellNs);
    // Nothing is split here, so a dwell over one packet is refused and each step takes exactly
    // one. A count of 0 still succeeds with the closing packet alone.
    if (out == nullptr || units > kMaxDwellUnits || capacity < size_t(count) + 1) return batch;
    for (uint32_t i = 0; i < count; ++i)
        out[batch.packets++] = MakeMovePacket(StepCode(0, 0, z), static_cast<uint16_t>(units), powers.x,
                                              powers.y, powers.z, 0, 0);
    out[batch.packets++] = PlainClosingPacket(kClosingCodeTwoBeam);
    batch.steps = count;
    batch.ok = true;
    return batch;
}

}  // namespace klv
