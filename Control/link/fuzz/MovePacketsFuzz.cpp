// Fuzz target of the move packet encoders: the bytes become a plan of steps
// (each step five bytes: its moves and a dwell) that the step batch encoder
// cuts into batches, and a jog ramp that the continuous jog encoder walks.
// Every batch must stay within the packet limit and the buffer, cover the
// plan's steps once in order, carry each step's codes in exactly one packet
// and close the plan exactly once.
//
// A step's dwell may be 2^32 - 1 ns, some 3,150 packets: unbounded, one input
// of 20,000 such steps would expand into 60 million packets. A plan is
// therefore cut after the steps that fill a few batches, and the jog ramp is
// encoded into a buffer of a few packets per step, so that every input
// encodes in well under a millisecond while long dwells, batch ends and a
// full buffer are still reached.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/JogPackets.h"
#include "Control/link/JobPackets.h"

namespace {

constexpr size_t kStepBytes = 5;
constexpr uint32_t kMaxSteps = 20000;
// Packets a plan may expand into: a full batch and half the next.
constexpr uint32_t kPlanPackets = klv::kJobBatchPacketLimit + klv::kJobBatchPacketLimit / 2;
// Jog buffer: two packets per ramp step on average, then the closing packet.
constexpr size_t kJogPackets = 2 * klv::kContinuousMoveSteps + 1;

int32_t Move(uint8_t bits) { return bits == 1 ? 1 : bits == 2 ? -1 : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t given =
        static_cast<uint32_t>(size / kStepBytes < kMaxSteps ? size / kStepBytes : kMaxSteps);
    // Made once and refilled: fresh arrays for every input cost more than encoding them.
    static std::vector<int32_t> moveX, moveY;
    static std::vector<uint32_t> dwells;
    moveX.clear();
    moveY.clear();
    dwells.clear();
    uint32_t planPackets = 0;
    for (uint32_t i = 0; i < given; ++i) {
        const uint8_t* step = data + size_t(i) * kStepBytes;
        uint32_t dwell = 0;
        std::memcpy(&dwell, step + 1, sizeof dwell);
        planPackets += klv::JobStepPacketCount(klv::DwellUnits(dwell));
        if (planPackets > kPlanPackets) break;
        moveX.push_back(Move(step[0] & 3));
        moveY.push_back(Move((step[0] >> 2) & 3));
        dwells.push_back(dwell);
    }
    const uint32_t n = static_cast<uint32_t>(dwells.size());
    if (n == 0) return 0;
    klv::JobStepSource steps;
    steps.moveX = moveX.data();
    steps.moveY = moveY.data();
    steps.dwell = dwells.data();
    steps.pulseNs = dwells.data();
    steps.count = n;
    klv::JobBatchOptions how;
    how.rules = klv::BatchRules::kMachineMove;
    how.rotary = (data[0] & 0x80) != 0;
    static std::vector<klv::MovePacket> out(klv::kMoveBufferPackets);

    uint32_t next = 0, moving = 0, closings = 0;
    bool last = false;
    while (!last) {
        const klv::JobBatch batch = klv::EncodeJobBatch(steps, next, how, out.data(), out.size());
        if (!batch.ok || batch.nextStep <= next || batch.nextStep > n) std::abort();
        if (batch.packets > klv::kJobBatchPacketLimit + 1) std::abort();
        for (size_t p = 0; p < batch.packets; ++p) {
            const uint8_t code = out[p].steps;
            if (code == klv::kClosingCode) {
                ++closings;
            } else if (code != 0) {
                ++moving;
            }
        }
        next = batch.nextStep;
        last = batch.last;
    }
    uint32_t expectedMoving = 0;
    for (uint32_t i = 0; i < n; ++i) expectedMoving += moveX[i] != 0 || moveY[i] != 0;
    if (next != n || closings != 1 || moving != expectedMoving) std::abort();

    // The same dwells as a jog ramp: 800 steps per batch, one step code each.
    uint32_t index = 0;
    for (int batch = 0; batch < 3; ++batch) {
        const klv::JogBatch jog =
            klv::EncodeContinuousMove(klv::kStepPlus, klv::kStepNone, klv::kStepNone, dwells.data(), n, index,
                                      {2, 2, 7}, out.data(), kJogPackets);
        if (!jog.ok) break;  // a ramp of long dwells does not fit the buffer
        uint32_t stepped = 0;
        for (size_t p = 0; p + 1 < jog.packets; ++p) stepped += out[p].steps != 0;
        if (stepped != klv::kContinuousMoveSteps || jog.index < index || jog.index > n) std::abort();
        index = jog.index;
    }
    return 0;
}
