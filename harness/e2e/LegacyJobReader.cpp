/*
 * Takes a legacy command stream apart in two steps. ReadLegacyJob decodes it and gathers the
 * commands into pages, each closed by ESC e, with a tally of their contents. ReadLegacyPageLevels
 * then goes over one such page and turns its raster lines' positions back into pixels, painting a
 * plane for each pen. It needs the settings the stream was made with, because pitches, offsets,
 * beams and bits per pixel are taken from them.
 */
#include "harness/e2e/LegacyJobReader.h"

#include <cmath>
#include <cstdlib>

namespace klv::e2e {
namespace {

constexpr uint8_t kFull = 255;
// 15 * 17 is 255, so the top 4-bit level equals kFull.
constexpr uint8_t kLevelScale = 17;  // 4-bit levels to 0..255

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    // Matches do not overlap. `what` must not be empty, or the position would never advance.
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

bool AllZero(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}

}  // namespace

bool ReadLegacyJob(const uint8_t* bytes, size_t size, bool wordArguments, std::vector<LegacyPage>& pages,
                   std::string& error) {
    std::vector<legacy::Command> commands;
    if (!legacy::Decode(bytes, size, wordArguments, commands, error)) return false;
    pages.clear();
    LegacyPage page;
    for (const legacy::Command& c : commands) {
        page.commands.push_back(c);
        const std::string name = c.kind == legacy::Command::Escape
                                     ? std::string("ESC ") + static_cast<char>(c.letter)
                                 : c.kind == legacy::Command::Text ? "TEXT"
                                                                   : "ZEROS";
        ++page.counts[name];
        if (c.kind == legacy::Command::Text)
            page.vectorPaths += CountOf(c.text, "PA") + CountOf(c.text, "VA");
        if (c.kind != legacy::Command::Escape) continue;
        switch (c.letter) {
        case 't': page.jobName = c.text; break;
        case 'x': page.machineId = c.args.empty() ? -1 : c.args[0]; break;
        case 'j':
            // Kept as sent; ReadLegacyPageLevels takes one off to get its plane index.
            if (c.text.rfind("PEN# ", 0) == 0) page.pens.push_back(std::atoi(c.text.c_str() + 5));
            break;
        case 'l': {
            legacy::RasterLine line;
            if (!legacy::ReadRasterLine(c, line, error)) return false;
            // A return line must be both coded and all zero; a blank line that is not coded counts
            // as a raster line.
            ++(AllZero(line.packed) && line.coded ? page.returnLines : page.rasterLines);
            break;
        }
        case 'e':
            pages.push_back(std::move(page));
            // The moved-from page is given fresh defaults, so no counts or machine id reach the
            // next one.
            page = {};
            break;
        default: break;
        }
    }
    // Commands left over after the last ESC e mean a page was cut short; the complete pages stay
    // in `pages`.
    if (!page.commands.empty()) {
        error = "the stream does not end its last page";
        return false;
    }
    return true;
}

bool ReadLegacyPageLevels(const LegacyPage& page, const EngraverDevMode& dm, int32_t width, int32_t height,
                          picture::PageLevels& levels, std::string& error) {
    levels = {};
    levels.width = width;
    levels.height = height;
    const int32_t gen = dm.Model.Generation;
    const bool fourBits =
        dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp || (dm.Enhanced && gen > 4);
    const bool twoBeam = dm.SuperMode && dm.dm.dmOrientation != 1;
    const int32_t tweak = std::abs(dm.MechTweak);
    // Splits the tweak between the two directions, the odd unit going east: 5 gives east 3 and
    // west -2, -5 gives east -3 and west 2. East minus west is thus the tweak itself.
    const int32_t half = (tweak + 1) / 2;
    const int32_t eastOffset = dm.MechTweak < 0 ? -half : half;
    const int32_t westOffset = dm.MechTweak > 0 ? -(tweak - half) : tweak - half;
    // Until a pen command comes the index is -1, and raster lines are counted as skipped.
    int32_t pen = -1;
    for (const legacy::Command& c : page.commands) {
        if (c.kind != legacy::Command::Escape) continue;
        if (c.letter == 'j' && c.text.rfind("PEN# ", 0) == 0) pen = std::atoi(c.text.c_str() + 5) - 1;
        if (c.letter != 'l') continue;
        legacy::RasterLine line;
        if (!legacy::ReadRasterLine(c, line, error)) return false;
        if (line.coded && AllZero(line.packed)) continue;  // a return line burns nothing
        ++levels.scanLines;
        const bool east = line.letter == 'E' || line.letter == 'J';
        if ((line.letter != 'E' && line.letter != 'W' && line.letter != 'J' && line.letter != 'H') ||
            pen < 0 || pen > 7) {
            ++levels.skippedLines;
            continue;
        }
        // Back from the position words to the line's start pixel and page line.
        const double offset = east ? eastOffset : westOffset;
        // With an offset of 3 and a pitch of 2, position 205 gives 202 / 2 - 1 = pixel 100.
        // Rounding absorbs what the whole-number position lost.
        const int32_t start = static_cast<int32_t>(std::lround((line.first - offset) / dm.PixelPitch)) - 1;
        const int32_t y =
            static_cast<int32_t>(std::lround((dm.Model.FieldHeightMils - line.second) / dm.LinePitch)) - 1;
        // Two beams share the packed bytes half and half: 100 bytes are 400 one-bit pixels for
        // each beam, or 800 for a single one.
        const size_t perLine = twoBeam ? line.packed.size() / 2 : line.packed.size();
        const size_t n = perLine * (fourBits ? 2 : 8);
        std::vector<uint8_t>& plane = levels.pens[pen];
        // Zero-fills the plane at the pen's first line; later the size is unchanged and earlier
        // burns stay.
        plane.resize(static_cast<size_t>(width) * height);
        for (int which = 0; which < (twoBeam ? 2 : 1); ++which) {
            const std::vector<uint8_t> pixels = legacy::Unpack(line.packed, n, fourBits, twoBeam, which);
            // The second beam burns the next page line, so each row is checked by itself: at y =
            // -1 the second still lands on row 0.
            const int32_t row = y + which;
            if (row < 0 || row >= height) continue;
            for (size_t j = 0; j < n; ++j) {
                if (!pixels[j]) continue;
                // West lines run back from their start, in the order they are burnt.
                const int64_t x = east ? int64_t{start} + static_cast<int64_t>(j)
                                       : int64_t{start} - 1 - static_cast<int64_t>(j);
                if (x < 0 || x >= width) continue;
                uint8_t& level = plane[static_cast<size_t>(row) * width + x];
                // Where lines overlap the strongest level stays, whatever their order.
                level = std::max<uint8_t>(level,
                                          fourBits ? static_cast<uint8_t>(pixels[j] * kLevelScale) : kFull);
            }
        }
    }
    return true;
}

}  // namespace klv::e2e
