#pragma once
// Ramps already walked, by their slot and two velocities: the plans of a job
// ramp between the same few velocities again and again, and a ramp's dwells
// are a walk of its 999 samples, far dearer than a copy. What is kept belongs
// to the slot's profile it was walked on: a changed profile starts afresh.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Control/motion/RampTable.h"

namespace klv {

class RampMemo {
public:
    // Before a plan ramps on the slot: forgets what was walked on another
    // profile than the table's now.
    void Use(const RampTable& ramps, int32_t slot);
    // apply_ramp on the slot last given to Use, with the same dwells and
    // result (and the same refusals).
    uint32_t Apply(double vs, double ve, uint32_t* first, uint32_t* last);

    // Dwells kept at most (4 MB): beyond, what was kept is dropped.
    static constexpr size_t kMostKeptDwells = size_t{1} << 20;

private:
    struct Key {
        uint64_t from, to;
        bool operator==(const Key& other) const { return from == other.from && to == other.to; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Ramp {
        size_t offset;  // into dwells_
        uint32_t count;
    };

    void Forget();

    const RampTable* ramps_ = nullptr;
    int32_t slot_ = -1;
    RampProfile profile_;  // the profile what is kept was walked on
    std::unordered_map<Key, Ramp, KeyHash> written_;
    std::vector<uint32_t> dwells_;
};

}  // namespace klv
