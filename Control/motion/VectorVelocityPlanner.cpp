#include "Control/motion/VectorVelocityPlanner.h"

#include <algorithm>
#include <cmath>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/VectorPathSplitter.h"
#include "common/base/StableMath.h"

namespace klv {
namespace {

// The walk measures its angles in degrees with pi taken to eleven decimals.
// Plans depend on it to the last bit: a diagonal edge after a straight one
// turns by 44.999999999997 degrees with it, but by just over the 45-degree
// stop limit with std::numbers::pi, so it stays this value.
constexpr double kWalkPi = 3.14159265359;
constexpr double kDegreesPerRadian = 180.0 / kWalkPi;
// An edge this long (mils) or longer closes a segment and slows the corner.
constexpr double kLongEdgeMils = 1000;
// A turn above this (degrees) is a full stop.
constexpr double kLargeAngleDegrees = 45;
// Turn accumulated since the last close (degrees) that closes a gentle curve.
constexpr double kGreaterRadAngleDegrees = 50;
// A change of direction on either axis with at least this turn (degrees) is a full stop.
constexpr double kTurnaroundDegrees = 15;
// Mean edge lengths before and after a vertex that differ by more than this
// factor (either way) mark a change of detail.
constexpr double kAverageLengthRatio = 1.75;
// Vertices after a detection during which the softer checks stay quiet.
constexpr int32_t kHoldOffVertices = 9;
// A pen-up move longer than this (mils) travels at the pen-up velocity.
constexpr double kLongPenUpMils = 300;
// Edges shorter than this (steps) have no direction: their angles count as 0.
constexpr double kShortestEdgeSteps = 0.0001;
// The length table's breakpoints and the edge table's step (mils).
constexpr int kLengthTableSize = 20;
constexpr int kEdgeTableSize = 21;
constexpr double kEdgeTableStepMils = 25;

// What a vertex is to the walk.
enum Kind { kIgnored = 0, kPenUpEnd = 1, kFirstInterior = 2, kInterior = 3, kLast = 4, kEnd = 5 };

// Length table: breakpoints in mils (a segment's length or radius of
// curvature), and the cruise velocities in in/s each velocity table set gives
// there. Set 3 has one more entry, the edge table's 500 mils.
const double kLengthBreaks[kLengthTableSize] = {0,    10,   25,   50,   80,   120,  200,  300,  600,  900,
                                                1200, 1800, 2400, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
const double kTableSet3[kEdgeTableSize] = {0.05, 0.3, 0.9,  1.2,  1.5,  1.75, 2.0,  2.5,  2.75, 4.0, 5.75,
                                           7.5,  9.0, 11.0, 13.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0};
const double kTableSet1[kLengthTableSize] = {0.05, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5, 10.0,
                                             14.0, 17.5, 20,  20,  20,  20,  20,  20,  20,  20};
const double kTableOther[kLengthTableSize] = {0.05, 0.5, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0,
                                              7.0,  8.0, 8.5, 9.0,  9.5, 10,  10,  10,  10,  10};

double edge_length(const Edge& e) { return std::sqrt(e.dx * e.dx + e.dy * e.dy); }

double y_angle(const Edge& e) {
    const double len = edge_length(e);
    return len >= kShortestEdgeSteps ? StableAsin(e.dy / len) * kDegreesPerRadian : 0;
}

double x_angle(const Edge& e) {
    const double len = edge_length(e);
    return len >= kShortestEdgeSteps ? StableAsin(e.dx / len) * kDegreesPerRadian : 0;
}

double turn_between(const Edge& a, const Edge& b) {
    return std::max(std::fabs(y_angle(a) - y_angle(b)), std::fabs(x_angle(a) - x_angle(b)));
}

Edge edge_between(const int32_t* x, const int32_t* y, int32_t from, int32_t to) {
    return {double(x[to]) - x[from], double(y[to]) - y[from]};
}

double axis_scale_of(const Edge& e) {
    const double len = edge_length(e);
    const double extent = std::max(std::fabs(e.dx), std::fabs(e.dy));
    return len < kShortestEdgeSteps || extent == 0 ? 1.0 : len / extent;
}

int sign_of(double v) { return (v > 0) - (v < 0); }

// Sign pattern (+, +, -, -) or (-, -, +, +) of four successive differences.
bool turning_point(const double (&a)[5]) {
    int s[4];
    for (int k = 0; k < 4; ++k) s[k] = sign_of(a[k] - a[k + 1]);
    return (s[0] > 0 && s[1] > 0 && s[2] < 0 && s[3] < 0) || (s[0] < 0 && s[1] < 0 && s[2] > 0 && s[3] > 0);
}

// The largest turn (degrees) a vertex may make at speed after or before an
// edge of `mils`: short edges allow sharp turns, long ones only slight ones.
// A fitted curve of the engraver's behaviour, 246.47 degrees at 1 mil.
double allowed_turn_for_edge(double mils) { return 246.47 * StablePow(mils, -0.718); }

// The velocity (in/s) a corner of `turn` degrees allows at the end of a long
// or sharply curved segment: a fitted curve, 32.581 in/s at 1 degree,
// falling nearly as 1 / turn.
double corner_velocity_for_turn(double turn) { return 32.581 * StablePow(std::fabs(turn), -1.0277); }

}  // namespace

void VectorVelocityPlanner::SetDefaults() {
    speedRatio = 100;
    axisScale = 1;
    cruiseVelocity = 15;
    startVelocity = 0.05;
    cornerVelocity = 0.05;
    penUpVelocity = 15;
    vertexCount = 3;
    segmentIndex = 0;
    tableSet = 3;
    velocityFloor = 0.05;
    SelectVelocityTable(3);
}

void VectorVelocityPlanner::SelectVelocityTable(int32_t set) {
    tableSet = set;
    if (set == 3 || set == 4)
        table_.assign(std::begin(kTableSet3), std::end(kTableSet3));
    else if (set == 1)
        table_.assign(std::begin(kTableSet1), std::end(kTableSet1));
    else
        table_.assign(std::begin(kTableOther), std::end(kTableOther));
}

void VectorVelocityPlanner::SetSpeeds(int32_t penUpSpeedVect, double velocity) {
    penUpVelocity = double(penUpSpeedVect / 10) * maxVelocity / 100;
    speedRatio = maxVelocity > 0 ? velocity / maxVelocity : 0;
}

void VectorVelocityPlanner::OpenCsv() {
    if (!csvEnabled || csv_) return;
    csv_ = std::fopen((program_folder() + "Vector.csv").c_str(), "ab");
    csvBroken = csv_ == nullptr;
}

void VectorVelocityPlanner::CloseCsv() {
    if (csv_) std::fclose(csv_);
    csv_ = nullptr;
}

void VectorVelocityPlanner::Csv(const char* label, double a, double b) const {
    if (csv_) std::fprintf(csv_, "%s, %lf, %lf \n", label, a, b);
}

void VectorVelocityPlanner::Csv(const char* label, double a, double b, double c) const {
    if (csv_) std::fprintf(csv_, "%s, %lf, %lf, %lf \n", label, a, b, c);
}

double VectorVelocityPlanner::InterpolateVelocity(double length, bool edgeTable) {
    double v = cruiseVelocity;
    bool fromTable = true;
    const double limit = edgeTable ? kLongPenUpMils : kLengthBreaks[kLengthTableSize - 1];
    if (length > limit) {
        v = maxVelocity;
    } else {
        // Edge table: 0, 25, ... 500 mils with the velocities of set 3.
        const auto breakpoint = [&](int k) { return edgeTable ? kEdgeTableStepMils * k : kLengthBreaks[k]; };
        const auto velocity = [&](int k) { return edgeTable ? kTableSet3[k] : table_[k]; };
        const int count = edgeTable ? kEdgeTableSize : kLengthTableSize;
        int k = 0;
        while (k + 1 < count && breakpoint(k + 1) <= length) ++k;
        if (length == breakpoint(k) || k >= 1)
            v = velocity(k);
        else
            fromTable = false;  // below the first non-zero breakpoint
    }
    if (fromTable && tableSet == 2) v /= 2;
    Csv("InterpolatedVelocity ", edgeTable ? 1 : 0, v, length);
    return v;
}

void VectorVelocityPlanner::MeasureAngles(const int32_t* x, const int32_t* y, int32_t i, int32_t n) {
    const bool hasNext = vertexKind != kLast && i + 1 < n;
    prevEdge = edge_between(x, y, i - 1, i);
    nextEdge = hasNext ? edge_between(x, y, i, i + 1) : Edge{};
    const double dy = hasNext ? std::fabs(y_angle(prevEdge) - y_angle(nextEdge)) : 0;
    turnAngle = hasNext ? turn_between(prevEdge, nextEdge) : 0;
    accumulatedTurn += dy;
    prevEdgeLength = edge_length(prevEdge);
    nextEdgeLength = edge_length(nextEdge);
    accumulatedLength += prevEdgeLength;
    if (2 < i && i + 2 < n) {
        prevVertexTurn = turn_between(edge_between(x, y, i - 2, i - 1), prevEdge);
        nextVertexTurn = turn_between(nextEdge, edge_between(x, y, i + 1, i + 2));
    } else {
        prevVertexTurn = nextVertexTurn = 0;
    }
}

void VectorVelocityPlanner::FinishSegment() {
    if (vertexKind == kPenUpEnd) {
        cornerVelocity = velocityFloor;
        if (slowHere)
            cornerVelocity = std::clamp(corner_velocity_for_turn(turnAngle), velocityFloor,
                                        std::max(velocityFloor, cruiseVelocity));
    } else if (vertexKind == kEnd) {
        startVelocity = velocityFloor;
        cumulativeAtClose = 0;
        segmentMoves = 0;
        cornerVelocity = velocityFloor;
        cruiseVelocity = 0;
    }
    startVelocity = std::max(startVelocity, velocityFloor);
    if (cruiseVelocity > velocityFloor && cruiseVelocity < startVelocity) startVelocity = cruiseVelocity;
    stopHere = slowHere = longSegment = false;
}

bool VectorVelocityPlanner::ProcessFirstVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n,
                                               int32_t total) {
    Csv("Pen Location", x[i - 1], y[i - 1]);
    if (x[i] == x[i - 1] && y[i] == y[i - 1]) return false;
    startVelocity = velocityFloor;
    cruiseVelocity = penUpVelocity;
    MeasureAngles(x, y, i, n);
    const double length = prevEdgeLength / stepsPerMil;
    lengthMils = length;
    if (!(length > kLongPenUpMils && maxVelocity >= penUpVelocity))
        cruiseVelocity = InterpolateVelocity(length, true);
    prevEdge = nextEdge;
    segmentMoves = cumulativeAtClose = total;
    nextEdge = Edge{};
    segmentLength = accumulatedLength;
    FinishSegment();
    accumulatedTurn = accumulatedLength = 0;
    holdOff = kHoldOffVertices;
    Csv("PenUpVelocity", startVelocity, cruiseVelocity);
    Csv("MaxVelocity", maxVelocity, 0);
    segmentEndVertex = i;
    return true;
}

bool VectorVelocityPlanner::AverageVertexLengthCheck(const int32_t* x, const int32_t* y, int32_t i,
                                                     int32_t n) const {
    if (!(5 <= i && i + 4 < n)) return false;
    const double a = edge_length(edge_between(x, y, i - 4, i)) / 4;
    const double b = edge_length(edge_between(x, y, i, i + 4)) / 4;
    if (b == 0) return a > 0;
    const double ratio = a / b;
    return ratio > kAverageLengthRatio || ratio < 1 / kAverageLengthRatio;
}

bool VectorVelocityPlanner::MinMaxCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n) const {
    if (!(3 < i && i + 3 < n)) return false;
    double a[5], b[5];
    for (int k = 0; k < 5; ++k) {
        const Edge e = edge_between(x, y, i - 3 + k, i - 2 + k);
        a[k] = x_angle(e);
        b[k] = y_angle(e);
    }
    return turning_point(a) && turning_point(b);
}

