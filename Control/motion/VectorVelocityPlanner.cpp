#include "Control/motion/VectorVelocityPlanner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Control/motion/EdgeAngleMemo.h"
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
// A move of one step per mil with a dwell of D ns runs at 10^6 / D in/s
// (10^9 ns per second over 1000 mils per inch): the lowest velocity of a
// plan is this over its longest dwell, DmaxVX.
constexpr double kMilInchSpeedDwell = 1e6;
// The terminal entry of a plan starts from the lowest default velocity, in/s.
constexpr double kTerminalStartVelocity = 0.05;
// The first step's dwell is scaled by a closed segment's axis scale only
// below this.
constexpr double kLargestFirstDwellFactor = 1.5;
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

// The allowed turn falls as the edge grows, so its values at the powers of
// two around an edge's length bound the edge's own from both sides: a turn
// well clear of both is decided without the power. (The powers are within a
// unit in the last place of the true values; the margin is far wider.)
class AllowedTurnBounds {
public:
    AllowedTurnBounds() {
        for (int e = kLowestExponent; e <= kHighestExponent; ++e)
            atPower_[e - kLowestExponent] = allowed_turn_for_edge(std::ldexp(1.0, e));
    }

    // Whether `turn` is above what an edge of `mils` allows, as
    // turn > allowed_turn_for_edge(mils) is.
    bool Exceeds(double turn, double mils) const {
        int e = 0;
        const double m = std::frexp(mils, &e);  // mils = m 2^e, m in [0.5, 1)
        if (mils > 0 && std::isfinite(mils) && m >= 0.5 && e - 1 >= kLowestExponent &&
            e <= kHighestExponent) {
            // 2^(e-1) <= mils < 2^e: the allowed turn lies between the two.
            if (turn < atPower_[e - kLowestExponent] * (1 - kMargin)) return false;
            if (turn > atPower_[e - 1 - kLowestExponent] * (1 + kMargin)) return true;
        }
        return turn > allowed_turn_for_edge(mils);
    }

private:
    static constexpr int kLowestExponent = -30;
    static constexpr int kHighestExponent = 40;
    static constexpr double kMargin = 1e-9;
    double atPower_[kHighestExponent - kLowestExponent + 1];
};

const AllowedTurnBounds& allowed_turn_bounds() {
    static const AllowedTurnBounds bounds;
    return bounds;
}

// The velocity (in/s) a corner of `turn` degrees allows at the end of a long
// or sharply curved segment: a fitted curve, 32.581 in/s at 1 degree,
// falling nearly as 1 / turn.
double corner_velocity_for_turn(double turn) { return 32.581 * StablePow(std::fabs(turn), -1.0277); }

}  // namespace

void WalkSettings::SetSpeeds(int32_t penUpSpeedVect, double velocity) {
    penUpVelocity = double(penUpSpeedVect / 10) * maxVelocity / 100;
    speedRatio = maxVelocity > 0 ? velocity / maxVelocity : 0;
}

VectorCsvFile::VectorCsvFile() : file_(std::fopen((program_folder() + "Vector.csv").c_str(), "ab")) {}

VectorCsvFile::~VectorCsvFile() {
    if (file_) std::fclose(file_);
}

void VectorCsvFile::Row(const char* label, double a, double b) {
    if (file_) std::fprintf(file_, "%s, %lf, %lf \n", label, a, b);
}

void VectorCsvFile::Row(const char* label, double a, double b, double c) {
    if (file_) std::fprintf(file_, "%s, %lf, %lf, %lf \n", label, a, b, c);
}

VectorVelocityPlanner::VectorVelocityPlanner(const WalkSettings& settings, WalkCsv* csv)
    : settings_(settings)
    , csv_(csv) {
    SelectVelocityTable(settings_.tableSet);
}

void VectorVelocityPlanner::SelectVelocityTable(int32_t set) {
    if (set == 3 || set == 4)
        table_.assign(std::begin(kTableSet3), std::end(kTableSet3));
    else if (set == 1)
        table_.assign(std::begin(kTableSet1), std::end(kTableSet1));
    else
        table_.assign(std::begin(kTableOther), std::end(kTableOther));
}

