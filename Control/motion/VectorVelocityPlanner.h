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
class EdgeAngleMemo;
class VectorPathSplitter;

struct Edge {
    double dx = 0;  // steps
    double dy = 0;  // steps
};

// How a walk is set up.
struct WalkSettings {
    double stepsPerMil = 8;       // divisor from steps to mils (StepsPerMil; 8 in the splitter)
    double maxVelocity = 20;      // MaxVelVect, in/s
    double velocityFloor = 0.05;  // lowest velocity, in/s (1e6 / DmaxVX in a plan)
    int32_t tableSet = 3;         // the velocity table set (VelocityTableSet)
    int32_t vertexCount = 3;      // vertices of the walk; 3 makes every vertex close a segment
    bool cutPath = false;         // the walk plans a cut piece of a path
    double penUpVelocity = 15;    // in/s
    double speedRatio = 100;      // requested path velocity / maxVelocity
    // The path's edge angles, shared by the walks over it (the splitter's and
    // its pieces'); null: each walk measures its own.
    EdgeAngleMemo* angles = nullptr;

    // The pen-up velocity from PenUpSpeedVect (per mille, whole percent
    // taken) and the speed ratio of the requested velocity.
    void SetSpeeds(int32_t penUpSpeedVect, double velocity);
};

// The segment the walk closed last.
struct WalkSegment {
    double cruiseVelocity = 15;    // in/s
    double startVelocity = 0.05;   // in/s
    double cornerVelocity = 0.05;  // in/s allowed at the vertex that closed it: the next start
    double lengthMils = 0;         // length reported with the segment
    double axisScale = 1;          // length of the next edge / the larger of its X and Y extents
    int32_t segmentMoves = 0;      // steps of the segment
    double segmentLength = 0;      // steps walked in it
    int32_t segmentEndVertex = 0;  // the vertex index that closed it
};

// Where the walk's diagnostic rows go: a label and two or three values.
class WalkCsv {
public:
    virtual ~WalkCsv() = default;
    virtual void Row(const char* label, double a, double b) = 0;
    virtual void Row(const char* label, double a, double b, double c) = 0;
};

// The rows appended to "Vector.csv" in the program's folder.
class VectorCsvFile final : public WalkCsv {
public:
    VectorCsvFile();
    ~VectorCsvFile() override;
    VectorCsvFile(const VectorCsvFile&) = delete;
    VectorCsvFile& operator=(const VectorCsvFile&) = delete;

    // The file could not be opened: rows are dropped.
    bool Broken() const { return file_ == nullptr; }
    void Row(const char* label, double a, double b) override;
    void Row(const char* label, double a, double b, double c) override;

private:
    std::FILE* file_ = nullptr;
};

class VectorVelocityPlanner {
public:
    // `csv` (may be null: no rows) must outlive the walk.
    explicit VectorVelocityPlanner(const WalkSettings& settings = WalkSettings{}, WalkCsv* csv = nullptr);

    // True when a segment closes at vertex i (i = n: the end of the walk).
    bool ProcessVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n, int32_t total,
                       bool startOnPath);
    // The cruise velocity (in/s) of a segment `length` mils long (or of that
    // radius of curvature), from the length table or the edge table.
    double InterpolateVelocity(double length, bool edgeTable);

    const WalkSegment& Closed() const { return segment_; }
    // Index of the next RampSegment to write, and claiming it.
    int32_t SegmentIndex() const { return segmentIndex_; }
    int32_t TakeSegmentIndex() { return segmentIndex_++; }

private:
    friend class WalkProbe;  // the tests' window onto the walk between vertices

    // Where the walk stands between vertices.
    struct Walk {
        int32_t vertexKind = 0;         // what the current vertex is to the walk
        int32_t cumulativeAtClose = 0;  // cumulative steps at the last close
        bool stopHere = false;          // the vertex is a full stop (large angle, turnaround)
        bool slowHere = false;          // the vertex closes a segment at a reduced corner velocity
        bool longSegment = false;       // the segment is long or sharply curved for its length
        Edge prevEdge, nextEdge;        // the edges before and after the current vertex
        double turnAngle = 0;           // degrees turned at the current vertex
        double prevVertexTurn = 0;      // degrees turned at the vertex before
        double nextVertexTurn = 0;      // degrees turned at the vertex after
        double accumulatedTurn = 0;     // degrees turned since the last close
        double accumulatedLength = 0;   // steps walked since the last close
        double prevEdgeLength = 0;      // steps
        double nextEdgeLength = 0;      // steps
        int32_t holdOff = 0;            // vertices left during which the softer checks stay quiet
    };

    // What the walk measures of one edge (edge k runs from vertex k to k + 1),
    // measured once per walk: each edge is looked at from up to a dozen
    // vertices, and every look would otherwise take two arc sines.
    struct EdgeMeasures {
        bool known = false;
        double xAngle = 0;  // degrees
        double yAngle = 0;  // degrees
    };

    const EdgeMeasures& MeasuresOf(const int32_t* x, const int32_t* y, int32_t k, int32_t n);
    // The turn between edges k and k + 1 (the turn at vertex k + 1).
    double TurnAfterEdge(const int32_t* x, const int32_t* y, int32_t k, int32_t n);
    void SelectVelocityTable(int32_t set);
    bool ProcessFirstVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n, int32_t total);
    bool ProcessSegmentVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n);
    void FinishSegment();
    void MeasureAngles(const int32_t* x, const int32_t* y, int32_t i, int32_t n);
    bool AverageVertexLengthCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n) const;
    bool MinMaxCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n);
    void Csv(const char* label, double a, double b) const {
        if (csv_) csv_->Row(label, a, b);
    }
    void Csv(const char* label, double a, double b, double c) const {
        if (csv_) csv_->Row(label, a, b, c);
    }

    const WalkSettings settings_;
    WalkCsv* const csv_;
    WalkSegment segment_;
    Walk walk_;
    int32_t segmentIndex_ = 0;
    std::vector<double> table_;  // the loaded velocity table
    // The measures of the walk's edges, for the vertex arrays they came from.
    const int32_t* measuredX_ = nullptr;
    const int32_t* measuredY_ = nullptr;
    std::vector<EdgeMeasures> edges_;
};

// Copies the planner's closed segment into entry SegmentIndex() of the list
// and moves on to the next entry.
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
// The steps of each vertex are written back into vertices. The walk's rows
// go to `csv` when given, else to "Vector.csv" while VectorCsvEnable is on.
VelocityPlanResult plan_velocities(const VelocityPlanInput& input, std::vector<PathVertex>& vertices,
                                   const std::vector<PlanPoint>& positions, uint32_t moveCount,
                                   double& firstDwellFactor, RampSegmentList& list, WalkCsv* csv = nullptr);

}  // namespace klv