bool VectorVelocityPlanner::ProcessSegmentVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n) {
    if (x[i] == x[i - 1] && y[i] == y[i - 1]) return false;
    Csv("Vector Location", x[i] / stepsPerMil, y[i] / stepsPerMil, axisScale);
    MeasureAngles(x, y, i, n);
    const bool last = vertexKind == kLast;
    const double prevMils = prevEdgeLength / stepsPerMil;
    const double nextMils = last ? 0 : nextEdgeLength / stepsPerMil;

    if (vertexCount == 3) {
        longSegment = true;
    } else if (nextMils >= kLongEdgeMils || prevMils >= kLongEdgeMils) {
        slowHere = true;
        holdOff = kHoldOffVertices;
        if (prevMils >= kLongEdgeMils || longSegment) {
            longSegment = true;
            Csv("LargeLineSegment", nextMils, prevMils);
        }
    } else {
        longSegment = false;
    }

    const double allowedAfter = allowed_turn_for_edge(prevMils);
    if (turnAngle > allowedAfter || prevVertexTurn > allowedAfter) {
        longSegment = true;
        slowHere = true;
    }
    const double allowedBefore = allowed_turn_for_edge(nextMils);
    if (nextVertexTurn > allowedBefore || turnAngle > allowedBefore) slowHere = true;

    if (turnAngle > kLargeAngleDegrees) {
        stopHere = true;
        slowHere = false;
        holdOff = kHoldOffVertices;
        Csv("LargeAngle", turnAngle, std::fabs(accumulatedTurn));
    } else {
        const bool quiet = holdOff == 0 && !(slowHere && stopHere);
        if (quiet && AverageVertexLengthCheck(x, y, i, n)) {
            holdOff = kHoldOffVertices;
            Csv("AverageVertexLength", kAverageLengthRatio, kHoldOffVertices);
            slowHere = true;
        }
        if (holdOff == 0 && !(slowHere && stopHere) && MinMaxCheck(x, y, i, n)) {
            holdOff = kHoldOffVertices;
            Csv("MinMax", turnAngle, std::fabs(accumulatedTurn));
            slowHere = true;
        }
        if (std::fabs(accumulatedTurn) >= kGreaterRadAngleDegrees && holdOff == 0) {
            holdOff = kHoldOffVertices;
            slowHere = true;
            Csv("GreaterRadAngle", kGreaterRadAngleDegrees, std::fabs(accumulatedTurn));
        } else if ((sign_of(prevEdge.dx) != sign_of(nextEdge.dx) ||
                    sign_of(prevEdge.dy) != sign_of(nextEdge.dy)) &&
                   turnAngle >= kTurnaroundDegrees) {
            stopHere = true;
            slowHere = false;
            holdOff = kHoldOffVertices;
            Csv("ChangeDirDiffAngleAccAngle", turnAngle, std::fabs(accumulatedTurn));
        }
        if (last) {
            holdOff = kHoldOffVertices;
            slowHere = true;
        }
    }

    if (!(stopHere || slowHere || last || vertexCount == 3)) {
        if (holdOff > 0) --holdOff;
        axisScale = axis_scale_of(nextEdge);
        prevEdge = nextEdge;
        nextEdge = Edge{};
        return false;
    }

    Csv("Segment", x[i] / stepsPerMil, y[i] / stepsPerMil, axisScale);
    startVelocity = cornerVelocity;
    if (longSegment || vertexCount == 3) {
        lengthMils = prevMils;
        cruiseVelocity = InterpolateVelocity(prevMils, true);
    } else {
        const double turn = std::fabs(accumulatedTurn) / kDegreesPerRadian;
        const double radius =
            turn > 0 ? accumulatedLength / turn / stepsPerMil : accumulatedLength / stepsPerMil;
        lengthMils = accumulatedLength / stepsPerMil;
        cruiseVelocity = InterpolateVelocity(radius, false);
    }
    if (stopHere) {
        cornerVelocity = velocityFloor;
    } else if (slowHere) {
        cornerVelocity = longSegment ? corner_velocity_for_turn(turnAngle) : cruiseVelocity;
        cornerVelocity = std::clamp(cornerVelocity, velocityFloor, std::max(velocityFloor, cruiseVelocity));
    }
    longSegment = false;
    if (speedRatio < 0.5)
        cruiseVelocity = std::min(cruiseVelocity / 2, speedRatio * maxVelocity);
    else
        cruiseVelocity = std::min(cruiseVelocity, speedRatio * maxVelocity);
    cruiseVelocity = std::max(cruiseVelocity, velocityFloor);
    axisScale = axis_scale_of(nextEdge);
    FinishSegment();
    segmentLength = accumulatedLength;
    segmentEndVertex = i;
    prevEdge = nextEdge;
    holdOff = kHoldOffVertices;
    accumulatedTurn = accumulatedLength = 0;
    nextEdge = Edge{};
    Csv("VectorVelocity", startVelocity, cruiseVelocity);
    return true;
}