const VectorVelocityPlanner::EdgeMeasures& VectorVelocityPlanner::MeasuresOf(const int32_t* x,
                                                                             const int32_t* y, int32_t k,
                                                                             int32_t n) {
    if (x != measuredX_ || y != measuredY_ || edges_.size() != size_t(n)) {
        // Another walk's vertices: what was measured belongs to that walk.
        measuredX_ = x;
        measuredY_ = y;
        edges_.assign(size_t(n), EdgeMeasures{});
    }
    EdgeMeasures& m = edges_[size_t(k)];
    if (!m.known) {
        EdgeAngleMemo* const memo = settings_.angles;
        const int64_t dx = int64_t{x[k + 1]} - x[k], dy = int64_t{y[k + 1]} - y[k];
        const EdgeAngleMemo::Angles* kept = memo != nullptr ? memo->Find(dx, dy) : nullptr;
        if (kept != nullptr) {
            m.xAngle = kept->xAngle;
            m.yAngle = kept->yAngle;
        } else {
            const Edge e = edge_between(x, y, k, k + 1);
            m.xAngle = x_angle(e);
            m.yAngle = y_angle(e);
            if (memo != nullptr) memo->Keep(dx, dy, {m.xAngle, m.yAngle});
        }
        m.known = true;
    }
    return m;
}

double VectorVelocityPlanner::TurnAfterEdge(const int32_t* x, const int32_t* y, int32_t k, int32_t n) {
    const EdgeMeasures& a = MeasuresOf(x, y, k, n);
    const double ay = a.yAngle, ax = a.xAngle;  // the next look may move the table
    const EdgeMeasures& b = MeasuresOf(x, y, k + 1, n);
    return std::max(std::fabs(ay - b.yAngle), std::fabs(ax - b.xAngle));
}

double VectorVelocityPlanner::InterpolateVelocity(double length, bool edgeTable) {
    double v = segment_.cruiseVelocity;
    const double limit = edgeTable ? kLongPenUpMils : kLengthBreaks[kLengthTableSize - 1];
    if (length > limit) {
        v = settings_.maxVelocity;
    } else {
        // Edge table: 0, 25, ... 500 mils with the velocities of set 3.
        const auto breakpoint = [&](int k) { return edgeTable ? kEdgeTableStepMils * k : kLengthBreaks[k]; };
        const auto velocity = [&](int k) { return edgeTable ? kTableSet3[k] : table_[k]; };
        const int count = edgeTable ? kEdgeTableSize : kLengthTableSize;
        int k = 0;
        while (k + 1 < count && breakpoint(k + 1) <= length) ++k;
        // Below the first non-zero breakpoint the cruise velocity stays.
        if (length == breakpoint(k) || k >= 1) v = velocity(k);
    }
    // Table set 2 is the half-speed set: every velocity it gives is halved.
    if (settings_.tableSet == 2) v /= 2;
    Csv("InterpolatedVelocity ", edgeTable ? 1 : 0, v, length);
    return v;
}

void VectorVelocityPlanner::MeasureAngles(const int32_t* x, const int32_t* y, int32_t i, int32_t n) {
    const bool hasNext = walk_.vertexKind != kLast && i + 1 < n;
    walk_.prevEdge = edge_between(x, y, i - 1, i);
    walk_.nextEdge = hasNext ? edge_between(x, y, i, i + 1) : Edge{};
    const double dy =
        hasNext ? std::fabs(MeasuresOf(x, y, i - 1, n).yAngle - MeasuresOf(x, y, i, n).yAngle) : 0;
    walk_.turnAngle = hasNext ? TurnAfterEdge(x, y, i - 1, n) : 0;
    walk_.accumulatedTurn += dy;
    walk_.prevEdgeLength = edge_length(walk_.prevEdge);
    walk_.nextEdgeLength = edge_length(walk_.nextEdge);
    walk_.accumulatedLength += walk_.prevEdgeLength;
    // Near the path's ends the neighbouring turns keep the values measured at
    // the vertex before.
    if (2 < i && i + 2 < n) {
        walk_.prevVertexTurn = TurnAfterEdge(x, y, i - 2, n);
        walk_.nextVertexTurn = TurnAfterEdge(x, y, i, n);
    }
}

void VectorVelocityPlanner::FinishSegment() {
    if (walk_.vertexKind == kPenUpEnd) {
        segment_.cornerVelocity = settings_.velocityFloor;
        if (walk_.slowHere)
            segment_.cornerVelocity =
                std::clamp(corner_velocity_for_turn(walk_.turnAngle), settings_.velocityFloor,
                           std::max(settings_.velocityFloor, segment_.cruiseVelocity));
    } else if (walk_.vertexKind == kEnd) {
        segment_.startVelocity = settings_.velocityFloor;
        walk_.cumulativeAtClose = 0;
        segment_.segmentMoves = 0;
        segment_.cornerVelocity = settings_.velocityFloor;
        segment_.cruiseVelocity = 0;
    }
    segment_.startVelocity = std::max(segment_.startVelocity, settings_.velocityFloor);
    if (segment_.cruiseVelocity > settings_.velocityFloor && segment_.cruiseVelocity < segment_.startVelocity)
        segment_.startVelocity = segment_.cruiseVelocity;
    walk_.stopHere = walk_.slowHere = walk_.longSegment = false;
}

