#include "harness/e2e/BurntPage.h"

#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "simulator/program/BurnRecord.h"

namespace klv::e2e {
namespace {

// Position counts of the engraver per mil.
constexpr int32_t kCountsPerMil = 8;
constexpr double kDwellUnitsPerSecond = 48000000.0;
// The burnt picture may lie this many pixels off the job's along a line
// (lead-in, mechanical tweak) and across it.
constexpr int32_t kSlackAlong = 3;
constexpr int32_t kSlackAcross = 1;

// The pens the job never engraves.
bool SkippedPens(const std::string& jobFile, uint64_t offset, uint64_t length, std::vector<int32_t>& pens) {
    PJP job(jobFile, nullptr, 0);
    if (!job.MapJobFile(length, offset) || !job.ParseHeader()) return false;
    for (int32_t n = 0; n < PJP::kPenCount; ++n)
        if (job.GetPen(static_cast<uint32_t>(n)).Mode == PenSkip) pens.push_back(n);
    job.UnmapJobFile();
    return true;
}

}  // namespace

bool CompareBurntPage(const std::wstring& burnRecord, const std::string& jobFile, uint64_t offset,
                      uint64_t length, int32_t dpi, int32_t width, int32_t lines, const std::string& saidPng,
                      const std::string& burntPng, BurntPage& out, std::string& error) {
    picture::PageLevels levels;
    if (!picture::ReadPageLevels(jobFile, offset, length, dpi, dpi, width, lines, levels, error))
        return false;
    if (!picture::WritePng(saidPng, picture::RenderLevels(levels)))
        return error = "cannot write " + saidPng, false;
    std::vector<int32_t> skipped;
    if (!SkippedPens(jobFile, offset, length, skipped))
        return error = "the job processor cannot read the page", false;
    sim::BurnRecord record;
    if (!sim::ReadBurnRecord(burnRecord, record))
        return error = "the engraver's burn record cannot be read", false;
    out.movePackets = record.movePackets;
    out.engraverSeconds = static_cast<double>(record.dwellUnits) / kDwellUnitsPerSecond;
    std::vector<picture::BurnStep> steps;
    steps.reserve(record.burns.size());
    for (const sim::Burn& b : record.burns) steps.push_back({b.x, b.y, b.pulse, b.dwell});
    const int32_t countsPerPixel = kCountsPerMil * 1000 / dpi;
    const picture::BurnMap burns = picture::MapBurns(steps, countsPerPixel, levels.width, levels.height);
    if (!picture::WritePng(burntPng, picture::RenderBurns(burns)))
        return error = "cannot write " + burntPng, false;
    out.agreement =
        picture::CompareBurns(picture::ExpectedBurns(levels, skipped), burns, kSlackAlong, kSlackAcross);
    return true;
}

}  // namespace klv::e2e
