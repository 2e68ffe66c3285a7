#pragma once
// A legacy command stream read back page by page, as an older engraver takes
// it: the commands of each page and what its raster lines burn.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/settings/EngraverDevMode.h"
#include "harness/legacy/LegacyStreamDecoder.h"
#include "harness/picture/ScanPicture.h"

namespace klv::e2e {

struct LegacyPage {
    std::vector<legacy::Command> commands;  // from its lead-in to its end of job
    std::string jobName;                    // the job-name command's text
    int32_t machineId = -1;                 // -1: the page sends none
    std::map<std::string, int> counts;      // by command ("ESC l", "TEXT", ...)
    int rasterLines = 0;                    // lines that burn something
    int returnLines = 0;                    // blank lines back over a one-way raster
    int vectorPaths = 0;                    // "PA" and "VA" paths
    std::vector<int32_t> pens;              // pens whose settings the page sends, in order
};

// Splits the stream into pages (each from its lead-in to ESC e); false with
// `error` set when a command does not read or the stream does not end a page.
bool ReadLegacyJob(const uint8_t* bytes, size_t size, bool wordArguments, std::vector<LegacyPage>& pages,
                   std::string& error);

// The levels each pen burns on a page of `width` x `height` pixels, from its
// raster lines and the settings they were made with.
bool ReadLegacyPageLevels(const LegacyPage& page, const EngraverDevMode& settings, int32_t width,
                          int32_t height, picture::PageLevels& levels, std::string& error);

}  // namespace klv::e2e
