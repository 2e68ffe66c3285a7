#pragma once
// The step encoder of planned X/Y moves: per-step moves (+1, -1 or 0 per
// axis), dwells, pulse values and motor powers become one batch of move
// packets of at most kJobBatchPacketLimit, closing packet included on the
// last batch. The go-to and one-axis moves stream their plans with it.
#include <cstddef>
#include <cstdint>

#include "Control/link/MovePackets.h"

namespace klv {

// The planned steps. Only moveX, moveY and dwells are required.
struct StepArrays {
    const int32_t* moveX = nullptr;
    const int32_t* moveY = nullptr;
    const uint32_t* dwells = nullptr;     // ns per step
    const uint32_t* pulses1 = nullptr;    // ns of beam 1 per step; none: laser off
    const uint32_t* pulses2 = nullptr;    // beam 2; none: as beam 1
    const uint8_t* powerPairs = nullptr;  // X and Y motor power per step; none: `powers`
    uint32_t count = 0;                   // steps of the plan
};

struct StepEncoding {
    MotorPowers powers;   // motor powers when the plan has none; Z power is always 0
    bool rotary = false;  // Y steps drive the rotary axis (Y power 7)
    uint8_t closingCode = kClosingCode;
};

struct StepBatch {
    bool ok = false;     // false when an array is missing, the plan is empty or the buffer too small
    size_t packets = 0;  // packets written, closing packet included
    uint32_t next = 0;   // the first step of the next batch
    bool last = false;   // this batch ended the plan (and carries the closing packet)
};

// Encodes the steps from `first` on while the batch stays within
// kJobBatchPacketLimit packets; a dwell over 65535 units is split by the job
// rule and only its first packet carries the step codes and pulse values.
StepBatch EncodeStepBatch(const StepArrays& steps, uint32_t first, const StepEncoding& how, MovePacket* out,
                          size_t capacity);

}  // namespace klv
