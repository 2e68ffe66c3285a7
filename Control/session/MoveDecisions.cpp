/*
 * Computes limits, targets and stage settings for the moves from family, model and scale, keeping
 * no state between calls. Travel in mils is scaled to steps or Z counts, and the search limits
 * then add their margin. Conversions from double go through one helper that saturates at both
 * ends, so an odd scale cannot wrap into a wrong target. Homing is a table of stages that the
 * caller steps through by number.
 */
#include "Control/session/MoveDecisions.h"

#include "Control/session/SessionState.h"

namespace klv {

namespace {

// Z travel of each family, mils.
constexpr double kZTravelFamily2Mils = 5000;
constexpr double kZTravelFamily3Mils = 15000;
constexpr double kZTravelFamily4Mils = 8000;
constexpr double kZTravelOtherMils = 10000;

uint32_t WithMargin(uint64_t steps) {
    // The sum is done in 64 bits because steps near the 32-bit limit would wrap once the quarter
    // is added; 24000 steps become 30000.
    const uint64_t limit = steps + steps * kTravelMarginPercent / 100;
    return limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit);
}

uint32_t Truncated(double value) {
    // The negated test also catches NaN. Converting a negative or too large double to an unsigned
    // integer is undefined, so both ends are handled before the cast.
    if (!(value > 0)) return 0;
    return value >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(value);
}

}  // namespace

uint32_t HomeZTravelLimit(int32_t family, double zStepScale) {
    double mils = kZTravelOtherMils;
    if (family == 2) mils = kZTravelFamily2Mils;
    if (family == 4) mils = kZTravelFamily4Mils;
    if (family == 3) mils = kZTravelFamily3Mils;
    return Truncated(zStepScale * mils);
}

uint32_t HomingSearchStepLimit(int32_t fieldSixteenths, int32_t stepsPerMil) {
    if (fieldSixteenths <= 0 || stepsPerMil <= 0) return 0;
    // The field is reduced to whole mils first: 384000 sixteenths are 24000 mils, which at 1 step
    // per mil allow 30000 steps.
    return WithMargin(uint64_t(fieldSixteenths / kSixteenthsPerMil) * uint64_t(stepsPerMil));
}

uint32_t JogStepLimit(const ModelConstants& model, int32_t stepsPerMil, int32_t family, double zStepScale,
                      bool zJog) {
    if (zJog) return FocusSearchStepLimit(family, zStepScale);
    const int32_t longer = model.fieldWidth > model.fieldHeight ? model.fieldWidth : model.fieldHeight;
    return HomingSearchStepLimit(longer, stepsPerMil);
}

uint32_t FocusSearchStepLimit(int32_t family, double zStepScale) {
    return WithMargin(HomeZTravelLimit(family, zStepScale));
}

FocusSpeed ChooseFocusSpeed(bool startedOn, bool probeOn) {
    constexpr int32_t kFastFocus = 150;  // per mille
    constexpr int32_t kSlowFocus = 30;
    // The starting state is tested first, so the probe's present state matters only for a focus
    // that began on it.
    if (!startedOn) return {kFastFocus, kStepPlus};
    if (probeOn) return {kFastFocus, kStepMinus};
    return {kSlowFocus, kStepPlus};
}

int32_t FocusOffsetMove(int32_t autoFocusOffset) {
    // An offset above the highest accepted value is dropped to 0, not clamped.
    return autoFocusOffset >= 1 && autoFocusOffset <= kHighestAutoFocusOffset ? autoFocusOffset : 0;
}

uint32_t ZTargetBelowReference(uint32_t focalReference, double zStepScale, int32_t depthMils) {
    // The distance is cut to whole counts before the subtraction: scale 1.5 and depth 3 give 4, so
    // a reference of 100 leads to 96.
    const double below = static_cast<double>(static_cast<int64_t>(zStepScale * depthMils));
    const double target = double(focalReference) - below;
    return Truncated(target);
}

uint32_t FocusDescentTarget(uint32_t zCount, double zStepScale) {
    return ZTargetBelowReference(zCount, zStepScale, kFocusDescentMils);
}

int32_t GotoYFor(int32_t family, uint8_t doorByte, int32_t y) {
    constexpr uint8_t kTopDoorBit = 1 << 2;
    if (family == 2 && (doorByte & kTopDoorBit) != 0 && y < kTopDoorClearY) return kTopDoorClearY;
    return y;
}

int32_t XAfterHomeMove(const ModelConstants& model) { return model.fieldWidth / kSixteenthsPerMil; }

ZStepPlan PlanZStep(double zStepScale, bool coarse, bool metric) {
    constexpr double kHundredthInchMils = 10;
    constexpr uint32_t kCoarseFactor = 10;
    constexpr double kMetricStepInches = 0.1 / 0.254;  // 0.1 mm over 0.01 inch
    ZStepPlan plan;
    plan.steps = Truncated(zStepScale * kHundredthInchMils);
    // Scaling the already truncated step makes a coarse inch step exactly ten fine ones. Metric
    // conversion truncates again: scale 2.54 gives 25 steps, 250 coarse, then 98 in metric.
    if (coarse) plan.steps *= kCoarseFactor;
    if (metric) plan.steps = Truncated(plan.steps * kMetricStepInches);
    // A coarse step asks for START halfway, at 49 of 98 steps; a fine one only once all its steps
    // are counted.
    plan.startAt = coarse ? plan.steps / 2 : plan.steps;
    return plan;
}

uint32_t LensFocusParameter(uint8_t lensCode) {
    switch (lensCode) {
    case 1: return 80;
    case 2: return 84;
    case 3:
    case 4: return 88;
    case 5: return 92;
    case 6: return 184;
    default: return 0;
    }
}

uint32_t LensAutoFocusParameter(uint8_t lensCode) {
    switch (lensCode) {
    case 1: return 144;
    case 2: return 148;
    case 3:
    case 4: return 152;
    case 5: return 156;
    case 6: return 188;
    default: return 0;
    }
}

HomingStage HomingStageFor(HomeAxis axis, int32_t stage) {
    // Y: south first, then north onto the switch; X: left first, then right.
    const bool y = axis == HomeAxis::kY;
    const uint8_t away = y ? kStepPlus : kStepMinus;
    const uint8_t toward = y ? kStepMinus : kStepPlus;
    const uint8_t awayCode = y ? 8 : 7;
    const uint8_t towardCode = y ? 9 : 6;
    const double fast = y ? 0.8 : 1.6;  // in/s
    constexpr double kSlow = 0.2;
    constexpr uint32_t kBackOffBatches = 50;
    switch (stage) {
    // The first stage moves off the switch, so that the fast approach in stage 1 can see it come
    // on even if the head began there.
    case 0: return {away, fast, awayCode, StageEnd::kBatches, y ? 15u : 10u};
    case 1: return {toward, fast, towardCode, StageEnd::kSwitchOn, 0};
    // Leaving the switch slowly and coming back slowly sets the final position at low speed. The
    // batch limit ends this stage if the switch never goes off.
    case 2: return {away, kSlow, awayCode, StageEnd::kSwitchOff, kBackOffBatches};
    default: return {toward, kSlow, towardCode, StageEnd::kSwitchOn, 0};
    }
}

uint8_t SwitchOnCode(HomeAxis axis) { return axis == HomeAxis::kY ? 8 : 7; }

bool PausesJob(int32_t rememberedState) {
    return rememberedState == kStateJobRunning || rememberedState == kStateJobRun10;
}

}  // namespace klv
