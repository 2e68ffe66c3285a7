/*
 * Caches the dwells apply_ramp writes, keyed by start and end velocity. Use must come first: it
 * binds the table and slot and drops the cache if the profile differs from the copy kept. Apply
 * then copies a known ramp, or walks it and appends the dwells to one shared array.
 */
#include "Control/motion/RampMemo.h"

#include <cstring>

namespace klv {
namespace {

// Bits rather than values: 0.0 and -0.0 stay distinct, and a NaN matches itself.
uint64_t bits_of(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

// Everything of a profile apply_ramp reads, compared bit for bit.
bool same_profile(const RampProfile& a, const RampProfile& b) {
    return a.ready == b.ready && same_bits(a.minVelocity, b.minVelocity) &&
           same_bits(a.maxVelocity, b.maxVelocity) && a.longestTime == b.longestTime &&
           a.shortestTime == b.shortestTime && same_bits(a.factor, b.factor) &&
           a.sampleBase == b.sampleBase && same_bits(a.sampleSum, b.sampleSum) &&
           std::memcmp(a.samples, b.samples, sizeof a.samples) == 0;
}

}  // namespace

size_t RampMemo::KeyHash::operator()(const Key& key) const {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;  // spreads the first key's bits
    // Multiplying only one side keeps a ramp and its reverse from hashing alike.
    return std::hash<uint64_t>()(key.from * kGoldenRatio ^ key.to);
}

void RampMemo::Forget() {
    written_.clear();
    dwells_.clear();
}

void RampMemo::Use(const RampTable& ramps, int32_t slot) {
    const bool inTable = slot >= 0 && slot < kRampSlots;
    if (&ramps == ramps_ && slot == slot_ && inTable && same_profile(ramps.slots[slot], profile_)) return;
    Forget();
    ramps_ = &ramps;
    slot_ = slot;
    // A full copy is needed because a slot can be rebuilt in place, at the same address.
    profile_ = inTable ? ramps.slots[slot] : RampProfile{};
}

uint32_t RampMemo::Apply(double vs, double ve, uint32_t* first, uint32_t* last) {
    // Nothing can be written before the first Use.
    if (ramps_ == nullptr) return 0;
    const Key key{bits_of(vs), bits_of(ve)};
    const auto found = written_.find(key);
    if (found != written_.end()) {
        const Ramp& ramp = found->second;
        // Where apply_ramp would refuse, it does so itself, with its message.
        if (first != nullptr && first < last && size_t(ramp.count) <= size_t(last - first) + 1) {
            std::memcpy(first, dwells_.data() + ramp.offset, ramp.count * sizeof(uint32_t));
            return ramp.count;
        }
    }
    const uint32_t n = apply_ramp(*ramps_, slot_, vs, ve, first, last);
    // A known ramp that did not fit the caller's range gets here too and must not be stored twice.
    if (n > 0 && found == written_.end()) {
        if (dwells_.size() + n > kMostKeptDwells) Forget();
        if (n <= kMostKeptDwells) {
            // The offset is the size before the dwells are appended, so this precedes the insert.
            written_.emplace(key, Ramp{dwells_.size(), n});
            dwells_.insert(dwells_.end(), first, first + n);
        }
    }
    return n;
}

}  // namespace klv
