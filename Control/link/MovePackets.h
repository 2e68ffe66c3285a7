#pragma once
// Rules that every move packet builder follows: dwell conversion, dwell
// splitting, closing packets and batch limits; and the Z step encoder.
#include <cstddef>
#include <cstdint>

#include "Control/link/Packets.h"

namespace klv {

constexpr uint32_t kMaxDwellUnits = 65535;
constexpr uint32_t kMinSplitRemainder = 480;  // 10 us: no split-off piece is shorter
constexpr uint32_t kJobBatchPacketLimit = 3570;
constexpr uint32_t kBatchEndingDwellNs = 2500000;  // a step list ending on this dwell ends its batch
constexpr size_t kMoveBufferPackets = 65534;
constexpr uint16_t kJobClosingDwell = 500;
constexpr uint8_t kClosingCode = 0xC0;
constexpr uint8_t kClosingCodeTwoBeam = 0xC1;
constexpr uint32_t kZStepsPerChunk = 800;
// The motor power of the Y axis when it drives the rotary fixture.
constexpr uint8_t kRotaryYPower = 7;

// Nanoseconds to units of 1/48,000,000 s, truncated.
uint32_t DwellUnits(uint32_t nanoseconds);

// Job and Z rule: 65535-unit pieces, except that a remainder below 480 units
// is avoided by cutting 480 off the last long piece. Writes at most `capacity`
// pieces and returns the number the dwell needs.
size_t SplitJobDwell(uint32_t units, uint16_t* pieces, size_t capacity);

// Jog rule: 65535-unit pieces, then the remainder.
size_t SplitJogDwell(uint32_t units, uint16_t* pieces, size_t capacity);

// Packets a job step takes when counting a batch before encoding.
uint32_t JobStepPacketCount(uint32_t units);

MovePacket MakeMovePacket(uint8_t steps, uint16_t dwell, uint8_t powerX, uint8_t powerY, uint8_t powerZ,
                          uint32_t pulse1, uint32_t pulse2);

// Closing packet of a jog or Z batch: the code, all else zero.
MovePacket PlainClosingPacket(uint8_t code);

// Closing packet of a job batch: dwell 500, the previous packet's X and Y power.
MovePacket JobClosingPacket(uint8_t code, uint8_t powerX, uint8_t powerY);

struct MotorPowers {
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t z = 0;
};

struct ZStepBatch {
    bool ok = false;     // false when an input array is missing or the buffer is too small
    size_t packets = 0;  // packets written, closing packet included
    uint32_t steps = 0;  // steps encoded
    bool more = false;   // this chunk was full: call again with the next chunk
};

// Encodes Z steps chunk*800 .. min(end, chunk*800 + 800) - 1 followed by a
// closing packet. `data` holds the step codes (Z code in bits 1-0), `dwells`
// nanoseconds per step; powers are the Z packets' motor power indices.
ZStepBatch EncodeZStepPackets(const uint8_t* data, const uint32_t* dwells, uint32_t chunk, uint32_t end,
                              MotorPowers powers, MovePacket* out, size_t capacity);

}  // namespace klv
