#pragma once
// What the planners hand back: per-step moves and dwells, the velocity
// segments of a vector path and the records of planned paths.
#include <cstdint>
#include <vector>

#include "common/base/StorageLayout.h"
#include "common/framework/CriticalSection.h"

namespace klv {

struct PlanPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PlanPoint&) const = default;
};

// One velocity segment: it starts at PreviousVelocity, cruises at
// TargetVelocity and ends at the next entry's PreviousVelocity.
struct RampSegment {
    double TargetVelocity = 0;
    double PreviousVelocity = 0;
    int32_t NumofMoves = 0;
    int32_t LastIndex = 0;  // entry 0 only: index of the terminal entry
    double AxisScale = 1;
    int32_t PositionX = 0;  // mils
    int32_t PositionY = 0;
    double LengthMils = 0;
};

using RampSegmentList = std::vector<RampSegment>;

#pragma pack(push, 4)
// Steps of one segment spent ramping up, at constant velocity and ramping down.
struct RampSummary {
    int32_t segmentCount;
    int32_t rampUp;
    int32_t constant;
    int32_t rampDown;
};
#pragma pack(pop)
KLV_ASSERT_SIZE(RampSummary, 16);
KLV_ASSERT_OFFSET(RampSummary, rampUp, 4);
KLV_ASSERT_OFFSET(RampSummary, constant, 8);
KLV_ASSERT_OFFSET(RampSummary, rampDown, 12);

struct PathRecordVertex {
    int32_t x = 0, y = 0, steps = 0;
    PathRecordVertex* next = nullptr;
};

constexpr int16_t kPathRecordLine = 1;
constexpr int16_t kPathRecordPolyline = 2;

// A planned path, kept by the job processor while the plans are executed.
struct PathRecord {
    int32_t stepCount = 0;
    int16_t kind = 0;
    int16_t penColor = 0;
    PathRecordVertex* vertices = nullptr;
    uint32_t vertexCount = 0;
    int32_t recordTag = 97;
    int32_t callerValue = 0;
    int32_t endX = 0, endY = 0;
    PathRecord* next = nullptr;
};

// The caller's list of planned paths; the planners append, the owner frees.
struct PathRecordList {
    PathRecord* head = nullptr;
    PathRecord* tail = nullptr;
    void Append(PathRecord* record);
    // Frees the head record with its vertices; the next one becomes the head.
    void DropHead();
    void Free();
};

// Per-step output of a plan.
struct StepPlan {
    std::vector<int32_t> moveX;
    std::vector<int32_t> moveY;
    std::vector<uint32_t> dwell;
    void Resize(size_t n);
    void Clear();
};

// Plans share the motion parameters (gHAP, StepsPerMil) and the ramp table;
// every plan holds this lock for its whole length so that two never overlap.
CriticalSection& planner_lock();

}  // namespace klv
