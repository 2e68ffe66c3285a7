#include "Control/motion/EdgeAngleMemo.h"

#include <limits>
#include <new>

namespace klv {
namespace {

// An empty slot's extent: no edge between two int32 vertices reaches it in
// the narrowed form below (it is refused before narrowing).
constexpr int32_t kEmpty = std::numeric_limits<int32_t>::min();
// At most half the slots are used, so that a look ends after a few probes.
constexpr size_t kSlotsPerEdge = 2;
constexpr size_t kFewestSlots = 16;
// 24 MB at most (24-byte slots): a longer path keeps its first half million
// edges' angles and measures the rest as it goes.
constexpr size_t kMostSlots = size_t{1} << 20;
// Multipliers that spread neighbouring extents over the table (odd, from
// the golden ratio's and another large prime-like constant's bits).
constexpr uint64_t kSpreadX = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kSpreadY = 0xC2B2AE3D27D4EB4Full;

bool Narrow(int64_t v, int32_t& out) {
    if (v <= kEmpty || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool EdgeAngleMemo::Prepare(size_t edges) {
    size_t size = kFewestSlots;
    while (size < edges * kSlotsPerEdge && size < kMostSlots) size *= 2;
    kept_ = 0;
    try {
        slots_.assign(size, Slot{kEmpty, kEmpty, {}});
    } catch (const std::bad_alloc&) {
        std::vector<Slot>().swap(slots_);
        return false;
    }
    return true;
}

size_t EdgeAngleMemo::SlotOf(int32_t dx, int32_t dy) const {
    const uint64_t h = uint64_t(uint32_t(dx)) * kSpreadX ^ uint64_t(uint32_t(dy)) * kSpreadY;
    return size_t(h >> 32) & (slots_.size() - 1);
}

const EdgeAngleMemo::Angles* EdgeAngleMemo::Find(int64_t dx, int64_t dy) const {
    int32_t x = 0, y = 0;
    if (slots_.empty() || !Narrow(dx, x) || !Narrow(dy, y)) return nullptr;
    for (size_t at = SlotOf(x, y);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.dx == x && slot.dy == y) return &slot.angles;
        if (slot.dx == kEmpty) return nullptr;
    }
}

void EdgeAngleMemo::Keep(int64_t dx, int64_t dy, const Angles& angles) {
    int32_t x = 0, y = 0;
    // Past half full the table stops growing: a look still ends at an empty slot.
    if (slots_.empty() || kept_ >= slots_.size() / kSlotsPerEdge || !Narrow(dx, x) || !Narrow(dy, y)) return;
    for (size_t at = SlotOf(x, y);; at = (at + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[at];
        if (slot.dx == x && slot.dy == y) return;
        if (slot.dx == kEmpty) {
            slot = Slot{x, y, angles};
            ++kept_;
            return;
        }
    }
}

}  // namespace klv
