#pragma once
// What the stand-in engraver burnt, drawn from its burn record and held
// against the page the job says, within the mechanics' tolerance.
#include <cstdint>
#include <string>

#include "harness/picture/BurnPicture.h"

namespace klv::e2e {

struct BurntPage {
    uint64_t movePackets = 0;          // the engraver ran
    double engraverSeconds = 0;        // the sum of their dwells
    picture::BurnAgreement agreement;  // burnt against the job
};

// The page (`offset`, `length` bytes of `jobFile`) read at `dpi` into a
// `width` x `lines` picture, written to `saidPng`; the burns of `burnRecord`
// drawn into `burntPng` and compared. False with `error` set when a file
// cannot be read or written.
bool CompareBurntPage(const std::wstring& burnRecord, const std::string& jobFile, uint64_t offset,
                      uint64_t length, int32_t dpi, int32_t width, int32_t lines, const std::string& saidPng,
                      const std::string& burntPng, BurntPage& out, std::string& error);

}  // namespace klv::e2e