bool VectorVelocityPlanner::ProcessFirstVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n,
                                               int32_t total) {
    Csv("Pen Location", x[i - 1], y[i - 1]);
    if (x[i] == x[i - 1] && y[i] == y[i - 1]) return false;
    segment_.startVelocity = settings_.velocityFloor;
    segment_.cruiseVelocity = settings_.penUpVelocity;
    MeasureAngles(x, y, i, n);
    const double length = walk_.prevEdgeLength / settings_.stepsPerMil;
    segment_.lengthMils = length;
    if (!(length > kLongPenUpMils && settings_.maxVelocity >= settings_.penUpVelocity))
        segment_.cruiseVelocity = InterpolateVelocity(length, true);
    walk_.prevEdge = walk_.nextEdge;
    segment_.segmentMoves = walk_.cumulativeAtClose = total;
    walk_.nextEdge = Edge{};
    FinishSegment();
    walk_.accumulatedTurn = walk_.accumulatedLength = 0;
    walk_.holdOff = kHoldOffVertices;
    Csv("PenUpVelocity", segment_.startVelocity, segment_.cruiseVelocity);
    Csv("MaxVelocity", settings_.maxVelocity, 0);
    // The pen-up travel is no drawn length: the splitter's total leaves it out.
    segment_.segmentLength = walk_.accumulatedLength;
    segment_.segmentEndVertex = i;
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

bool VectorVelocityPlanner::MinMaxCheck(const int32_t* x, const int32_t* y, int32_t i, int32_t n) {
    if (!(3 < i && i + 3 < n)) return false;
    double a[5], b[5];
    for (int k = 0; k < 5; ++k) {
        const EdgeMeasures& e = MeasuresOf(x, y, i - 3 + k, n);
        a[k] = e.xAngle;
        b[k] = e.yAngle;
    }
    return turning_point(a) && turning_point(b);
}

bool VectorVelocityPlanner::ProcessSegmentVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n) {
    if (x[i] == x[i - 1] && y[i] == y[i - 1]) return false;
    Csv("Vector Location", x[i] / settings_.stepsPerMil, y[i] / settings_.stepsPerMil, segment_.axisScale);
    MeasureAngles(x, y, i, n);
    const bool last = walk_.vertexKind == kLast;
    const double prevMils = walk_.prevEdgeLength / settings_.stepsPerMil;
    const double nextMils = last ? 0 : walk_.nextEdgeLength / settings_.stepsPerMil;

    if (settings_.vertexCount == 3) {
        walk_.longSegment = true;
    } else if (nextMils >= kLongEdgeMils || prevMils >= kLongEdgeMils) {
        walk_.slowHere = true;
        walk_.holdOff = kHoldOffVertices;
        if (prevMils >= kLongEdgeMils || walk_.longSegment) {
            walk_.longSegment = true;
            Csv("LargeLineSegment", nextMils, prevMils);
        }
    } else {
        walk_.longSegment = false;
    }

    const AllowedTurnBounds& allowed = allowed_turn_bounds();
    if (allowed.Exceeds(walk_.turnAngle, prevMils) || allowed.Exceeds(walk_.prevVertexTurn, prevMils)) {
        walk_.longSegment = true;
        walk_.slowHere = true;
    }
    if (allowed.Exceeds(walk_.nextVertexTurn, nextMils) || allowed.Exceeds(walk_.turnAngle, nextMils))
        walk_.slowHere = true;

    if (walk_.turnAngle > kLargeAngleDegrees) {
        walk_.stopHere = true;
        walk_.slowHere = false;
        walk_.holdOff = kHoldOffVertices;
        Csv("LargeAngle", walk_.turnAngle, std::fabs(walk_.accumulatedTurn));
    } else {
        const bool quiet = walk_.holdOff == 0 && !(walk_.slowHere && walk_.stopHere);
        if (quiet && AverageVertexLengthCheck(x, y, i, n)) {
            walk_.holdOff = kHoldOffVertices;
            Csv("AverageVertexLength", kAverageLengthRatio, kHoldOffVertices);
            walk_.slowHere = true;
        }
        if (walk_.holdOff == 0 && !(walk_.slowHere && walk_.stopHere) && MinMaxCheck(x, y, i, n)) {
            walk_.holdOff = kHoldOffVertices;
            Csv("MinMax", walk_.turnAngle, std::fabs(walk_.accumulatedTurn));
            walk_.slowHere = true;
        }
        if (std::fabs(walk_.accumulatedTurn) >= kGreaterRadAngleDegrees && walk_.holdOff == 0) {
            walk_.holdOff = kHoldOffVertices;
            walk_.slowHere = true;
            Csv("GreaterRadAngle", kGreaterRadAngleDegrees, std::fabs(walk_.accumulatedTurn));
        } else if ((sign_of(walk_.prevEdge.dx) != sign_of(walk_.nextEdge.dx) ||
                    sign_of(walk_.prevEdge.dy) != sign_of(walk_.nextEdge.dy)) &&
                   walk_.turnAngle >= kTurnaroundDegrees) {
            walk_.stopHere = true;
            walk_.slowHere = false;
            walk_.holdOff = kHoldOffVertices;
            Csv("ChangeDirDiffAngleAccAngle", walk_.turnAngle, std::fabs(walk_.accumulatedTurn));
        }
        if (last) {
            walk_.holdOff = kHoldOffVertices;
            walk_.slowHere = true;
        }
    }

    if (!(walk_.stopHere || walk_.slowHere || last || settings_.vertexCount == 3)) {
        if (walk_.holdOff > 0) --walk_.holdOff;
        segment_.axisScale = axis_scale_of(walk_.nextEdge);
        walk_.prevEdge = walk_.nextEdge;
        walk_.nextEdge = Edge{};
        return false;
    }

    Csv("Segment", x[i] / settings_.stepsPerMil, y[i] / settings_.stepsPerMil, segment_.axisScale);
    segment_.startVelocity = segment_.cornerVelocity;
    if (walk_.longSegment || settings_.vertexCount == 3) {
        segment_.lengthMils = prevMils;
        segment_.cruiseVelocity = InterpolateVelocity(prevMils, true);
    } else {
        const double turn = std::fabs(walk_.accumulatedTurn) / kDegreesPerRadian;
        const double radius = turn > 0 ? walk_.accumulatedLength / turn / settings_.stepsPerMil
                                       : walk_.accumulatedLength / settings_.stepsPerMil;
        segment_.lengthMils = walk_.accumulatedLength / settings_.stepsPerMil;
        segment_.cruiseVelocity = InterpolateVelocity(radius, false);
    }
    if (walk_.stopHere) {
        segment_.cornerVelocity = settings_.velocityFloor;
    } else if (walk_.slowHere) {
        segment_.cornerVelocity =
            walk_.longSegment ? corner_velocity_for_turn(walk_.turnAngle) : segment_.cruiseVelocity;
        segment_.cornerVelocity = std::clamp(segment_.cornerVelocity, settings_.velocityFloor,
                                             std::max(settings_.velocityFloor, segment_.cruiseVelocity));
    }
    walk_.longSegment = false;
    if (settings_.speedRatio < 0.5)
        segment_.cruiseVelocity =
            std::min(segment_.cruiseVelocity / 2, settings_.speedRatio * settings_.maxVelocity);
    else
        segment_.cruiseVelocity =
            std::min(segment_.cruiseVelocity, settings_.speedRatio * settings_.maxVelocity);
    segment_.cruiseVelocity = std::max(segment_.cruiseVelocity, settings_.velocityFloor);
    segment_.axisScale = axis_scale_of(walk_.nextEdge);
    FinishSegment();
    segment_.segmentLength = walk_.accumulatedLength;
    segment_.segmentEndVertex = i;
    walk_.prevEdge = walk_.nextEdge;
    walk_.holdOff = kHoldOffVertices;
    walk_.accumulatedTurn = walk_.accumulatedLength = 0;
    walk_.nextEdge = Edge{};
    Csv("VectorVelocity", segment_.startVelocity, segment_.cruiseVelocity);
    return true;
}

