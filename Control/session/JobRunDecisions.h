#pragma once
// The job run's pure decisions about where the head is: after a job, after a
// stop, and whether the move home must be tried again. Positions in mils;
// the model's park position and field are kept in sixteenths of a mil and
// are compared here in mils, never as stored.
#include <cstdint>

#include "Control/session/ModelTables.h"

namespace klv {

enum PositionCheck : int32_t {
    kHeadWhereBelieved = 0,
    kHeadAtParkOutsideField = 1,  // the engraver says park, the session's position lies off the field: home
    kHeadElsewhere = 2,           // the engraver's position lies in the field, 4 mils or more off
};

// Family 3 engravers report where the head is (x, y, mils); the session
// believes it is at (posX, posY).
PositionCheck CheckHeadPosition(const ModelConstants& model, int32_t posX, int32_t posY, int32_t x,
                                int32_t y);

// Whether the head at (posX, posY) still stands away from the park position.
bool HeadAwayFromPark(const ModelConstants& model, int32_t posX, int32_t posY);

}  // namespace klv
