/*
 * Turns the pixel levels of a finished band into burn instructions: positions, power levels and
 * SCAN records. SpoolPowerTable fills the PDEV's power table, which RasterEnhance then reads to
 * pick levels, so the table must be built for the same pen first. RasterEnhance expects each line
 * in the direction it is engraved, while SpoolScanLines expects page order, so the band is turned
 * back between the two. On a rotary fixture the artwork bounds, reset at ResetArtworkBounds and
 * grown band by band in CheckRotaryArtworkSize, must be complete before SpoolScanLines scales by
 * them.
 */
#include "driver/render/RasterOutput.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

#include "driver/render/BandLines.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/RenderStages.h"
#include "driver/render/TokenWriters.h"

namespace klv {
namespace {

constexpr int32_t kSixteenthsPerInch = 16000;  // job stream positions are 1/16 mil
constexpr int32_t kRotaryFixture = 1;
constexpr int32_t kTableMax = 1000;  // laser power, tenths of a percent

// Enhanced raster timing, microseconds.
constexpr double kLeadDark = 1080.0;         // assumed darkness before a line's first run
constexpr double kPreFireThreshold = 180.0;  // dark gaps up to this get no pre-fire
constexpr double kPreFireSpan = 900.0;       // the gap beyond the threshold counted at most
constexpr double kTextureMinimum = 240.0;    // burn runs shorter than this stay smooth
constexpr double kTextureEdge = 120.0;       // untextured time at each end of a run
constexpr double kTrimShort = 30.0;          // runs up to this keep their end
constexpr double kTrimLonger = 60.0;         // runs above this lose more pixels
constexpr double kTrimRamp = 120.0;          // runs above this end in a ramp

// Levels of the enhanced raster's 16-entry table.
constexpr uint8_t kLevelFull = 1;
constexpr uint8_t kLevelOff = 2;
constexpr uint8_t kLevelPen = 10;
constexpr uint8_t kLevelTextured = 11;
constexpr uint8_t kLevelBoost = 15;
constexpr int32_t kTextureBase = 6;
constexpr int32_t kTextureSpread = 10;

// One axis of the SCAN positions: pixel n (counted from 1) lies at
// trunc(n x scale) - offset sixteenths. Without the rotary scaling the scale
// is 16000 / resolution exactly, worked in integers.
struct Axis {
    int32_t resolution = 0;  // > 0: exact 16000 / resolution
    double scale = 0.0;
    int32_t offset = 0;

    // At 600 dpi pixel 1 lies at 26 and pixel 3 at exactly 80: each position is worked out from n,
    // so truncation does not add up along the line. The 64-bit product keeps large n from
    // overflowing before the division.
    int32_t At(int64_t n) const {
        if (resolution > 0) return static_cast<int32_t>(n * kSixteenthsPerInch / resolution) - offset;
        return static_cast<int32_t>(std::trunc(static_cast<double>(n) * scale)) - offset;
    }
};

// The rotary fixture's scaling of one axis: the artwork (start t, size h in
// pixels or lines) is laid on the rotary object (overlap R, circumference C).
void ScaleForRotaryFixture(Axis& axis, double pitch, int32_t t, int32_t h, int32_t R, int32_t C) {
    if (h <= 0 || C <= 0) return;  // no artwork seen, or no object: keep the plain scale
    // Zero makes At use the floating-point scale instead of the exact integers.
    axis.resolution = 0;
    // The factor 0.254 turns mils into tenths of a millimetre, the unit C is compared in. Artwork
    // longer than C is shrunk so that its h pixels fill R x 16 sixteenths, starting at 0.
    if (C < static_cast<int32_t>(pitch * h * 0.254 + 0.5)) {
        axis.scale = R * 16.0 / h;
        axis.offset = static_cast<int32_t>(std::trunc(t * axis.scale));
    } else {
        // Artwork that fits keeps its share of the circumference and is centred on R. With pitch
        // 2, h 1000, t 0, C 1016 and R 1000 the scale is 8 and the offset -4000, so pixels 1 to
        // 1000 run from 4008 to 12000, around the middle at 8000.
        axis.scale = pitch * R * 4.064 / C;
        axis.offset = static_cast<int32_t>(std::trunc((t + h * 0.5) * axis.scale - R * 8.0));
    }
}

// The first table index from `from` to 15 whose power is above `value`, minus
// one: the level that burns just `value`.
uint8_t LevelBelow(const int32_t (&table)[256], int32_t from, int32_t value) {
    // With the ramp of pen power 500, `from` 3 and value 200, entry 6 (250) is the first above, so
    // the result is 5 (187). If no entry is above, the result is 15; the lowest result is from -
    // 1.
    int32_t m = from;
    while (m <= kLevelBoost && !(value < table[m])) ++m;
    return static_cast<uint8_t>(m - 1);
}

// Walks the line run by run, with h as microseconds per pixel. A burn run gets its pre-fire, boost
// and texture when it is reached, but its end is trimmed only when the dark run after it is
// reached, so a run that closes the line keeps its end. Changes fall at or behind the current run,
// after its length is measured, so they cannot disturb the search for runs.
void EnhanceLine(PDEV& p, uint8_t* bytes, int32_t n, bool bandLineZero, double h) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t(&table)[256] = p.alPowerTable;
    const uint8_t base = dm.Texture ? kLevelTextured : kLevelPen;
    const double definition = dm.Definition;
    const double offTime = (1000 - std::min(dm.Density, 1000)) * 0.1;
    // One common level makes a burn run a stretch of equal bytes, which the run search below
    // relies on.
    for (int32_t k = 0; k < n; ++k)
        if (bytes[k] != 0) bytes[k] = base;

