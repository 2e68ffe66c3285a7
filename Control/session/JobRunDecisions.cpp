/*
 * Sorts a reported head position against the believed one: a report exactly at park is judged only
 * by whether the believed position lies in the field, any other report by its distance.
 */
#include "Control/session/JobRunDecisions.h"

#include <cstdlib>

#include "Control/session/SessionState.h"

namespace klv {

namespace {

// The engraver's position counts as another once it is this far off, mils.
constexpr int32_t kPositionSlackMils = 4;

bool InField(const ModelConstants& model, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= model.fieldWidth / kSixteenthsPerMil &&
           y <= model.fieldHeight / kSixteenthsPerMil;
}

}  // namespace

PositionCheck CheckHeadPosition(const ModelConstants& model, int32_t posX, int32_t posY, int32_t x,
                                int32_t y) {
    if (!HeadAwayFromPark(model, x, y))
        return InField(model, posX, posY) ? kHeadWhereBelieved : kHeadAtParkOutsideField;
    // A difference of 4 mils on one axis is enough, while 3 mils on both still passes. A report
    // outside the field does not count as elsewhere.
    if (InField(model, x, y) &&
        (std::abs(x - posX) >= kPositionSlackMils || std::abs(y - posY) >= kPositionSlackMils))
        return kHeadElsewhere;
    return kHeadWhereBelieved;
}

bool HeadAwayFromPark(const ModelConstants& model, int32_t posX, int32_t posY) {
    return posX != model.parkX / kSixteenthsPerMil || posY != model.parkY / kSixteenthsPerMil;
}

}  // namespace klv
