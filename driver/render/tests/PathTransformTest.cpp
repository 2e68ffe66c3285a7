#include "driver/render/PathTransform.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

// The device point of pixel (9, 19) on a 4 x 3 inch page at 100 DPI (10 mils
// a pixel): (9 + 1) x 160 = 1600 and (19 + 1) x 160 = 3200 sixteenths of a
// mil from the page's top left, on BRX6.60 (field 32 x 18 inches) unless a
// case says otherwise. Page extents: PX = 400 x 160 = 64000, PY = 48000.
struct TransformCase {
    const char* name;
    const char16_t* model;
    std::function<void(EngraverDevMode&)> change;  // after validation
    int32_t x;
    int32_t y;
};

constexpr int32_t kFieldX = 32000 * 16;  // BRX6.60 field width, sixteenths of a mil
constexpr int32_t kFieldY = 18000 * 16;

const TransformCase kCases[] = {
    {"landscape", u"BRX6.60", [](EngraverDevMode&) {}, 1600, 3200},
    {"portrait: X runs up the field's width, Y along the page", u"BRX6.60",
     [](EngraverDevMode& dm) { dm.dm.dmOrientation = 1; }, kFieldX - 3200, 1600},
    // Model 39 scans at 200 DPI for the 100 asked (its step divisor is at most
    // 5): pixel 9 lies at 10 x 80 sixteenths.
    {"generation below 7: Y counted up from the field's far edge", u"Model 39", [](EngraverDevMode&) {}, 800,
     kFieldY - 3200},
    {"generation below 7, portrait", u"Model 39", [](EngraverDevMode& dm) { dm.dm.dmOrientation = 1; },
     kFieldX - 3200, kFieldY - 800},
    {"mirror: X from the right edge of the usable page", u"BRX6.60",
     [](EngraverDevMode& dm) { dm.Mirror = 1; }, 64000 - 1600, 3200},
    {"rotary: Y in motor steps (step divisor 10 x 100 lines per inch / 1000)", u"BRX6.60",
     [](EngraverDevMode& dm) {
         dm.Rotary = 1;
         dm.LpiStepDivisor = 10;
     },
     1600, 3200},
    {"rotary with a step divisor of 3: 0.3 steps per sixteenth", u"BRX6.60",
     [](EngraverDevMode& dm) {
         dm.Rotary = 1;
         dm.LpiStepDivisor = 3;
     },
     1600, 960},
    {"vector scale: X halved, Y doubled", u"BRX6.60",
     [](EngraverDevMode& dm) {
         dm.VectorXScale = 5000;
         dm.VectorYScale = 20000;
     },
     800, 6400},
    {"vector scale of 0 or 1.0 changes nothing", u"BRX6.60",
     [](EngraverDevMode& dm) {
         dm.VectorXScale = 0;
         dm.VectorYScale = 10000;
     },
     1600, 3200},
};

TEST(PathTransform, TheCasesOfOrientationMirrorGenerationRotaryAndScale) {
    for (const TransformCase& c : kCases) {
        RecordingHost host;
        PdevPtr p = MakeVectorDevice(host, c.model, NoChange);
        c.change(p->DevMode);
        const PathPoint q = TransformPathPoint(SetupPathTransform(*p), 9 * 16, 19 * 16);
        EXPECT_EQ(q.x, c.x) << c.name;
        EXPECT_EQ(q.y, c.y) << c.name;
    }
}

TEST(PathTransform, PointsOffThePageAreHeldAtItsEdges) {
    RecordingHost host;
    PdevPtr p = MakeVectorDevice(host, u"BRX6.60", NoChange);
    const PathTransform t = SetupPathTransform(*p);
    const PathPoint before = TransformPathPoint(t, -5000, -5000);
    EXPECT_EQ(before.x, 0);
    EXPECT_EQ(before.y, 0);
    const PathPoint beyond = TransformPathPoint(t, 1 << 30, 1 << 30);
    EXPECT_EQ(beyond.x, 64000);
    EXPECT_EQ(beyond.y, 48000);
}

}  // namespace
}  // namespace klv::test