    int32_t pos = 0;
    while (pos < n && bytes[pos] == 0) ++pos;
    int32_t dark = pos;  // j: pixels of the run before
    // The assumed 1080 equals threshold plus span, so a line's first run asks for the full
    // pre-fire, though only the dark pixels present can hold it.
    double gap = std::trunc(dark * h + 0.5) + kLeadDark;
    bool lastBurn = false;
    int32_t lastStart = 0, lastLength = 0;
    double lastDuration = 0.0;
    while (pos < n) {
        const uint8_t value = bytes[pos];
        int32_t k = 1;
        while (pos + k < n && bytes[pos + k] == value) ++k;
        const double d = std::trunc(k * h + 0.5);
        if (value != 0) {
            if (gap > kPreFireThreshold) {
                const double span = std::min(gap - kPreFireThreshold, kPreFireSpan);
                // A parabola that peaks at the capped span of 900, where it gives definition / 10
                // microseconds. With definition 1000, a gap of 630 has span 450 and gives 75, and
                // gaps from 1080 up give 100.
                double f = (definition / 4500.0 - definition / 4500.0 / 1800.0 * span) * span;
                int32_t at = pos - 1, used = 0;
                // Pre-fire is written backwards from the run into the gap; the limit `dark` keeps
                // it out of the previous run and inside the line.
                while (used < dark && f >= h) {
                    bytes[at--] = kLevelFull;
                    f -= h;
                    ++used;
                }
                if (f > 0.0 && used < dark) {
                    // The time left over is less than a pixel, so it becomes a share of full power
                    // in thousandths; a share below entry 3 yields level 2, off.
                    const int32_t r = static_cast<int32_t>(std::trunc(f / h * 1000.0 + 0.5));
                    bytes[at] = LevelBelow(table, 3, r);
                }
            }
            double f = dm.Contrast * 0.1;
            int32_t boosted = 0;
            while (boosted < k && f >= h) {
                bytes[pos + boosted++] = kLevelBoost;
                f -= h;
            }
            if (f > 0.0 && boosted < k) {
                // The mixed pixel holds the rest of the boost plus the pen's normal burn, capped
                // at full power. With h 10, pen power 500 without texture and 13 microseconds of
                // boost, one pixel is boosted, 3 remain, 3 + 5 = 8 gives 800, and the level is 13.
                // Searching from base + 1 keeps the result from falling below base.
                const double part = std::min(h, f + table[base] * h * 0.001);
                const int32_t s = static_cast<int32_t>(std::trunc(part / h * 1000.0 + 0.5));
                bytes[pos + boosted] = LevelBelow(table, base + 1, s);
            }
            if (dm.Texture && !bandLineZero && d > kTextureMinimum) {
                const int32_t q = static_cast<int32_t>(std::trunc(kTextureEdge / h));
                // With h 10 and a run of 30 pixels, q is 12 and count 4: pixels 13 to 16 are
                // textured and 13 stay smooth at each end. A count of zero or less leaves the run
                // alone.
                const int32_t count = k - 2 * q - 2;
                for (int32_t t = 0; t < count; ++t) {
                    bytes[pos + q + 1 + t] =
                        static_cast<uint8_t>(kTextureBase + p.noise.Next() % kTextureSpread);
                }
            }
        } else if (lastBurn && lastLength > 1 && bytes[lastStart + lastLength - 1] <= base &&
                   lastDuration > kTrimShort) {
            // One pixel is charged in advance for the switch-off below. Density 1000 or more gives
            // offTime 0, so trim is negative and the run stays whole.
            double trim = offTime - h;
            if (trim >= 0.0) {
                int32_t at = lastStart + lastLength - 1;
                bytes[at--] = kLevelOff;
                if (lastDuration > kTrimLonger) {
                    // With density 700 and h 10, trim starts at 20, so two more pixels go off,
                    // three in all for 30 microseconds. Boosted pixels keep their level but still
                    // use up trim.
                    for (int32_t t = 2; t <= lastLength && trim >= h; ++t, --at) {
                        if (bytes[at] <= base) bytes[at] = kLevelOff;
                        trim -= h;
                    }
                }
                if (lastDuration > kTrimRamp) {
                    const int32_t ramp = std::max(1, static_cast<int32_t>(std::trunc((trim + offTime) / h)));
                    // Goes right to left because each level builds on its right neighbour. In the
                    // same example ramp is 3 and the step 8 / 3 = 2, so from the off level 2 the
                    // pixels become 4, 6 and 8 towards the run's start.
                    for (int32_t t = 0; t < ramp && at >= lastStart; ++t, --at) {
                        if (bytes[at] <= base) bytes[at] = static_cast<uint8_t>(8 / ramp + bytes[at + 1]);
                    }
                }
            }
        }
        lastBurn = value != 0;
        lastStart = pos;
        lastLength = k;
        lastDuration = d;
        // From here on the gap is the measured run, without the assumed lead.
        gap = d;
        dark = k;
        pos += k;
    }
}

}  // namespace