bool VectorVelocityPlanner::ProcessVertex(const int32_t* x, const int32_t* y, int32_t i, int32_t n,
                                          int32_t total, bool startOnPath) {
    // The last vertex is told apart before the first interior one: it always
    // closes its segment, so that no step of the path is left out of the
    // profile, and its edge to a next vertex (there is none) is never read.
    // Three vertices walked (a start on the path with two more points) would
    // otherwise make the last one the first interior vertex.
    if (i == 1 && !settings_.cutPath && !startOnPath && n > 1)
        walk_.vertexKind = kPenUpEnd;
    else if (i == n)
        walk_.vertexKind = kEnd;
    else if (i >= 1 && i == n - 1)
        walk_.vertexKind = kLast;
    else if (n > 2 && ((i == 1 && startOnPath) || i == 2))
        walk_.vertexKind = kFirstInterior;
    else if ((i >= 2 && n > 2) || (i == 1 && settings_.cutPath))
        walk_.vertexKind = kInterior;
    else if (walk_.vertexKind == kEnd)
        walk_.vertexKind = kIgnored;

    bool closed = false;
    switch (walk_.vertexKind) {
    case kPenUpEnd: return ProcessFirstVertex(x, y, i, n, total);
    case kFirstInterior:
    case kInterior:
    case kLast: closed = ProcessSegmentVertex(x, y, i, n); break;
    case kEnd: FinishSegment(); return true;
    default: return false;
    }
    if (closed) {
        segment_.segmentMoves = total - walk_.cumulativeAtClose;
        walk_.cumulativeAtClose = total;
    }
    return closed;
}

