/*
 * Holds the timing arithmetic and packet assembly that the step encoders share, and the encoder
 * for long Z step lists. A dwell goes from nanoseconds through DwellUnits to 48 MHz units, is
 * split when it exceeds 16 bits, and is stored big-endian by MakeMovePacket. EncodeZStepPackets
 * runs that whole path for one chunk, and its caller advances the chunk number while more is set.
 */
#include "Control/link/MovePackets.h"

namespace klv {

// The divisor lies just under 1000/48, so that whole results do not truncate one too low: 200000
// ns gives 9600 units, not 9599.
uint32_t DwellUnits(uint32_t nanoseconds) { return static_cast<uint32_t>(nanoseconds / 20.833333333); }

namespace {

// Counts a piece even when there is no room to store it, so the splitters can return more than the
// capacity.
size_t Emit(uint16_t* pieces, size_t capacity, size_t count, uint32_t units) {
    if (count < capacity) pieces[count] = static_cast<uint16_t>(units);
    return count + 1;
}

}  // namespace

size_t SplitJobDwell(uint32_t units, uint16_t* pieces, size_t capacity) {
    size_t count = 0;
    while (units > kMaxDwellUnits) {
        if (units >= kMaxDwellUnits + kMinSplitRemainder) {
            count = Emit(pieces, capacity, count, kMaxDwellUnits);
            units -= kMaxDwellUnits;
        } else {
            // A full piece would leave fewer than 480 units. For 65800 units the pieces are 65320
            // and 480, not 65535 and 265.
            count = Emit(pieces, capacity, count, units - kMinSplitRemainder);
            units = kMinSplitRemainder;
        }
    }
    return Emit(pieces, capacity, count, units);
}

// Unlike the job rule, this allows a very short last piece: 65536 units give 65535 and 1.
size_t SplitJogDwell(uint32_t units, uint16_t* pieces, size_t capacity) {
    size_t count = 0;
    while (units > kMaxDwellUnits) {
        count = Emit(pieces, capacity, count, kMaxDwellUnits);
        units -= kMaxDwellUnits;
    }
    return Emit(pieces, capacity, count, units);
}

// Never less than SplitJobDwell produces, but one more at exact multiples: 131070 units count as 3
// packets and split into 2. Buffer checks based on this count therefore err on the large side.
uint32_t JobStepPacketCount(uint32_t units) {
    return units > kMaxDwellUnits ? 1 + units / kMaxDwellUnits : 1;
}

MovePacket MakeMovePacket(uint8_t steps, uint16_t dwell, uint8_t powerX, uint8_t powerY, uint8_t powerZ,
                          uint32_t pulse1, uint32_t pulse2) {
    MovePacket packet{};
    packet.steps = steps;
    PutBe16(packet.dwell, dwell);
    packet.powerX = powerX;
    packet.powerY = powerY;
    packet.powerZ = powerZ;
    PutBe32(packet.pulse1, pulse1);
    PutBe32(packet.pulse2, pulse2);
    return packet;
}

MovePacket PlainClosingPacket(uint8_t code) { return MakeMovePacket(code, 0, 0, 0, 0, 0, 0); }

MovePacket JobClosingPacket(uint8_t code, uint8_t powerX, uint8_t powerY) {
    return MakeMovePacket(code, kJobClosingDwell, powerX, powerY, 0, 0, 0);
}

ZStepBatch EncodeZStepPackets(const uint8_t* data, const uint32_t* dwells, uint32_t chunk, uint32_t end,
                              MotorPowers powers, MovePacket* out, size_t capacity) {
    ZStepBatch batch;
    if (data == nullptr || dwells == nullptr || out == nullptr) return batch;
    // 64-bit arithmetic keeps a large chunk number from wrapping round to early steps. A chunk
    // past the end yields only the closing packet.
    const uint64_t first = uint64_t(chunk) * kZStepsPerChunk;
    const uint64_t last = first + kZStepsPerChunk < end ? first + kZStepsPerChunk : end;
    // Worst case two packets per step plus the closing packet.
    const uint64_t steps = last > first ? last - first : 0;
    if (capacity < steps * 2 + 1) return batch;
    for (uint64_t i = first; i < last; ++i) {
        const uint32_t units = DwellUnits(dwells[i]);
        const uint8_t code = static_cast<uint8_t>((data[i] & 3) << 2);
        uint32_t head = units;
        uint32_t tail = 0;
        if (units > kMaxDwellUnits) {
            // Split once; a remainder beyond one packet is clamped.
            uint16_t pieces[2];
            SplitJobDwell(units, pieces, 2);
            head = pieces[0];
            tail = units - head > kMaxDwellUnits ? kMaxDwellUnits : units - head;
        }
        out[batch.packets++] =
            MakeMovePacket(code, static_cast<uint16_t>(head), powers.x, powers.y, powers.z, 0, 0);
        if (tail != 0)
            out[batch.packets++] =
                MakeMovePacket(0, static_cast<uint16_t>(tail), powers.x, powers.y, powers.z, 0, 0);
        ++batch.steps;
    }
    out[batch.packets++] = PlainClosingPacket(kClosingCodeTwoBeam);
    batch.ok = true;
    // True for an exactly full chunk too: with end = 800, chunk 0 sets more, and chunk 1 then
    // holds no steps, just a closing packet.
    batch.more = end > first && end - first > kZStepsPerChunk - 1;
    return batch;
}

}  // namespace klv
