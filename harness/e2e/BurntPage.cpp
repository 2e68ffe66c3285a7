/*
 * Reads one page of a job and the engraver's burn record, draws both as pictures and measures how
 * far they agree. The job's picture is written before the burn record is read, so it is there to
 * look at even when the record cannot be read. The first failing step ends the run.
 */
#include "harness/e2e/BurntPage.h"

#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "harness/e2e/BurnComparison.h"
#include "simulator/program/BurnRecord.h"

namespace klv::e2e {
namespace {

// The pens the job never engraves.
bool ReadSkippedPens(const std::string& jobFile, uint64_t offset, uint64_t length,
                     std::vector<int32_t>& pens) {
    PJP job(jobFile, nullptr, 0);
    // MapJobFile takes the length before the offset, the reverse of this function's own
    // parameters.
    if (!job.MapJobFile(length, offset) || !job.ParseHeader()) return false;
    pens = SkippedPens(job);
    job.UnmapJobFile();
    return true;
}

}  // namespace

// The dpi must not be zero, as CountsPerPixel divides by it. The out structure stays untouched
// until the burn record has been read.
bool CompareBurntPage(const std::wstring& burnRecord, const std::string& jobFile, uint64_t offset,
                      uint64_t length, int32_t dpi, int32_t width, int32_t lines, const std::string& saidPng,
                      const std::string& burntPng, BurntPage& out, std::string& error) {
    picture::PageLevels levels;
    if (!picture::ReadPageLevels(jobFile, offset, length, dpi, dpi, width, lines, levels, error))
        return false;
    if (!picture::WritePng(saidPng, picture::RenderLevels(levels)))
        return error = "cannot write " + saidPng, false;
    std::vector<int32_t> skipped;
    if (!ReadSkippedPens(jobFile, offset, length, skipped))
        return error = "the job processor cannot read the page", false;
    sim::BurnRecord record;
    if (!sim::ReadBurnRecord(burnRecord, record))
        return error = "the engraver's burn record cannot be read", false;
    out.movePackets = record.movePackets;
    out.engraverSeconds = static_cast<double>(record.dwellUnits) / kDwellUnitsPerSecond;
    picture::BurnMap burns = picture::EmptyBurnMap(levels.width, levels.height);
    // At 500 dpi this is 8 * 1000 / 500 = 16 counts to a pixel.
    const int32_t countsPerPixel = CountsPerPixel(dpi);
    for (const sim::Burn& b : record.burns)
        picture::AddBurn(burns, {b.x, b.y, b.pulse, b.dwell}, countsPerPixel);
    // False here means only that the picture could not be written; poor agreement still returns
    // true, and the caller judges it from out.agreement.
    return DrawAndCompareBurns(burns, levels, skipped, burntPng, out.agreement, error);
}

}  // namespace klv::e2e
