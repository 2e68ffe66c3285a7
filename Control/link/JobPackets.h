#pragma once
// The step batch encoder: one batch of planned steps as move packets, closed
// with the job closing packet when it holds the last step. It serves every
// stream of X/Y steps: a job's raster lines, positioning moves and vector
// chunks, the go-to and one-axis moves and the fire test's pulse train. The
// machine session writes the batch and keeps its counters from what this
// returns.
#include <cstddef>
#include <cstdint>

#include "Control/link/MovePackets.h"

namespace klv {

// One motion's per-step arrays. Motor power comes either as X, Y pairs
// (raster lines, positioning moves, the fire test), as two arrays (vector
// chunks) or, for machine moves, from JobBatchOptions::powers.
struct JobStepSource {
    const int32_t* moveX = nullptr;       // -1, 0, +1
    const int32_t* moveY = nullptr;       // -1, 0, +1
    const uint32_t* dwell = nullptr;      // ns per step
    const int32_t* pulses = nullptr;      // beam 1, ns per step; a negative pulse burns nothing
    const uint32_t* pulseNs = nullptr;    // or beam 1 as unsigned ns (the fire test's train)
    const int32_t* pulses2 = nullptr;     // beam 2, ns per step; none: beam 1's value
    const uint8_t* powerPairs = nullptr;  // X, Y motor power index per step
    const uint8_t* xPower = nullptr;      // or X ...
    const uint8_t* yPower = nullptr;      // ... and Y apart
    uint32_t count = 0;                   // steps
};

// How the batch is cut and what a source may leave out.
enum class BatchRules : uint8_t {
    // A job's motion: beam-1 pulses and motor powers are required, a step
    // code is +1 or -1 exactly, and the closing packet counts towards the
    // batch limit.
    kJob,
    // The machine's own moves (go-to, one-axis, fire test): without pulses
    // the laser stays off, without power arrays JobBatchOptions::powers hold,
    // a step code follows the move's sign, and the closing packet may follow
    // a full batch as its 3571st packet.
    kMachineMove,
};

struct JobBatchOptions {
    uint8_t closingCode = kClosingCode;  // 0xC1 for vector streams and the fire test, else 0xC0
    bool rotary = false;                 // Y steps go to the rotary axis (bits 1-0), Y power 7
    bool countIdleSteps = false;         // alignment state: a step moving neither X nor Y counts as sent
    BatchRules rules = BatchRules::kJob;
    MotorPowers powers;  // kMachineMove without power arrays: every packet's X and Y power
};

struct JobBatch {
    bool ok = false;            // false: an array is missing, no steps, or the buffer is too small
    size_t packets = 0;         // packets written, the closing packet included
    uint32_t nextStep = 0;      // index of the first step of the next batch
    uint32_t stepsCounted = 0;  // steps that count as sent (see countIdleSteps)
    bool last = false;          // the batch holds the last step and the closing packet
};

// Packets a batch may hold, the closing packet included (49,980 bytes).
constexpr uint32_t kJobBatchPackets = kJobBatchPacketLimit;

// The step code of one move: +1 -> 1, -1 -> 2, 0 -> 0 (anything else: no step).
uint8_t StepCodeOf(int32_t move);
// A pulse of `ns` in packet units; a negative pulse burns nothing.
uint32_t PulseUnits(int32_t ns);

// Encodes the batch that starts at step `first`: as many steps as fit in
// kJobBatchPackets packets counted before encoding, and the closing packet
// after the last step. Under kJob the closing packet counts towards the
// limit: when it would not fit beside the last step, that step opens the next
// batch. A dwell over 65535 units is split by the job rule and only its first
// packet carries the step codes and pulse values.
JobBatch EncodeJobBatch(const JobStepSource& source, uint32_t first, const JobBatchOptions& options,
                        MovePacket* out, size_t capacity);

}  // namespace klv
