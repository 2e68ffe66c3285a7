#include "harness/e2e/BurnComparison.h"

#include "Control/jobs/processor/PJP.h"

namespace klv::e2e {
namespace {

// Position counts of the engraver per mil.
constexpr int32_t kCountsPerMil = 8;
// The burnt picture may lie this many pixels off the job's along a line
// (lead-in, mechanical tweak) and across it.
constexpr int32_t kSlackAlong = 3;
constexpr int32_t kSlackAcross = 1;

}  // namespace

std::vector<int32_t> SkippedPens(const PJP& job) {
    std::vector<int32_t> pens;
    for (int32_t n = 0; n < PJP::kPenCount; ++n)
        if (job.GetPen(static_cast<uint32_t>(n)).Mode == PenSkip) pens.push_back(n);
    return pens;
}

int32_t CountsPerPixel(int32_t dpi) { return kCountsPerMil * 1000 / dpi; }

bool DrawAndCompareBurns(const picture::BurnMap& burns, const picture::PageLevels& levels,
                         const std::vector<int32_t>& skippedPens, const std::string& burntPng,
                         picture::BurnAgreement& agreement, std::string& error) {
    if (!picture::WritePng(burntPng, picture::RenderBurns(burns)))
        return error = "cannot write " + burntPng, false;
    agreement =
        picture::CompareBurns(picture::ExpectedBurns(levels, skippedPens), burns, kSlackAlong, kSlackAcross);
    return true;
}

}  // namespace klv::e2e
