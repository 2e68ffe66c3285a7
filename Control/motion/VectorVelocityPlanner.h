#pragma once
// Walks a polyline vertex by vertex and decides where its velocity profile is
// broken into segments: a cruise velocity from each segment's length or
// curvature, its start velocity and the velocity allowed at the corner that
// ends it. Coordinates in motor steps; mils are steps / stepsPerMil.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Control/motion/PathGeometry.h"
#include "Control/motion/PlanTypes.h"

namespace klv {

struct MotionParameters;
class VectorPathSplitter;

struct Edge {
    double dx = 0;
    double dy = 0;
};

class VectorVelocityPlanner {
public:
    VectorVelocityPlanner() { SetDefaults(); }
    ~VectorVelocityPlanner() { CloseCsv(); }
    VectorVelocityPlanner(const VectorVelocityPlanner&) = delete;
    VectorVelocityPlanner& operator=(const VectorVelocityPlanner&) = delete;

    void SetDefaults();
    void SelectVelocityTable(int32_t set);
    void SetSpeeds(int32_t penUpSpeedVect, double velocity);
    void OpenCsv();
    void CloseCsv();

    // True when a segment closes at vertex i (i = n: the end of the walk).
    bool ProcessVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n, int32_t total,
                       bool startOnPath);
    double InterpolateVelocity(double length, bool edgeTable);

    double stepsPerMil = 8;
    double maxVelocity = 20;
    double speedRatio = 100;
    int32_t segmentMoves = 0;
    double segmentLength = 0;
    int32_t segmentEndVertex = 0;
    double axisScale = 1;
    double cruiseVelocity = 15;
    double startVelocity = 0.05;
    double cornerVelocity = 0.05;
    double lengthMils = 0;
    double penUpVelocity = 15;
    int32_t vertexCount = 3;
    int32_t segmentIndex = 0;
    int32_t vertexKind = 0;
    bool csvEnabled = false;
    bool csvBroken = false;
    int32_t cumulativeAtClose = 0;
    int32_t tableSet = 3;
    bool stopHere = false;
    bool slowHere = false;
    bool longSegment = false;
    bool cutPath = false;
    Edge prevEdge, nextEdge;
    double turnAngle = 0, prevVertexTurn = 0, nextVertexTurn = 0;
    double accumulatedTurn = 0, accumulatedLength = 0;
    double prevEdgeLength = 0, nextEdgeLength = 0;
    int32_t holdOff = 0;
    double velocityFloor = 0.05;

private:
    bool ProcessFirstVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n, int32_t total);
    bool ProcessSegmentVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n);
    void FinishSegment();
    void MeasureAngles(const int32_t* x, const int32_t* y, int32_t i, int32_t n);
    bool AverageVertexLengthCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n) const;
    bool MinMaxCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n) const;
    void Csv(const char* label, double a, double b) const;
    void Csv(const char* label, double a, double b, double c) const;

    std::vector<double> table_;
    std::FILE* csv_ = nullptr;
};

// Copies the planner's closed segment into entry segmentIndex of the list.
void append_ramp_segment(VectorVelocityPlanner& planner, RampSegmentList& list);

struct VelocityPlanInput {
    const MotionParameters* params;
    int32_t stepsPerMil;  // StepsPerMil of this plan (1 in positioning mode)
    double velocity;
    bool cutPath;
    bool keepPiece;
    VectorPathSplitter* splitter;  // advanced to its next piece when a cut piece ends
};

struct VelocityPlanResult {
    uint32_t steps = 0;  // N, never above the move count
    bool startOnPath = false;
};

// Fills the segment list for the planned vertices (entry 0 = start) and the
// step positions. firstDwellFactor receives the scale of the first step's
// dwell: the axis scale of a closed segment between 1 and 1.5.
// The steps of each vertex are written back into vertices.
VelocityPlanResult plan_velocities(const VelocityPlanInput& input, std::vector<PathVertex>& vertices,
                                   const std::vector<PlanPoint>& positions, uint32_t moveCount,
                                   double& firstDwellFactor, RampSegmentList& list);

}  // namespace klv
