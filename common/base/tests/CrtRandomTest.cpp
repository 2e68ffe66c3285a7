/*
 * Pins the generator to known values and checks that Seed replaces its whole state.
 */
#include "common/base/CrtRandom.h"

#include <gtest/gtest.h>

namespace {

// The first values of the C runtime's rand() after srand(1) and srand(0).
TEST(CrtRandom, ReproducesTheRuntimeSequence) {
    struct Case {
        uint32_t seed;
        int expected[5];
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
    };
    for (const Case& c : cases) {
        klv::CrtRandom random(c.seed);
        // By hand for seed 1: 214013 + 2531011 = 2745024, and shifted right by 16 that is 41.
        for (int expected : c.expected) EXPECT_EQ(random.Next(), expected) << "seed " << c.seed;
    }
}

TEST(CrtRandom, ReseedingRestartsTheSequence) {
    klv::CrtRandom random(7);
    const int first = random.Next();
    // Moves the state on, so the match below can only come from reseeding.
    random.Next();
    random.Seed(7);
    EXPECT_EQ(random.Next(), first);
}

}  // namespace
