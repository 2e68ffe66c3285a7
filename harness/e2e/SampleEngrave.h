#pragma once
// A printed page engraved: the spool file's page run by the machine session
// against the engraver simulator on a clock of its own, what the laser did
// drawn as a picture and held against what the job stream says.
#include <cstdint>
#include <string>

#include "harness/picture/BurnPicture.h"
#include "harness/picture/ScanPicture.h"

namespace klv::e2e {

struct EngraveRun {
    int32_t finalState = -1;           // the machine state the run ended in
    uint64_t movePackets = 0;          // streamed to the engraver
    double plannedSeconds = 0;         // the engraver's time for them: the sum of their dwells
    double clockSeconds = 0;           // the session's clock over the run
    double wallSeconds = 0;            // real time the run took
    picture::BurnAgreement agreement;  // burnt against the job
};

// Engraves the page (`offset`, `length` bytes of `jobFile`) whose levels
// were read at `dpi`, writes the burnt picture to `burntPng`; false with
// `error` set when the run does not end normally or a picture cannot be written.
bool EngravePage(const std::string& jobFile, uint64_t offset, uint64_t length,
                 const picture::PageLevels& levels, int32_t dpi, const std::string& burntPng, EngraveRun& run,
                 std::string& error);

}  // namespace klv::e2e
