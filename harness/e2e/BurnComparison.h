#pragma once
// What an engraver burnt, drawn per pixel of the page and held against what
// the job says, within the mechanics' tolerance. Shared by the runs on the
// simulator's clock and the main job through the real programs.
#include <cstdint>
#include <string>
#include <vector>

#include "harness/picture/BurnPicture.h"
#include "harness/picture/ScanPicture.h"

namespace klv {
class PJP;
}

namespace klv::e2e {

// The engraver's dwell time units per second.
constexpr double kDwellUnitsPerSecond = 48000000.0;

// The pens the job never engraves (its SKIP pens).
std::vector<int32_t> SkippedPens(const PJP& job);

// The engraver's position counts a pixel of a page read at `dpi`.
int32_t CountsPerPixel(int32_t dpi);

// The burns drawn over a page read into `levels` (as many pixels), written
// to `burntPng`, and held against the job's picture; false with `error` set
// when the picture cannot be written.
bool DrawAndCompareBurns(const picture::BurnMap& burns, const picture::PageLevels& levels,
                         const std::vector<int32_t>& skippedPens, const std::string& burntPng,
                         picture::BurnAgreement& agreement, std::string& error);

}  // namespace klv::e2e