bool IsRotaryFixtureCase(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t ui = dm.Model.UiClass;
    return (ui == kUiClassMaterialDatabase || (ui == kUiClassSettingsLibrary && dm.MaterialCode != 0)) &&
           dm.FixtureType == kRotaryFixture;
}

int SpoolScanLines(PDEV& p, const BandBuffer& band) {
    // Missing buffers or an empty active area count as nothing to send and report success; only an
    // unusable resolution or a failed record reports 0.
    if (!band.bits || band.width <= 0 || !p.piScanDir || !p.plLeftPixelStart || !p.plRightPixelStart)
        return 1;
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    const int32_t end = std::min({p.bs.iEndLine, band.lines, static_cast<int32_t>(kBandLineSlots)});
    if (first >= end) return 1;
    const EngraverDevMode& dm = p.DevMode;
    const bool portrait = dm.dm.dmOrientation == kPortrait;
    Axis ax, ay;
    ax.resolution = dm.dm.dmPrintQuality;
    ay.resolution = dm.dm.dmYResolution;
    if (ax.resolution <= 0 || ay.resolution <= 0) return 0;
    const int32_t R = dm.RotaryOverlap;
    if (IsRotaryFixtureCase(p)) {
        const ArtworkRect& art = p.rclArtwork;
        if (portrait) {
            ScaleForRotaryFixture(ax, dm.PixelPitch, art.left, art.right - art.left, R,
                                  dm.RotorCircumference);
        } else {
            ScaleForRotaryFixture(ay, dm.LinePitch, art.top, art.bottom - art.top, R, dm.RotorCircumference);
        }
    } else if (dm.Rotary) {
        // Plain rotary mode stretches the whole page, not the artwork, over R: a size of 1000 with
        // R 2000 gives 32 sixteenths per pixel, with no offset.
        Axis& axis = portrait ? ax : ay;
        const int32_t size = portrait ? PageWidthPixels(dm) : PageHeightLines(dm);
        if (size > 0) {
            axis.resolution = 0;
            axis.scale = R * 16.0 / size;
        }
    }
    int ok = 1;
    const bool upward = dm.PrintDir == 'U';
    // Printing upwards sends the bottom line first, so records leave in engraving order.
    for (int32_t i = upward ? end - 1 : first; upward ? i >= first : i < end; i += upward ? -1 : 1) {
        const int32_t direction = p.piScanDir[i];
        if (direction != 'E' && direction != 'W') continue;
        // Set before the record is written, so it stays set even when spooling fails.
        p.bRasterSent = 1;
        const int32_t left = std::clamp(p.plLeftPixelStart[i], 0, band.width - 1);
        const int32_t right = std::min(p.plRightPixelStart[i], band.width - 1);
        // A line with a direction but empty extents still gets a record, with no pixels.
        const uint32_t count = right >= left ? static_cast<uint32_t>(right - left + 1) : 0;
        // The axes count from 1, hence the + 1; the band origin turns the band line into a page
        // line.
        const int32_t x = ax.At(int64_t{left} + 1);
        const int32_t y = ay.At(int64_t{p.bs.ptlBandOriginY} + i + 1);
        ok &= SpoolScanToken(p, x, y, static_cast<char>(direction), BandLine(band, i) + left, count);
    }
    return ok;
}

