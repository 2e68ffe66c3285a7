/*
 * Sends the cached paths to the job stream and, for a rotary fixture, first fits their Y values to
 * the rotor. Both senders go through SpoolPenGroups, which walks the whole cache once per pen and
 * hands each matching group to SpoolPolylineRecord. A failed write clears the result but does not
 * stop the walk; an abort does.
 */
#include "driver/render/VectorOutput.h"

#include <cmath>

#include "driver/render/PathCache.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {
namespace {

constexpr int32_t kMarkingPen = 5;
constexpr int32_t kCuttingPen = 2;
constexpr double kMilsPerTenthMm = 3.937007874015748;
constexpr double kTenthMmPerMil = 0.254;
constexpr double kHalfSixteenths = 8.0;

int SpoolPenGroups(PDEV& p, int32_t pen) {
    int ok = 1;
    bool first = true;
    for (int32_t g = 1; g < p.cPaths;) {
        if (PathAt(p, g).iPenIndex != pen) {
            g = NextPathGroup(p, g);
            continue;
        }
        // Settings wait for the first matching group, so a pen without paths sends nothing.
        if (first) ok &= SpoolPenSettings(p, pen);
        first = false;
        g = SpoolPolylineRecord(p, g, ok);
    }
    return ok;
}

}  // namespace

int32_t SpoolPolylineRecord(PDEV& p, int32_t index, int& ok) {
    if (index >= p.cPaths || p.flAbort != 0) return p.cPaths;
    const int32_t next = NextPathGroup(p, index);
    // The head carries the point count, so all linked records are counted before any point is
    // written.
    const int32_t n = GroupPointCount(p, index);
    if (n <= 0) return next;
    p.bVectorSent = 1;
    SpoolSink sink(p);
    bool written = WritePolylineHead(sink, static_cast<uint32_t>(n));
    for (int32_t r = index; r < next; ++r) {
        const PathRecord& record = PathAt(p, r);
        for (int32_t i = 0; i < record.iPathCount; ++i)
            written &= WritePolylinePoint(sink, {record.X[i], record.Y[i]});
    }
    if (!written) ok = 0;
    return next;
}

int SpoolPolylineVectors(PDEV& p) {
    if (p.flAbort != 0) return 1;
    int ok = 1;
    for (int32_t pen = kFirstPen; pen <= kLastPen; ++pen) ok &= SpoolPenGroups(p, pen);
    return ok;
}

int SpoolMarkCutVectors(PDEV& p) {
    if (p.flAbort != 0) return 1;
    return SpoolPenGroups(p, kMarkingPen) & SpoolPenGroups(p, kCuttingPen);
}

// Overwrites the cached Y values, so a second call would scale them again.
void ScaleVectorsForRotary(PDEV& p) {
    if (!IsRotaryFixtureCase(p) || !p.pKLVPath) return;
    const EngraverDevMode& dm = p.DevMode;
    const ArtworkRect& art = p.rclArtwork;
    const bool portrait = dm.dm.dmOrientation == kPortrait;
    const double size =
        portrait ? (art.right - art.left) * dm.PixelPitch : (art.bottom - art.top) * dm.LinePitch;
    const double start = portrait ? art.left * dm.PixelPitch : art.top * dm.LinePitch;
    const int32_t rotor = dm.RotorCircumference;
    // No artwork seen or no rotor: the raster lines keep their plain scale,
    // and so do the vectors (nothing to divide by).
    if (size <= 0.0 || rotor <= 0) return;
    const int32_t origin = static_cast<int32_t>(std::trunc(kSixteenths * start));
    int32_t e = origin;
    double f = size;
    if (rotor >= static_cast<int32_t>(std::trunc(size * kTenthMmPerMil + 0.5))) {
        f = rotor * kMilsPerTenthMm;
        // Centres artwork that is smaller than the rotor: half the spare length, in sixteenths,
        // goes before it. A rotor of 1000 is 3937 mils; artwork of 2000 leaves 1937, and e lies
        // 15496 below origin.
        e = origin - static_cast<int32_t>(std::trunc((f - size) * kHalfSixteenths + 0.5));
    }
    // Y values from e to e + 16 * f land on 0 to 16 * RotaryOverlap.
    const double scale = dm.RotaryOverlap / f;
    for (int32_t r = 1; r < p.cPaths; ++r) {
        PathRecord& record = PathAt(p, r);
        for (int32_t i = 0; i < record.iPathCount; ++i) {
            record.Y[i] = static_cast<int32_t>(std::trunc(scale * (record.Y[i] - e)));
        }
    }
}

}  // namespace klv
