#pragma once
// The angles of the edges of one path, kept by the edge's extent (dx, dy in
// steps): the splitter's walk measures every edge of a path, and the walks
// that plan its pieces look at the same edges again. Each angle takes an arc
// sine, the costliest step of a walk; the memo hands back the bits measured
// the first time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace klv {

class EdgeAngleMemo {
public:
    struct Angles {
        double xAngle = 0;  // degrees
        double yAngle = 0;  // degrees
    };

    // Room for about `edges` edges; an earlier path's angles go. False (the
    // memo keeps nothing, every look misses) when the memory is not there.
    bool Prepare(size_t edges);
    // The angles kept for (dx, dy), or null.
    const Angles* Find(int64_t dx, int64_t dy) const;
    // Keeps the angles of (dx, dy); nothing when the memo is full or unprepared.
    void Keep(int64_t dx, int64_t dy, const Angles& angles);

private:
    struct Slot {
        int32_t dx;
        int32_t dy;
        Angles angles;
    };

    size_t SlotOf(int32_t dx, int32_t dy) const;

    std::vector<Slot> slots_;
    size_t kept_ = 0;
};

}  // namespace klv