// For power 500 the entries are 0, 1000, then 0, 62, 125, 187, 250, 312, 375, 437, then 500, 600,
// 700, 800, 900, 1000. Power 0 zeroes all 16, pre-fire included. Entries from 16 up are left as
// they were.
void BuildPowerRamp(int32_t power, int32_t (&table)[256]) {
    power = std::clamp(power, 0, kTableMax);
    table[0] = 0;
    table[1] = power > 0 ? kTableMax : 0;                             // pre-fire: full power
    for (int32_t k = 0; k < 8; ++k) table[2 + k] = (k * power) >> 3;  // off, then eighths of the pen's power
    for (int32_t k = 0; k < 6; ++k) table[10 + k] = power + k * (table[1] - power) / 5;  // up to full power
}

int SpoolPowerTable(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t gen = dm.Model.Generation;
    const int32_t mode = dm.PrintMode;
    const int32_t(&cal)[16] = dm.ThreeDPwrCalib;
    const int32_t penOnePower = dm.Pens[0].Power;
    int32_t(&table)[256] = p.alPowerTable;
    table[0] = 0;
    const bool perPenMode = mode == PrintModeNormal || mode == PrintModeClipart ||
                            mode == PrintModeMaterialDatabase || mode == PrintModeReduction;
    auto linear = [&](int32_t top, int32_t levels) {
        // Rounds i x top / levels to the nearest integer: with top 1000 and 255 levels, entry 128
        // is 502.
        for (int32_t i = 1; i <= levels; ++i) table[i] = (i * top * 2 + levels) / (2 * levels);
    };
    // This condition must match the one under which DumpBandBuffer calls RasterEnhance, which
    // relies on the ramp's level numbers.
    if (dm.Enhanced && gen >= 5 && gen <= 7 && perPenMode) {
        const int32_t pen = p.bs.iPassPen;
        // A pass pen out of range gives a ramp of zeros instead of reading past the pen list.
        BuildPowerRamp(pen >= 1 && pen <= kPenCount ? dm.Pens[pen - 1].Power : 0, table);
    } else if (mode == PrintMode3D && cal[15] == kTableMax) {
        if (gen >= 7) {
            // 17 steps between each pair of the 16 calibration points.
            for (int32_t i = 0; i < 15; ++i) {
                // Entry 17i + j is filled, so the last pair ends exactly at 255. From 0 to 100 the
                // first step is (200 + 17) / 34 = 6 and the seventeenth 100.
                const int32_t rise = cal[i + 1] - cal[i];
                for (int32_t j = 1; j <= 17; ++j)
                    table[1 + 17 * i + (j - 1)] = (2 * rise * j + 17) / 34 + cal[i];
            }
        } else {
            for (int32_t i = 1; i <= 15; ++i) {
                // Up to generation 5 the calibration is a share of pen 1's power: 400 at power 500
                // gives 200. Generation 6 takes it as it is.
                table[i] = gen <= 5 ? (cal[i] * penOnePower + 500) / 1000 : cal[i];
            }
        }
    } else if (mode == PrintMode3D || mode == PrintModeRubberStamp || (perPenMode && gen >= 7)) {
        if (gen >= 7) {
            linear(kTableMax, 255);
        } else if (gen == 6) {
            linear(kTableMax, 15);
        } else {
            // Fifteen rounded steps up to pen 1's power: at 600, entry 8 is 320 and entry 15 is
            // 600.
            for (int32_t i = 1; i <= 15; ++i) table[i] = (penOnePower * i * 2 + 15) / 30;
        }
    } else {
        return 0;  // older engravers have no linear table for these modes
    }
    if (gen >= 7) return SpoolPowerTableToken(p, table);
    return p.pStages ? p.pStages->SpoolLegacy(p, LegacyItem::PowerTable, 0, 0, nullptr) : 0;
}