void append_ramp_segment(VectorVelocityPlanner& planner, RampSegmentList& list) {
    const int32_t index = planner.TakeSegmentIndex();
    if (list.size() <= size_t(index)) list.resize(index + 1);
    const WalkSegment& closed = planner.Closed();
    RampSegment& entry = list[index];
    entry.TargetVelocity = closed.cruiseVelocity;
    entry.PreviousVelocity = closed.startVelocity;
    entry.NumofMoves = closed.segmentMoves;
    entry.AxisScale = closed.axisScale;
    entry.LengthMils = closed.lengthMils;
    list[0].LastIndex = index;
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
    const RampSegment& closed = list[planner.SegmentIndex() - 1];
    if (closed.NumofMoves > 0 && !input.cutPath) {
        const int32_t index = planner.TakeSegmentIndex();
        if (list.size() <= size_t(index)) list.resize(index + 1);
        RampSegment& terminal = list[index];
        terminal = RampSegment{};
        terminal.PreviousVelocity = kTerminalStartVelocity;
        list[0].LastIndex = index;
        planner_trace("RR: Segment %d X%d \n", index, terminal.PositionX);
    }
    if (input.splitter && input.cutPath) input.splitter->NextPiece(input.keepPiece);
}

}  // namespace

VelocityPlanResult plan_velocities(const VelocityPlanInput& input, std::vector<PathVertex>& vertices,
                                   const std::vector<PlanPoint>& positions, uint32_t moveCount,
                                   double& firstDwellFactor, RampSegmentList& list, WalkCsv* csv) {
    VelocityPlanResult result;
    if (vertices.empty() || positions.empty()) {
        result.steps = moveCount;
        return result;
    }
    const MotionParameters& params = *input.params;
    WalkSettings settings;
    settings.velocityFloor = params.DmaxVX > 0 ? kMilInchSpeedDwell / params.DmaxVX : settings.velocityFloor;
    settings.stepsPerMil = input.stepsPerMil;
    settings.maxVelocity = params.MaxVelVect;
    settings.tableSet = params.VelocityTableSet;
    settings.vertexCount = static_cast<int32_t>(vertices.size());
    settings.cutPath = input.cutPath;
    settings.SetSpeeds(params.PenUpSpeedVect, input.velocity);
    // A piece's edges were measured by the splitter's walk over its path.
    if (input.splitter != nullptr) settings.angles = &input.splitter->Angles();
    std::unique_ptr<VectorCsvFile> file;
    if (csv == nullptr && params.VectorCsvEnable) {
        file.reset(new (std::nothrow) VectorCsvFile);
        csv = file.get();
    }
    VectorVelocityPlanner planner(settings, csv);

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
    // With keepPiece the start-on-path flag is kept clear for the caller, but
    // the walk is told the truth: told otherwise, it would take the first
    // drawn edge of a resumed path for the pen-up move and draw it at pen-up
    // speed. (The last step, which the flag would drop, is never dropped.)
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
            set_position(list, planner.SegmentIndex(), kept[i], input.stepsPerMil);
            const double axisScale = planner.Closed().axisScale;
            if (axisScale > 1 && axisScale < kLargestFirstDwellFactor && moveCount > 0)
                firstDwellFactor = axisScale;
        }
    }
    planner.ProcessVertex(xs.data(), ys.data(), K, K, total, onPath);
    set_position(list, planner.SegmentIndex(), kept[K - 1], input.stepsPerMil);
    finish_ramp_segments(planner, list, input);
    list.resize(list[0].LastIndex + 1);

    int64_t moves = 0;
    for (const RampSegment& s : list) moves += s.NumofMoves > 0 ? s.NumofMoves : 0;
    result.steps = static_cast<uint32_t>(std::min<int64_t>(moveCount, moves));
    return result;
}

}  // namespace klv
