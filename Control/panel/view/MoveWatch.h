#pragma once
// Whether a move of the head that the operator asked for (a go-to or a Focus
// View click) has ended: the head stood still since the last check, one timer
// period ago, and the machine is not in manual motion. The first check after
// a request compares with a position one mil off, so it always sees motion.
#include <cstdint>

#include "Control/panel/view/BasicReadouts.h"

namespace klv {

constexpr int32_t kMoveWatchManualMotion = 4;

class MoveWatch {
public:
    // A move was asked for from this head position.
    void Start(const ViewHeadPosition& head) {
        last_ = head;
        ++last_.x;
        ++last_.y;
        ++last_.z;
    }
    // A move that is to end where the head stands wants one more period.
    void StartAt(const ViewHeadPosition& where) { last_ = where; }
    // One timer period passed: true while the move goes on.
    bool StillMoving(const ViewHeadPosition& head, int32_t machineState) {
        const bool still = head.x == last_.x && head.y == last_.y && head.z == last_.z;
        last_ = head;
        return !still || machineState == kMoveWatchManualMotion;
    }

private:
    ViewHeadPosition last_;
};

}  // namespace klv
