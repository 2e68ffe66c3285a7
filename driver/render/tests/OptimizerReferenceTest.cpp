/*
 * Random drawings go through the driver's optimiser and through the plain reference, and both must
 * give the same segments, runs and final head position. A further test sends a whole page through
 * optimiser and linearizer and compares a digest of the points with a fixed figure. All input
 * comes from seeded generators, and the comparisons name the seed in their messages, so a failing
 * drawing can be made again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "driver/render/tests/OptimizerReference.h"
#include "driver/render/tests/SegmentDrawings.h"
#include "driver/render/PathLinearizer.h"
#include "driver/render/SegmentOptimizer.h"
#include "driver/render/VectorOptimizer.h"
#include "driver/render/tests/VectorTestSupport.h"

namespace klv::test {
namespace {

// A number from 0 to n - 1, for n above 0. The standard fixes the output of mt19937 but not that
// of its distributions, so the plain remainder gives the same number with each library.
int32_t Draw(std::mt19937& random, int32_t n) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
}

bool SameSegments(const std::vector<Segment>& a, const std::vector<Segment>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Segment)) == 0;
}

// Chaining is compared alone first, so a difference there is not mistaken for one in the merging
// that builds on it.
void ExpectSameOptimisation(const std::vector<Segment>& input, const char* what, uint32_t seed) {
    std::vector<Segment> fast = input, plain = input;
    std::vector<SegmentRun> fastRuns(input.size()), plainRuns(input.size());
    OptimizerParameters fastParameters, plainParameters;
    fastParameters.x = plainParameters.x = 384000;
    const int32_t count = static_cast<int32_t>(input.size());
    ASSERT_EQ(ChainSegments(fast.data(), count, fastParameters, HeapWorkMemory()), 1);
    ReferenceChainSegments(plain.data(), count, plainParameters);
    ASSERT_TRUE(SameSegments(fast, plain)) << what << " seed " << seed << ": chaining differs";

    // Both start again from the untouched input, as the first comparison has already chained the
    // copies.
    fast = plain = input;
    const int32_t fastCount =
        ChainSegments(fast.data(), count, fastParameters, HeapWorkMemory())
            ? MergeSegments(fast.data(), count, fastParameters, fastRuns.data(), count, HeapWorkMemory())
            : -1;
    const int32_t plainCount =
        ReferenceOptimizePen(plain.data(), count, plainParameters, plainRuns.data(), count);
    // Must stop here on a difference: the loop below reads both run arrays up to fastCount.
    ASSERT_EQ(fastCount, plainCount) << what << " seed " << seed;
    EXPECT_TRUE(SameSegments(fast, plain)) << what << " seed " << seed << ": merged segments differ";
    for (int32_t r = 0; r < fastCount; ++r) {
        EXPECT_EQ(fastRuns[r].first, plainRuns[r].first) << what << " seed " << seed << " run " << r;
        EXPECT_EQ(fastRuns[r].last, plainRuns[r].last) << what << " seed " << seed << " run " << r;
        EXPECT_EQ(fastRuns[r].state, plainRuns[r].state) << what << " seed " << seed << " run " << r;
    }
    EXPECT_EQ(fastParameters.x, plainParameters.x);
    EXPECT_EQ(fastParameters.y, plainParameters.y);
}

TEST(OptimizerReference, TheIndexedSearchesMakeTheSameChoicesAsThePlainRules) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        ExpectSameOptimisation(ShuffledDrawing(random, 1500, 16), "drawing on a 1-mil grid", seed);
        ExpectSameOptimisation(ShuffledDrawing(random, 1500, 4), "dense drawing", seed);
        ExpectSameOptimisation(ScatteredSegments(random, 1500), "scattered segments", seed);
    }
}

// Nested boxes: each closed run is ordered only after every run inside it.
TEST(OptimizerReference, NestedClosedFiguresAreOrderedTheSameWay) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        std::vector<Segment> boxes;
        // Centres lie 4000 apart and half sides are 100 to 1200, so boxes of different centres
        // never touch (1200 + 1200 = 2400), while those of one centre nest or coincide. With 150
        // boxes on 64 centres, at least one centre holds three.
        for (int i = 0; i < 150; ++i) {
            const int32_t cx = Draw(random, 8) * 4000, cy = Draw(random, 8) * 4000,
                          r = (1 + Draw(random, 12)) * 100;
            const Point c[4] = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
            // The outline may begin at any corner, but its four sides still follow each other and
            // close.
            const int start = Draw(random, 4);
            for (int k = 0; k < 4; ++k) {
                const Point a = c[(start + k) % 4], b = c[(start + k + 1) % 4];
                boxes.push_back({a.x, a.y, b.x, b.y});
            }
        }
        ExpectSameOptimisation(boxes, "nested boxes", seed);
    }
}

// The optimiser and the linearizer compute in integers and plain doubles
// only: a page comes out the same in the 32-bit and 64-bit Windows builds as
// here. The figure is this page's digest.
TEST(OptimizerReference, APageComesOutTheSameInEveryBuild) {
    RecordingHost host;
    PdevPtr pdev =
        MakeVectorDevice(host, u"BRX6.60", [](EngraverDevMode& dm) { dm.LinearDeviationSteps = 3.0; });
    std::mt19937 random(2024);
    for (int i = 0; i < 400; ++i) {
        // Braces evaluate from left to right, so x is drawn before y. The loop then adds 1 to 40
        // points, each up to 300 away in x and y.
        std::vector<Point> path{{Draw(random, 100000), Draw(random, 100000)}};
        for (int k = Draw(random, 40); k >= 0; --k)
            path.push_back(
                {path.back().x + Draw(random, 601) - 300, path.back().y + Draw(random, 601) - 300});
        AddPath(*pdev, 1 + Draw(random, 8), path, Draw(random, 4) == 0);
    }
    ASSERT_EQ(OptimizeVectors(*pdev), 1);
    ASSERT_EQ(KLVPathLinearize(*pdev), 1);
    uint64_t digest = 1469598103934665603ull;  // FNV-1a
    for (const Group& g : CachedGroups(*pdev)) {
        for (const Point& p : g.points) {
            for (const int32_t v : {g.pen, p.x, p.y}) {
                // Pen, x and y are mixed in sequence, so the digest depends on the order of groups
                // and points as well as on their values. An intended change to either step needs a
                // new figure below.
                digest ^= static_cast<uint32_t>(v);
                digest *= 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(digest, 1473993541950812743u);
}

}  // namespace
}  // namespace klv::test
