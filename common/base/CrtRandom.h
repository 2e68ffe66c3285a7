#pragma once
#include <cstdint>

namespace klv {

// The classic C runtime generator (state = state * 214013 + 2531011, result
// bits 16..30 of the state). Dithering draws from it, so every build produces
// the same output for the same seed and can be checked against stored data.
class CrtRandom {
public:
    static constexpr int kMax = 0x7FFF;

    explicit CrtRandom(uint32_t seed = 1) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }

    // 0..kMax
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

}  // namespace klv
