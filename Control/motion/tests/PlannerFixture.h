/*
 * Builds a ramp table from default parameters before each test and gives planners pointers to
 * both, so a change to params_ shows through context_ at once, while ramps_ keeps its old profiles
 * until Rebuild.
 */
#pragma once
// Planners on their own parameters and ramps, with the traces off.
#include <gtest/gtest.h>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/PathPlanner.h"
#include "Control/motion/RampTable.h"

namespace klv {

class PlannerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        set_planner_traces(false);
        Rebuild();
    }
    void TearDown() override { set_planner_traces(true); }
    void Rebuild() {
        ASSERT_TRUE(build_all_ramps(ramps_, params_));
        context_ = PlanContext{&params_, &ramps_, nullptr};
    }

    MotionParameters params_;
    RampTable ramps_;
    PlanContext context_{&params_, &ramps_, nullptr};
};

}  // namespace klv
