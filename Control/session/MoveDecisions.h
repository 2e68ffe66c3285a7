#pragma once
// The pure decisions of the homing, jog, Z, focus and go-to moves: travel
// limits that end a move whose switch or probe never reports, the speeds and
// targets of the moves, and which device parameter a lens calibration
// writes. Tested natively; the session applies them.
#include <cstdint>

#include "Control/link/Packets.h"
#include "Control/session/ModelTables.h"

namespace klv {

// Z homing: the executed-step count beyond which the table cannot still be
// above its lower limit, in Z counts.
uint32_t HomeZTravelLimit(int32_t family, double zStepScale);

// A search for a switch or the probe gives up after the axis's whole travel
// and a quarter more: a dead switch must not drive the axis forever.
constexpr uint32_t kTravelMarginPercent = 25;
// X/Y homing stages 1 and 3: at most this many steps before the switch must
// have come on (field in sixteenths of a mil, stepsPerMil steps per mil).
uint32_t HomingSearchStepLimit(int32_t fieldSixteenths, int32_t stepsPerMil);
// A continuous jog ends after this many steps: the axis's whole travel and
// the margin (the longer side of the field for X/Y, the Z travel for Z).
uint32_t JogStepLimit(const ModelConstants& model, int32_t stepsPerMil, int32_t family, double zStepScale,
                      bool zJog);
// Auto-focus: at most this many steps in one pass (the Z travel and margin).
uint32_t FocusSearchStepLimit(int32_t family, double zStepScale);

// An auto-focus makes at most three passes (up, down off the probe, slowly
// up); a fourth means the probe never settled.
constexpr int32_t kAutoFocusMaxPasses = 3;
// A refused halt (194) during auto-focus is sent again at most this often.
constexpr int32_t kHaltRetries = 20;

struct FocusSpeed {
    int32_t perMille = 0;
    uint8_t direction = 0;  // kStepPlus (up) or kStepMinus (down)
};
// Fast up until the probe touches; started on the probe: fast down until it
// lets go, then slowly up.
FocusSpeed ChooseFocusSpeed(bool startedOn, bool probeOn);

// The offset moved after the final focus pass, in Z counts, 0 for none. The
// engraver accepts offsets in kLowestAutoFocusOffset..kHighestAutoFocusOffset;
// only the positive part of that range moves the table (upwards).
int32_t FocusOffsetMove(int32_t autoFocusOffset);

// The Z count `depthMils` below the focal reference, never below 0.
uint32_t ZTargetBelowReference(uint32_t focalReference, double zStepScale, int32_t depthMils);
// Before a focus the table drops 1500 mils, never below 0.
constexpr int32_t kFocusDescentMils = 1500;
uint32_t FocusDescentTarget(uint32_t zCount, double zStepScale);

// A pause (STOP) pressed during a move that runs inside a job, the job
// streaming (5) or in its record loop (10), pauses the job: the move's
// caller comes back to the stopped state.
bool PausesJob(int32_t rememberedState);

// Family 2 engravers with the top door open keep the head this far south, mils.
constexpr int32_t kTopDoorClearY = 750;
int32_t GotoYFor(int32_t family, uint8_t doorByte, int32_t y);

// Where the head's X stands, in mils, after a one-axis X move to the home
// end: the model's field width.
int32_t XAfterHomeMove(const ModelConstants& model);

// Z steps of one Z jog step: 0.01 inch, 0.1 inch in coarse mode; in metric
// units 0.1 mm or 1 mm. START is due at `startAt` steps.
struct ZStepPlan {
    uint32_t steps = 0;
    uint32_t startAt = 0;
};
ZStepPlan PlanZStep(double zStepScale, bool coarse, bool metric);

// Device parameters a lens calibration writes, by lens code; 0: none.
uint32_t LensFocusParameter(uint8_t lensCode);
uint32_t LensAutoFocusParameter(uint8_t lensCode);
// The parameter that holds the auto-focus reference.
constexpr uint32_t kAutoFocusReferenceParameter = 130;
// Cutting-table and rotary lens bases.
constexpr uint32_t kCuttingTableLensParameter = 160;
constexpr uint32_t kRotaryLensParameter = 164;

// Whether a move outside jobs still makes progress: a step written or a step
// run counts; none for kMoveStallMs means the engraver no longer takes or runs
// the move, which is then given up instead of waited for.
constexpr uint32_t kMoveStallMs = 10000;
class StallWatch {
public:
    explicit StallWatch(uint32_t nowMs) : sinceMs_(nowMs) {}
    bool Stalled(uint32_t stepsSent, uint32_t stepsRun, uint32_t nowMs) {
        if (stepsSent != sent_ || stepsRun != run_) {
            sent_ = stepsSent;
            run_ = stepsRun;
            sinceMs_ = nowMs;
        }
        return nowMs - sinceMs_ > kMoveStallMs;
    }
    void Restart(uint32_t nowMs) { sinceMs_ = nowMs; }

private:
    uint32_t sent_ = 0;
    uint32_t run_ = 0;
    uint32_t sinceMs_;
};

// One stage of software X/Y homing: how it moves and when it ends.
enum class HomeAxis { kY, kX };
enum class StageEnd {
    kBatches,    // at the first status after `batches` batches
    kSwitchOn,   // when the switch comes on
    kSwitchOff,  // when the switch goes off (found), or after `batches` batches
};
struct HomingStage {
    uint8_t direction = 0;
    double velocity = 0;  // in/s
    uint8_t homeCode = 0;
    StageEnd end = StageEnd::kBatches;
    uint32_t batches = 0;
};
constexpr int32_t kHomingStages = 4;
HomingStage HomingStageFor(HomeAxis axis, int32_t stage);
// The code sent when the switch comes on in stage 1 or 3.
uint8_t SwitchOnCode(HomeAxis axis);

}  // namespace klv
