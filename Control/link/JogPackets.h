#pragma once
// The jog move encoders: a single X/Y jog step, a run of continuous steps
// along a dwell array, and a run of equal Z steps. Each writes the packets of
// one batch (closing packet included) into a caller's buffer; the session
// writes them to the move data pipe in one write.
#include <cstddef>
#include <cstdint>

#include "Control/link/MovePackets.h"

namespace klv {

// Steps per continuous-move batch.
constexpr uint32_t kContinuousMoveSteps = 800;
// A padded jog step is sent as at least this many packets, so that the
// engraver's input buffer fills and it starts at once.
constexpr size_t kJogPaddedPackets = 10;
// Filler packets last 480 units (10 us) and make no step.
constexpr uint16_t kJogFillerDwell = 480;
// The only dwell the Z steps are sent with, ns (9600 units).
constexpr uint32_t kZJogStepDwellNs = 200000;

// Byte 0 of a move packet from the per-axis codes.
inline uint8_t StepCode(uint8_t x, uint8_t y, uint8_t z) {
    return static_cast<uint8_t>((x & 3) << 6 | (y & 3) << 4 | (z & 3) << 2);
}

struct JogBatch {
    bool ok = false;     // false when the buffer is too small or an input is missing
    size_t packets = 0;  // packets written, closing packet included
    uint32_t steps = 0;  // steps encoded
    uint32_t index = 0;  // continuous moves: the next dwell index
};

// One X/Y step of `dwellNs`: 65535-unit packets, the first with the step code
// and the rest with the X and Y bits cleared, then the remainder; with `pad`,
// fillers up to ten packets; then the closing packet. Counts as one step.
JogBatch EncodeJogStep(uint8_t x, uint8_t y, uint32_t dwellNs, bool pad, MotorPowers powers, MovePacket* out,
                       size_t capacity);

// 800 steps in one direction: step i takes dwells[index] while index < count
// (and the index advances), else the last dwell. A dwell over 65535 units is
// split and only its first packet carries the step code, so a long dwell is
// still one step. Then the closing packet.
JogBatch EncodeContinuousMove(uint8_t x, uint8_t y, uint8_t z, const uint32_t* dwells, uint32_t count,
                              uint32_t index, MotorPowers powers, MovePacket* out, size_t capacity);

// `count` Z steps of `dwellNs` each (at most 65535 units), then the closing packet.
JogBatch EncodeZSteps(uint8_t z, uint32_t dwellNs, uint32_t count, MotorPowers powers, MovePacket* out,
                      size_t capacity);

}  // namespace klv
