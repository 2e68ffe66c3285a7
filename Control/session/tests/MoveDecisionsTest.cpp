/*
 * Checks the pure decisions behind head and Z moves: how far a search may run, when a move has
 * stalled, where a target is cut off and which homing stage comes next. Distances are turned into
 * motor steps with the steps per mil passed in, 8 for X and Y and 96 for Z, while field sizes are
 * in sixteenths of a mil. Apart from StallWatch, which remembers the last progress, each result
 * depends on the arguments alone.
 */
#include <gtest/gtest.h>

#include "Control/session/MoveDecisions.h"
#include "Control/session/SessionState.h"

namespace klv {
namespace {

TEST(MoveDecisionsTest, ZTravelLimitFollowsTheFamily) {
    struct Case {
        int32_t family;
        uint32_t limit;
    };
    // Divided by 96 steps per mil, the limits are 5000, 8000, 15000 and 10000 mils of travel.
    const Case cases[] = {{2, 480000}, {4, 768000}, {3, 1440000}, {1, 960000}, {6, 960000}};
    for (const Case& c : cases) EXPECT_EQ(HomeZTravelLimit(c.family, 96), c.limit) << c.family;
    // The search may go a quarter beyond the travel: 960000 + 240000.
    EXPECT_EQ(FocusSearchStepLimit(1, 96), 1200000u);
}

// A dead switch must end the search: the whole field and a quarter more.
// A move stalls only after kMoveStallMs without a step written or run.
TEST(MoveDecisionsTest, StallWatchCountsStepsWrittenOrRun) {
    StallWatch watch(1000);
    // Exactly kMoveStallMs without progress is still allowed; the next millisecond is a stall.
    EXPECT_FALSE(watch.Stalled(0, 0, 1000 + kMoveStallMs));
    EXPECT_TRUE(watch.Stalled(0, 0, 1001 + kMoveStallMs));
    // The time since the last progress is already over the bound here, but a changed count is
    // looked at first and restarts the wait from this call.
    EXPECT_FALSE(watch.Stalled(800, 0, 2001 + kMoveStallMs));      // a batch written
    EXPECT_FALSE(watch.Stalled(800, 5, 3001 + 2 * kMoveStallMs));  // steps run
    EXPECT_TRUE(watch.Stalled(800, 5, 3002 + 3 * kMoveStallMs));
    // After a restart the wait counts from the given time even though neither count has changed.
    watch.Restart(4000 + 3 * kMoveStallMs);
    EXPECT_FALSE(watch.Stalled(800, 5, 4000 + 4 * kMoveStallMs));
}

// A jog ends after the longer side of the field, or the Z travel, and the margin.
TEST(MoveDecisionsTest, JogEndsAfterTheAxisTravel) {
    ModelConstants model;
    model.fieldWidth = 576000;  // 36000 mils
    model.fieldHeight = 384000;
    // 36000 mils x 8 steps is 288000, and a quarter more makes 360000. The Z jog below does the
    // same with 15000 mils x 96.
    EXPECT_EQ(JogStepLimit(model, 8, 3, 96, false), 360000u);
    EXPECT_EQ(JogStepLimit(model, 8, 3, 96, true), 1800000u);  // 15000 mils of Z
}

TEST(MoveDecisionsTest, HomingSearchEndsAfterTheFieldAndAMargin) {
    EXPECT_EQ(HomingSearchStepLimit(576000, 8), 360000u);  // 36000 mils
    // With no field size or no step size the limit is 0 steps.
    EXPECT_EQ(HomingSearchStepLimit(0, 8), 0u);
    EXPECT_EQ(HomingSearchStepLimit(576000, 0), 0u);
}

TEST(MoveDecisionsTest, FocusSpeedFromWhereTheProbeStarted) {
    EXPECT_EQ(ChooseFocusSpeed(false, false).perMille, 150);
    EXPECT_EQ(ChooseFocusSpeed(false, false).direction, kStepPlus);
    EXPECT_EQ(ChooseFocusSpeed(false, true).direction, kStepPlus);
    // The second flag matters only when the first is set: it then selects between the fast speed
    // in the minus direction and the slow one, 30, in the plus direction.
    EXPECT_EQ(ChooseFocusSpeed(true, true).perMille, 150);
    EXPECT_EQ(ChooseFocusSpeed(true, true).direction, kStepMinus);
    EXPECT_EQ(ChooseFocusSpeed(true, false).perMille, 30);
    EXPECT_EQ(ChooseFocusSpeed(true, false).direction, kStepPlus);
}

// Offsets were taken in -2560000..256000 and moved in 1..768000: now the
// accepted range decides, and only its positive part moves.
TEST(MoveDecisionsTest, OnlyAPositiveAcceptedOffsetMoves) {
    EXPECT_EQ(FocusOffsetMove(-5), 0);
    EXPECT_EQ(FocusOffsetMove(0), 0);
    EXPECT_EQ(FocusOffsetMove(1), 1);
    EXPECT_EQ(FocusOffsetMove(kHighestAutoFocusOffset), kHighestAutoFocusOffset);
    // An offset above the limit is not cut down to it: it moves nothing.
    EXPECT_EQ(FocusOffsetMove(kHighestAutoFocusOffset + 1), 0);
    EXPECT_EQ(FocusOffsetMove(768000), 0);
}

TEST(MoveDecisionsTest, ZTargetsBelowAReferenceStopAtZero) {
    EXPECT_EQ(ZTargetBelowReference(100000, 96, 250), 100000u - 24000u);
    // 250 mils are 24000 steps, more than the 1000 there are. The values are unsigned, so a plain
    // subtraction would wrap to a huge target.
    EXPECT_EQ(ZTargetBelowReference(1000, 96, 250), 0u);
    // The descent is 1500 mils: 1500 x 96 = 144000 steps. A start one step short of that gives 0.
    EXPECT_EQ(FocusDescentTarget(200000, 96), 200000u - 144000u);
    EXPECT_EQ(FocusDescentTarget(143999, 96), 0u);
}

// A STOP during a go-to pauses the job only while one runs: streaming or in
// its record loop.
TEST(MoveDecisionsTest, APauseDuringAGoToPausesARunningJobOnly) {
    // Walks the state numbers from first to last, so a state added between them is expected not to
    // pause a job until this condition names it.
    for (int32_t state = kStateIdle; state <= kStateJobResult12; ++state)
        EXPECT_EQ(PausesJob(state), state == kStateJobRunning || state == kStateJobRun10) << state;
}

TEST(MoveDecisionsTest, Family2WithTheTopDoorOpenKeepsYClear) {
    constexpr uint8_t kTopDoor = 1 << 2;
    // 750 is a lower bound for Y, not a fixed place: 100 is raised to it and 900 stays.
    EXPECT_EQ(GotoYFor(2, kTopDoor, 100), 750);
    EXPECT_EQ(GotoYFor(2, kTopDoor, 900), 900);
    EXPECT_EQ(GotoYFor(2, 0, 100), 100);
    EXPECT_EQ(GotoYFor(3, kTopDoor, 100), 100);
}

// posX was set to 36000 whatever the model.
TEST(MoveDecisionsTest, XAfterAHomeMoveIsTheModelsField) {
    ModelConstants model;
    ModelEffects effects;
    ASSERT_TRUE(LookUpModel(38, model, effects));
    EXPECT_EQ(XAfterHomeMove(model), 36000);
    ASSERT_TRUE(LookUpModel(40, model, effects));
    // The field width is in sixteenths of a mil: 768000 / 16 = 48000.
    EXPECT_EQ(XAfterHomeMove(model), 48000);
}

TEST(MoveDecisionsTest, ZStepSizes) {
    // The plain step is 10 mils, 10 x 96 = 960, and the large one 100 mils, whose startAt is half
    // its steps.
    EXPECT_EQ(PlanZStep(96, false, false).steps, 960u);
    EXPECT_EQ(PlanZStep(96, false, false).startAt, 960u);
    EXPECT_EQ(PlanZStep(96, true, false).steps, 9600u);
    EXPECT_EQ(PlanZStep(96, true, false).startAt, 4800u);
    // 0.1 mm is 3.937 mils, or 377.95 steps, and the fraction is cut off.
    EXPECT_EQ(PlanZStep(96, false, true).steps, 377u);  // 0.1 mm
}

TEST(MoveDecisionsTest, LensParametersByCode) {
    const uint8_t codes[] = {1, 2, 3, 4, 5, 6, 7, 0};
    const uint32_t focus[] = {80, 84, 88, 88, 92, 184, 0, 0};
    const uint32_t autoFocus[] = {144, 148, 152, 152, 156, 188, 0, 0};
    // sizeof gives the number of codes only because each is one byte; with a wider type the loop
    // would run past the arrays.
    for (size_t i = 0; i < sizeof codes; ++i) {
        EXPECT_EQ(LensFocusParameter(codes[i]), focus[i]) << int(codes[i]);
        EXPECT_EQ(LensAutoFocusParameter(codes[i]), autoFocus[i]) << int(codes[i]);
    }
}

TEST(MoveDecisionsTest, HomingStagesSearchTowardTheSwitchAndBackOffSlowly) {
    // The one variable is refilled for each stage, so the checks belong to the assignment just
    // above them. The axes search in opposite directions, Y in 1 and X in 2, and a later stage of
    // each turns round.
    HomingStage s = HomingStageFor(HomeAxis::kY, 0);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.homeCode, 8);
    EXPECT_EQ(s.batches, 15u);
    s = HomingStageFor(HomeAxis::kY, 1);
    EXPECT_EQ(s.direction, 2);
    EXPECT_EQ(s.homeCode, 9);
    EXPECT_EQ(s.end, StageEnd::kSwitchOn);
    s = HomingStageFor(HomeAxis::kX, 0);
    EXPECT_EQ(s.direction, 2);
    EXPECT_DOUBLE_EQ(s.velocity, 1.6);
    EXPECT_EQ(s.batches, 10u);
    s = HomingStageFor(HomeAxis::kX, 2);
    EXPECT_EQ(s.homeCode, 7);
    EXPECT_EQ(s.end, StageEnd::kSwitchOff);
    EXPECT_EQ(s.batches, 50u);
    s = HomingStageFor(HomeAxis::kX, 3);
    EXPECT_EQ(s.direction, 1);
    EXPECT_DOUBLE_EQ(s.velocity, 0.2);
    // These codes agree with the stages above: 7 in stage 2 of X and 8 in stage 0 of Y.
    EXPECT_EQ(SwitchOnCode(HomeAxis::kX), 7);
    EXPECT_EQ(SwitchOnCode(HomeAxis::kY), 8);
}

}  // namespace
}  // namespace klv