bool VectorVelocityPlanner::ProcessVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n,
                                          int32_t total, bool startOnPath) {
    // The last vertex always closes its segment, so that no step of the path
    // is left out of the profile.
    if (i == 1 && !cutPath && !startOnPath && n > 1)
        vertexKind = kPenUpEnd;
    else if (i == n)
        vertexKind = kEnd;
    else if (i >= 1 && i == n - 1)
        vertexKind = kLast;
    else if (n > 2 && ((i == 1 && startOnPath) || i == 2))
        vertexKind = kFirstInterior;
    else if ((i >= 2 && n > 2) || (i == 1 && cutPath))
        vertexKind = kInterior;
    else if (vertexKind == kEnd)
        vertexKind = kIgnored;

    bool closed = false;
    switch (vertexKind) {
    case kPenUpEnd: return ProcessFirstVertex(x, y, i, n, total);
    case kFirstInterior:
    case kInterior:
    case kLast: closed = ProcessSegmentVertex(x, y, i, n); break;
    case kEnd: FinishSegment(); return true;
    default: return false;
    }
    if (closed) {
        segmentMoves = total - cumulativeAtClose;
        cumulativeAtClose = total;
    }
    return closed;
}

void append_ramp_segment(VectorVelocityPlanner& planner, RampSegmentList& list) {
    if (list.size() <= size_t(planner.segmentIndex)) list.resize(planner.segmentIndex + 1);
    RampSegment& entry = list[planner.segmentIndex];
    entry.TargetVelocity = planner.cruiseVelocity;
    entry.PreviousVelocity = planner.startVelocity;
    entry.NumofMoves = planner.segmentMoves;
    entry.AxisScale = planner.axisScale;
    entry.LengthMils = planner.lengthMils;
    list[0].LastIndex = planner.segmentIndex;
    ++planner.segmentIndex;
}

