/*
 * Builds segment lists from the caller's generator, either by cutting up short random paths on a
 * grid or by drawing both ends of each segment at random. The result depends on the order of the
 * draws, so adding or moving one changes what follows it for the same seed. Both functions advance
 * the caller's generator, so a second call continues the sequence.
 */
#include "driver/render/tests/SegmentDrawings.h"

#include <utility>

namespace klv::test {
namespace {

constexpr int32_t kFieldWidth = 24 * 16000;  // sixteenths of a mil
constexpr int32_t kFieldHeight = 12 * 16000;

// Takes a remainder because standard distributions may give different numbers in different
// libraries; n must be above 0, and the result runs from 0 to n - 1.
int32_t Draw(std::mt19937& random, int32_t n) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
}

struct At {
    int32_t x, y;
};

}  // namespace

std::vector<Segment> ShuffledDrawing(std::mt19937& random, int32_t count, int32_t grid, int32_t cells) {
    std::vector<Segment> out;
    while (static_cast<int32_t>(out.size()) < count) {
        std::vector<At> path{{Draw(random, cells) * grid, Draw(random, cells) * grid}};
        if (Draw(random, 3) == 0) {  // a closed box, sometimes around another
            const int32_t w = (1 + Draw(random, 20)) * grid, h = (1 + Draw(random, 20)) * grid;
            const At o = path[0];
            path = {o, {o.x + w, o.y}, {o.x + w, o.y + h}, {o.x, o.y + h}, o};
        } else {
            for (int32_t n = 1 + Draw(random, 8); n > 0; --n)
                path.push_back({path.back().x + (Draw(random, 7) - 3) * grid,
                                path.back().y + (Draw(random, 7) - 3) * grid});
        }
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Segment s{path[i].x, path[i].y, path[i + 1].x, path[i + 1].y};
            // Shifts x alone, by -20 to 20 units, before the reversal, so either end can be the
            // moved one.
            if (Draw(random, 4) == 0) s.x0 += Draw(random, 41) - 20;
            if (Draw(random, 3) == 0) ReverseSegment(s);
            out.push_back(s);
        }
    }
    // The last path can overshoot count by up to 7 segments.
    out.resize(static_cast<size_t>(count));
    // Fisher-Yates by hand, since std::shuffle may order differently in another library.
    for (size_t i = out.size(); i > 1; --i)
        std::swap(out[i - 1], out[static_cast<size_t>(Draw(random, static_cast<int32_t>(i)))]);
    return out;
}

std::vector<Segment> ScatteredSegments(std::mt19937& random, int32_t count) {
    std::vector<Segment> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back({Draw(random, kFieldWidth), Draw(random, kFieldHeight), Draw(random, kFieldWidth),
                       Draw(random, kFieldHeight)});
    return out;
}

}  // namespace klv::test
