/*
 * Pins the keyword lookup to the order of the keyword table: chosen words are checked against
 * fixed positions, then the reader's part of the table against its own indexes. Inserting an entry
 * before a listed word therefore fails here even if table and lookup still agree.
 */
#include <gtest/gtest.h>

#include "common/jobstream/JobKeywords.h"

namespace {

TEST(JobKeywords, DispatchNumbersAreTheTablePositions) {
    struct Case {
        const char* word;
        int index;
    };
    const Case cases[] = {
        {"COMMENT", 0}, {"JOBNAMEW", 17},   {"PENCOLOR", 27},
        {"PENS", 28},   {"POWERTABLE", 29}, {"ROTORCIRCUMMMT", 34},
        {"SCAN", 36},   {"TWINBEAM", 42},   {"VECTSCALEY", 47},
        {"scan", -1},   {"PEN", -1},        {"PENSS", -1},
        {"", -1},       {"DPI", -1},        {"LASERCALIB", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(klv::findKeywordIndex(c.word), c.index) << c.word;

    // A word standing twice in this part would fail at one of its two positions, because the
    // lookup gives back a single index.
    for (int i = 0; i < klv::kJobKeywordCount; ++i) {
        EXPECT_EQ(klv::findKeywordIndex(klv::JobKeywords[i]), i) << klv::JobKeywords[i];
    }
    // The keywords only the driver writes are passed over by the reader.
    for (int i = klv::kJobKeywordCount; i < klv::kAllJobKeywordCount; ++i) {
        EXPECT_EQ(klv::findKeywordIndex(klv::JobKeywords[i]), -1) << klv::JobKeywords[i];
    }
}

}  // namespace