namespace {

void set_position(RampSegmentList& list, int32_t index, const PathVertex& v, int32_t stepsPerMil) {
    if (list.size() <= size_t(index)) list.resize(index + 1);
    list[index].PositionX = v.x / stepsPerMil;
    list[index].PositionY = v.y / stepsPerMil;
}

void finish_ramp_segments(VectorVelocityPlanner& planner, RampSegmentList& list,
                          const VelocityPlanInput& input) {
    append_ramp_segment(planner, list);
    const RampSegment& closed = list[planner.segmentIndex - 1];
    if (closed.NumofMoves > 0 && !input.cutPath) {
        if (list.size() <= size_t(planner.segmentIndex)) list.resize(planner.segmentIndex + 1);
        RampSegment& terminal = list[planner.segmentIndex];
        terminal = RampSegment{};
        terminal.PreviousVelocity = 0.05;
        list[0].LastIndex = planner.segmentIndex;
        planner_trace("RR: Segment %d X%d \n", planner.segmentIndex, terminal.PositionX);
        ++planner.segmentIndex;
    }
    if (input.splitter && input.cutPath) input.splitter->NextPiece(input.keepPiece);
}

}  // namespace

VelocityPlanResult plan_velocities(const VelocityPlanInput& input, std::vector<PathVertex>& vertices,
                                   const std::vector<PlanPoint>& positions, uint32_t moveCount,
                                   double& firstDwellFactor, RampSegmentList& list) {
    VelocityPlanResult result;
    if (vertices.empty() || positions.empty()) {
        result.steps = moveCount;
        return result;
    }
    const MotionParameters& params = *input.params;
    VectorVelocityPlanner planner;
    planner.velocityFloor = params.DmaxVX > 0 ? 1e6 / params.DmaxVX : 0.05;
    planner.stepsPerMil = input.stepsPerMil;
    planner.maxVelocity = params.MaxVelVect;
    planner.SelectVelocityTable(params.VelocityTableSet);
    planner.vertexCount = static_cast<int32_t>(vertices.size());
    planner.csvEnabled = params.VectorCsvEnable;
    planner.cutPath = input.cutPath;
    planner.SetSpeeds(params.PenUpSpeedVect, input.velocity);
    planner.OpenCsv();

    // The walk starts where the steps start; a start on the first point is
    // left out, and repeated vertices are walked once.
    std::vector<PathVertex> kept;
    std::vector<size_t> origin;  // index in vertices of each kept vertex
    kept.reserve(vertices.size());
    PathVertex start = vertices[0];
    start.x = positions[0].x;
    start.y = positions[0].y;
    const bool onPath = vertices.size() > 1 && vertices[1].x == start.x && vertices[1].y == start.y;
    if (!onPath) {
        kept.push_back(start);
        origin.push_back(0);
    }
    for (size_t k = 1; k < vertices.size(); ++k)
        if (kept.empty() || kept.back().x != vertices[k].x || kept.back().y != vertices[k].y) {
            kept.push_back(vertices[k]);
            origin.push_back(k);
        }
    result.startOnPath = onPath && !input.keepPiece;

    int32_t matched = match_vertices_to_steps(kept, positions);
    if (matched < static_cast<int32_t>(kept.size())) {
        // Vertices the steps pass too far from are dropped; the end stays.
        const PathVertex end = kept.back();
        const size_t endOrigin = origin.back();
        kept.resize(std::max(matched, 1));
        origin.resize(kept.size());
        kept.push_back(end);
        origin.push_back(endOrigin);
    }
    // The last vertex takes every remaining step, so that the steps of the
    // walk are all the moves of the path.
    int64_t counted = 0;
    for (size_t k = 0; k + 1 < kept.size(); ++k) counted += kept[k].steps;
    kept.back().steps = static_cast<int32_t>(int64_t(moveCount) - counted);
    const int32_t K = static_cast<int32_t>(kept.size());
    for (PathVertex& v : vertices) v.steps = 0;
    for (int32_t k = 0; k < K; ++k) vertices[origin[k]].steps = kept[k].steps;

    std::vector<int32_t> xs(K), ys(K);
    for (int32_t k = 0; k < K; ++k) {
        xs[k] = kept[k].x;
        ys[k] = kept[k].y;
    }
    list.assign(vertices.size() + 2, RampSegment{});
    set_position(list, 0, kept[0], input.stepsPerMil);
    int32_t total = 0;
    for (int32_t i = 0; i < K; ++i) {
        total += kept[i].steps;
        if (planner.ProcessVertex(xs.data(), ys.data(), i, K, total, onPath)) {
            append_ramp_segment(planner, list);
            set_position(list, planner.segmentIndex, kept[i], input.stepsPerMil);
            if (planner.axisScale > 1 && planner.axisScale < 1.5 && moveCount > 0)
                firstDwellFactor = planner.axisScale;
        }
    }
    planner.ProcessVertex(xs.data(), ys.data(), K, K, total, onPath);
    set_position(list, planner.segmentIndex, kept[K - 1], input.stepsPerMil);
    finish_ramp_segments(planner, list, input);
    list.resize(list[0].LastIndex + 1);

    int64_t moves = 0;
    for (const RampSegment& s : list) moves += s.NumofMoves > 0 ? s.NumofMoves : 0;
    result.steps = static_cast<uint32_t>(std::min<int64_t>(moveCount, moves));
    planner.CloseCsv();
    return result;
}

}  // namespace klv
