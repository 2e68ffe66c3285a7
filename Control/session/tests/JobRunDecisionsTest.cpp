#include <gtest/gtest.h>

#include "Control/session/JobRunDecisions.h"

namespace klv {
namespace {

// A 24 x 12 inch field parked at its right edge, in sixteenths of a mil.
ModelConstants Field() {
    ModelConstants m;
    m.fieldWidth = m.parkX = 24000 * 16;
    m.fieldHeight = 12000 * 16;
    m.parkY = 0;
    return m;
}

// The head in mils at the park position is at park: the park position is
// kept in sixteenths, and compared as stored the two would always differ
// and the move home would be retried or homed for nothing.
TEST(JobRunDecisionsTest, HeadAtParkIsComparedInMils) {
    const ModelConstants m = Field();
    EXPECT_FALSE(HeadAwayFromPark(m, 24000, 0));
    EXPECT_TRUE(HeadAwayFromPark(m, 23999, 0));
    EXPECT_TRUE(HeadAwayFromPark(m, 24000, 1));
}

TEST(JobRunDecisionsTest, ReportedPositionAgainstTheBelievedOne) {
    const ModelConstants m = Field();
    struct Case {
        const char* name;
        int32_t posX, posY, x, y;
        PositionCheck expected;
    };
    const Case cases[] = {
        {"at park, believed in the field", 5000, 5000, 24000, 0, kHeadWhereBelieved},
        {"at park, believed off the field", -20, 5000, 24000, 0, kHeadAtParkOutsideField},
        {"at park, believed beyond its height", 100, 12001, 24000, 0, kHeadAtParkOutsideField},
        {"3 mils off", 5000, 5000, 5003, 4997, kHeadWhereBelieved},
        {"4 mils off in X", 5000, 5000, 5004, 5000, kHeadElsewhere},
        {"4 mils off in Y", 5000, 5000, 5000, 4996, kHeadElsewhere},
        {"off the field itself", 5000, 5000, 30000, 5000, kHeadWhereBelieved},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckHeadPosition(m, c.posX, c.posY, c.x, c.y), c.expected) << c.name;
}

}  // namespace
}  // namespace klv
