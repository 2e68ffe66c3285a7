#include "Control/link/JobPackets.h"

namespace klv {

namespace {

// Bit positions of the axes' step codes in MovePacket::steps.
constexpr int kXCodeShift = 6;
constexpr int kYCodeShift = 4;
constexpr int kRotaryCodeShift = 0;
// The most packets one step's dwell can need: 2^32 - 1 ns in 65535-unit pieces.
constexpr size_t kMostPiecesPerStep = 3200;

bool HasPowers(const JobStepSource& s) {
    return s.powerPairs != nullptr || (s.xPower != nullptr && s.yPower != nullptr);
}

bool Usable(const JobStepSource& s, BatchRules rules) {
    if (s.moveX == nullptr || s.moveY == nullptr || s.dwell == nullptr || s.count == 0) return false;
    if (rules == BatchRules::kMachineMove) return true;
    return (s.pulses != nullptr || s.pulseNs != nullptr) && HasPowers(s);
}

// A machine move's step code follows the sign of the move.
uint8_t SignCodeOf(int32_t move) {
    if (move > 0) return kStepPlus;
    if (move < 0) return kStepMinus;
    return kStepNone;
}

uint32_t BeamOnePulse(const JobStepSource& s, uint32_t i) {
    if (s.pulses != nullptr) return PulseUnits(s.pulses[i]);
    if (s.pulseNs != nullptr) return DwellUnits(s.pulseNs[i]);
    return 0;  // a move without pulses: the laser stays off
}

}  // namespace

uint8_t StepCodeOf(int32_t move) {
    if (move == 1) return kStepPlus;
    if (move == -1) return kStepMinus;
    return kStepNone;
}

uint32_t PulseUnits(int32_t ns) { return ns > 0 ? DwellUnits(static_cast<uint32_t>(ns)) : 0; }

JobBatch EncodeJobBatch(const JobStepSource& s, uint32_t first, const JobBatchOptions& options,
                        MovePacket* out, size_t capacity) {
    JobBatch batch;
    const bool job = options.rules == BatchRules::kJob;
    if (!Usable(s, options.rules) || first >= s.count || out == nullptr) return batch;

    // How many steps fit, counted the way the engraver's buffer is reckoned.
    uint32_t end = first;
    uint32_t counted = 0;
    while (end < s.count) {
        const uint32_t need = JobStepPacketCount(DwellUnits(s.dwell[end]));
        if (counted + need > kJobBatchPackets) break;
        counted += need;
        ++end;
    }
    bool last = end == s.count;
    if (job && last && counted + 1 > kJobBatchPackets && end - first > 1) {
        // The closing packet has no room beside the last step: both go next.
        --end;
        last = false;
    }
    if (capacity < size_t{counted} + 1) return batch;

    uint16_t pieces[kMostPiecesPerStep];
    const bool arrays = HasPowers(s);
    uint8_t powerX = options.powers.x, powerY = options.powers.y;
    for (uint32_t i = first; i < end; ++i) {
        const uint8_t x = job ? StepCodeOf(s.moveX[i]) : SignCodeOf(s.moveX[i]);
        const uint8_t y = job ? StepCodeOf(s.moveY[i]) : SignCodeOf(s.moveY[i]);
        if (arrays) {
            powerX = s.powerPairs != nullptr ? s.powerPairs[2 * size_t{i}] : s.xPower[i];
            powerY = s.powerPairs != nullptr ? s.powerPairs[2 * size_t{i} + 1] : s.yPower[i];
        }
        uint8_t code = static_cast<uint8_t>(x << kXCodeShift);
        if (options.rotary) {
            code = static_cast<uint8_t>(code | (y << kRotaryCodeShift));
            powerY = kRotaryYPower;
        } else {
            code = static_cast<uint8_t>(code | (y << kYCodeShift));
        }
        const uint32_t pulse1 = BeamOnePulse(s, i);
        const uint32_t pulse2 = s.pulses2 != nullptr ? PulseUnits(s.pulses2[i]) : pulse1;
        const size_t n = SplitJobDwell(DwellUnits(s.dwell[i]), pieces, kMostPiecesPerStep);
        // Only the first packet of a split step moves and fires.
        out[batch.packets++] = MakeMovePacket(code, pieces[0], powerX, powerY, 0, pulse1, pulse2);
        for (size_t k = 1; k < n; ++k)
            out[batch.packets++] = MakeMovePacket(0, pieces[k], powerX, powerY, 0, 0, 0);
        if (x != kStepNone || y != kStepNone || options.countIdleSteps) ++batch.stepsCounted;
    }
    if (last) out[batch.packets++] = JobClosingPacket(options.closingCode, powerX, powerY);
    batch.nextStep = end;
    batch.last = last;
    batch.ok = true;
    return batch;
}

}  // namespace klv