void RasterEnhance(PDEV& p, const BandBuffer& band) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t dpi = dm.dm.dmPrintQuality;
    const int32_t pen = p.bs.iPassPen;
    if (dpi <= 0 || pen < 1 || pen > kPenCount || !band.bits || !p.piScanDir) return;
    // A pen speed of 0 (a damaged record) would make a pixel last forever.
    const uint32_t speed = dm.Pens[pen - 1].Speed;
    if (speed == 0) return;
    // Time per mil divided by pixels per mil: speed 1000 at 500 dpi gives 100 / 0.5 = 200.
    const double h = 100000.0 / speed / (dpi * 0.001);  // microseconds per pixel
    const int32_t first = std::max(p.bs.iFirstLine, 0);
    const int32_t end = std::min({p.bs.iEndLine, band.lines, static_cast<int32_t>(kBandLineSlots)});
    for (int32_t i = first; i < end; ++i) {
        const int32_t direction = p.piScanDir[i];
        if (direction != 'E' && direction != 'W') continue;
        const int32_t left = std::clamp(p.plLeftPixelStart[i], 0, band.width - 1);
        const int32_t right = std::min(p.plRightPixelStart[i], band.width - 1);
        if (right < left) continue;
        EnhanceLine(p, BandLine(band, i) + left, right - left + 1, i == 0, h);
    }
}

// Minimums start at the page size and maximums at 0, so the first content pixel sets all four.
// Must run before a page's first preview band, or bounds carry over from the page before.
void ResetArtworkBounds(PDEV& p) {
    p.rclArtwork = {PageWidthPixels(p.DevMode), PageHeightLines(p.DevMode), 0, 0};
}

void CheckRotaryArtworkSize(PDEV& p, const BandBuffer& band) {
    // The stride test turns away bands with fewer than three bytes per pixel, where the loop would
    // run past the line.
    if (!IsRotaryFixtureCase(p) || !band.bits || band.width <= 0 || band.stride < band.width * 3) return;
    const EngraverDevMode& dm = p.DevMode;
    const uint8_t background = dm.InvertColor ? 0 : 255;
    ArtworkRect& art = p.rclArtwork;
    for (int32_t k = 0; k < band.lines; ++k) {
        const uint8_t* line = BandLine(band, k);
        bool any = false;
        for (int32_t byte = 0; byte < band.width * 3; ++byte) {
            if (line[byte] == background) continue;
            any = true;
            art.left = std::min(art.left, byte / 3);
            art.right = std::max(art.right, byte / 3);
        }
        if (any) {
            art.top = std::min(art.top, p.bs.ptlBandOriginY + k);
            art.bottom = std::max(art.bottom, p.bs.ptlBandOriginY + k);
        }
    }
    // Printing upwards ends at the page's first band, so that is where the bounds are final.
    const bool lastInPrintOrder = dm.PrintDir == 'U' ? p.bs.bFirstBand : p.bs.bLastBand;
    if (!lastInPrintOrder) return;
    // Makes the ends exclusive: content in columns 10 to 19 becomes 10 to 20, size 10.
    if (art.right > 0) art.right += 1;
    if (art.bottom > 0) art.bottom += 1;
    // A page without content still has left at the page width; pulling it down to right gives size
    // 0, for which ScaleForRotaryFixture keeps the plain scale.
    if (art.left > art.right) art.left = art.right;
    if (art.top > art.bottom) art.top = art.bottom;
    const bool portrait = dm.dm.dmOrientation == kPortrait;
    const double mils =
        portrait ? (art.right - art.left) * dm.PixelPitch : (art.bottom - art.top) * dm.LinePitch;
    // The same comparison as in ScaleForRotaryFixture, so the warning appears exactly when the
    // artwork will be shrunk.
    if (dm.RotorCircumference < static_cast<int32_t>(mils * 0.254 + 0.5) && p.pHost) {
        p.pHost->ShowMessageInUserSession(
            u"Artwork is TOO LARGE to fit properly on the rotary object you have selected.\nSize will be "
            u"automatically reduced. This artwork may not print as expected !\nTo avoid this, reduce your "
            u"artwork size, or use object with larger DIAMETER.\n\n",
            u"WARNING - Artwork Size Exceeds ROTARY Size", kMsgSystemModal | kMsgIconStop);
    }
}

}  // namespace klv
