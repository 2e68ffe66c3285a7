/*
 * Builds the commands that frame a legacy job and its pages: headers, comments, pen settings, the
 * power table and trailers. Small helpers write an escape with no argument, a byte or a word, and
 * the larger routines string them together with plotter text through the spool buffer. The device
 * record carries the state between calls: whether the pen is up, and the last air-assist value
 * sent. Most routines and all their parts go on after a failed write and return 0 at the end.
 */
#include "driver/render/LegacyStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/base/Utf16.h"
#include "driver/render/LegacyVectors.h"
#include "driver/render/Pdev.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kPlotterInit[] = "\r\n;IN;DF;PS0;DT~\r\n";
constexpr char kSelectNoPen[] = ";SP0;";
constexpr char kPageHeaderEnd[] = "\r\n;PU;\r\n";
constexpr char kTrailerPenUp[] = "PU;\r\n";
constexpr uint16_t kFirstPage = 1;
constexpr uint8_t kModeFlag = 0x10;  // resolution byte: grey-level raster follows
constexpr int32_t kMaxPower = 1000;  // tenths of a percent
constexpr int32_t kPowerWordFactor = 32;
constexpr int32_t kPowerByteDivisor = 10;
constexpr int32_t kPulsesDivisor = 10;
constexpr double kPowerTableToByte = 0.255;  // 0..1000 to 0..255
constexpr int kLegacyPowerLevels = 16;

// Legacy speed units per 1/100 inch per second.
constexpr double kSpeedUnitFine = 10.0;    // generation 5, and Model 54 and Model 55
constexpr double kSpeedUnitCoarse = 6.48;  // the other generation-6 models
constexpr double kSpeedUnitByte = 0.1;     // generation 4 and below

// Holds the value at the nearest limit; a plain cast would turn 256 into 0.
uint8_t ToByte(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 0xFF)); }
uint16_t ToWord(int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF)); }

int Text(PDEV& p, const char* text) { return SpoolString(p, text); }

bool GreyLevelRaster(const EngraverDevMode& dm) {
    return dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp ||
           (dm.Enhanced && dm.Model.Generation > 4);
}

// The two generation-6 models whose speed unit is that of generation 5.
bool FineSpeedUnit(const MachineModel& model) {
    if (model.Generation == 5) return true;
    const std::u16string_view name = FieldView(model.Name);
    return EqualsNoCase(name, u"Model 54") || EqualsNoCase(name, u"Model 55");
}

// Scales a speed by the ratio of the two top speeds. A model with no top speed gets 1.0, which
// also avoids dividing by zero.
double DualHeadFactor(const EngraverDevMode& dm) {
    const double maxSpeed = dm.Model.MaxSpeed;
    return dm.DualHeadInstalled && maxSpeed > 0 ? dm.Model.DualHeadMaxSpeed / maxSpeed : 1.0;
}

// The title as the job-name command shows it: 8-bit characters, and every
// character that would end or break the command (its "~", control bytes)
// shown as '?', so a document's name never reaches the plotter as commands.
char JobNameCharacter(char16_t c) {
    if (c > 0xFF || c < 0x20 || c == static_cast<char16_t>(kLegacyJobNameEnd)) return '?';
    return static_cast<char>(c);
}

}  // namespace

int SpoolEscape(PDEV& p, uint8_t command) {
    const uint8_t bytes[2] = {kEsc, command};
    return SpoolBytes(p, bytes, 2);
}

int SpoolEscapeByte(PDEV& p, uint8_t command, uint8_t value) {
    const uint8_t bytes[3] = {kEsc, command, value};
    return SpoolBytes(p, bytes, 3);
}

// The high byte goes first, so 0x0102 is sent as 01 02.
int SpoolEscapeWord(PDEV& p, uint8_t command, uint16_t value) {
    const uint8_t bytes[4] = {kEsc, command, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return SpoolBytes(p, bytes, 4);
}

int SpoolLegacyComment(PDEV& p, const char* text) {
    if (!text) return 0;
    const size_t length = std::strlen(text);
    if (length > kLegacyCommentMaxText) return 0;
    // The 6 counts the "\r\n<" before the text and the ">\r\n" after it, so "JOBHEADER" announces
    // 15 bytes. If the framing changes, this number must follow. Text that is null or too long is
    // turned away earlier, before a byte is sent.
    int ok = SpoolEscapeWord(p, kLegacyComment, static_cast<uint16_t>(length + 6));
    ok &= Text(p, "\r\n<");
    ok &= Text(p, text);
    ok &= Text(p, ">\r\n");
    return ok;
}

int SpoolLegacyJobName(PDEV& p) {
    std::string name;
    const size_t length = BoundedLength(p.wszJobTitle, kJobTitleLength);
    for (size_t i = 0; i < length && name.size() < kLegacyJobNameWidth; ++i)
        name += JobNameCharacter(p.wszJobTitle[i]);
    // The name has a fixed width: longer titles are cut by the loop, shorter ones padded with
    // blanks here.
    name.resize(kLegacyJobNameWidth, ' ');
    char page[8];
    // Page 3 becomes "-03"; the cap on the number keeps the suffix short.
    std::snprintf(page, sizeof(page), "-%02u", std::min(p.iPageNumber, kLegacyLastPageNumber));
    int ok = SpoolEscape(p, kLegacyJobName);
    ok &= Text(p, name.c_str());
    ok &= Text(p, page);
    const char end[2] = {kLegacyJobNameEnd, '\0'};
    ok &= Text(p, end);
    return ok;
}

int SpoolLegacyJobHeader(PDEV& p) {
    static const uint8_t kLeadIn[kLegacyJobLeadIn] = {};
    const EngraverDevMode& dm = p.DevMode;
    int ok = SpoolBytes(p, kLeadIn, kLegacyJobLeadIn);
    ok &= Text(p, kCrLf);
    ok &= SpoolEscape(p, kLegacyStartJob);
    ok &= SpoolLegacyComment(p, "JOBHEADER");
    ok &= SpoolLegacyComment(p, ToUtf8(FieldView(dm.VersionStamp)).c_str());
    ok &= SpoolLegacyComment(p, DriverBuildTimestampComment());
    // The machine identity is sent for these two generations alone, and as its low byte.
    if (dm.Model.Generation == 5 || dm.Model.Generation == 6) {
        ok &= SpoolEscapeByte(p, kLegacyMachineId, static_cast<uint8_t>(dm.Model.MachineID & 0xFF));
    }
    ok &= SpoolLegacyJobName(p);
    ok &= Text(p, kPlotterInit);
    ok &= Text(p, kSelectNoPen);
    return ok;
}

int SpoolLegacyPageStart(PDEV& p) { return SpoolEscapeWord(p, kLegacyPageStart, kFirstPage); }

int SpoolLegacyPageHeaderEnd(PDEV& p) {
    // Records the state that the "PU" in the text below brings about; the trailers do the same.
    p.bPenUp = 1;
    return Text(p, kPageHeaderEnd);
}

int SpoolLegacyResolution(PDEV& p, bool withModeFlag) {
    const EngraverDevMode& dm = p.DevMode;
    // The divisor and the flag share one byte: a divisor of 2 with grey-level raster is sent as
    // 0x12.
    uint8_t value = static_cast<uint8_t>(dm.DpiStepDivisor & 0xFF);
    if (withModeFlag && GreyLevelRaster(dm)) value |= kModeFlag;
    return SpoolEscapeByte(p, kLegacyResolution, value);
}

// Generations 5 and 6 round to the nearest unit, the others cut the fraction off: a speed of 50
// gives 500 in fine units and 324 in coarse ones, while 55 gives 5 in byte units. The limit is
// applied while the value is still a double, so that the cast stays in range.
uint32_t LegacySpeedValue(const EngraverDevMode& dm, const PenSettings& pen) {
    const int32_t gen = dm.Model.Generation;
    const double speed = pen.Speed * DualHeadFactor(dm);
    if (gen == 5 || gen == 6) {
        const double unit = FineSpeedUnit(dm.Model) ? kSpeedUnitFine : kSpeedUnitCoarse;
        return static_cast<uint32_t>(std::min(std::trunc(speed * unit + 0.5), double{kLegacySpeedWordMax}));
    }
    return static_cast<uint32_t>(std::min(std::trunc(speed * kSpeedUnitByte), double{kLegacySpeedByteMax}));
}

// Powers outside 0..1000 (a damaged record) are held in range rather than
// wrapped into another power by the word or byte.
int SpoolLegacyPenSettings(PDEV& p, int32_t pen, bool withAirAndZ) {
    // Pens are numbered from 1, their settings from 0; a number outside the range sends nothing
    // and returns 0.
    if (pen < 1 || pen > kPenCount) return 0;
    const EngraverDevMode& dm = p.DevMode;
    const PenSettings& ps = dm.Pens[pen - 1];
    const int32_t gen = dm.Model.Generation;
    const bool wordArguments = gen == 5 || gen == 6;
    // After the clamp the largest power is 32000 as a word and 100 as a byte, so both fit.
    const int32_t power = std::clamp(ps.Power, 0, kMaxPower);

    char comment[96];
    // The comment shows the stored power, not the clamped one, and widens before multiplying so
    // that a damaged record cannot overflow an int.
    std::snprintf(comment, sizeof(comment), "PEN# %i SPD:%lld PWR:%lld PPI:%i", static_cast<int>(pen),
                  static_cast<long long>(ps.Speed) * 10, static_cast<long long>(ps.Power) * kPowerWordFactor,
                  static_cast<int>(ps.Rate));
    int ok = SpoolLegacyComment(p, comment);
    const uint32_t speed = LegacySpeedValue(dm, ps);
    if (wordArguments) {
        ok &= SpoolEscapeWord(p, kLegacySpeed, static_cast<uint16_t>(speed));
        ok &= SpoolEscapeWord(p, kLegacyPower, static_cast<uint16_t>(power * kPowerWordFactor));
    } else {
        ok &= SpoolEscapeByte(p, kLegacySpeed, static_cast<uint8_t>(speed));
        ok &= SpoolEscapeByte(p, kLegacyPower, static_cast<uint8_t>(power / kPowerByteDivisor));
    }
    // Grey-level raster replaces the pen's own rate by a fixed pulse value, but only during the
    // raster pass; a vector pass sends Rate / 10, such as 50 for 500.
    const bool greyRaster = p.bs.bRasterPass && GreyLevelRaster(dm);
    ok &= SpoolEscapeByte(p, kLegacyPulses,
                          greyRaster ? kLegacyGreyLevelPulses : ToByte(ps.Rate / kPulsesDivisor));
    if (gen == 6 && dm.Model.PulsedLaser) ok &= SpoolEscapeByte(p, kLegacyYagPulse, ToByte(dm.YagPulse));
    if (!withAirAndZ) return ok;
    // Sent only when it differs from the last value sent, which the record keeps from pen to pen.
    if (dm.Model.AirAssist && ps.AirAssist != p.iLastAirAssist) {
        ok &= SpoolEscapeByte(p, kLegacyAirAssist, ToByte(ps.AirAssist));
        p.iLastAirAssist = ps.AirAssist;
    }
    if (gen == 6 && dm.SendZPos) {
        char zpos[32];
        std::snprintf(zpos, sizeof(zpos), "SET ZPOS:%d", static_cast<int>(ps.ZDisp));
        ok &= SpoolLegacyComment(p, zpos);
        // A negative displacement is sent as 0, though the comment before it shows the signed
        // number.
        ok &= SpoolEscapeWord(p, kLegacyZPosition, ToWord(ps.ZDisp));
    }
    return ok;
}

int SpoolLegacyPowerTable(PDEV& p) {
    uint8_t entries[kLegacyPowerLevels];
    for (int i = 0; i < kLegacyPowerLevels; ++i) {
        // Rounds each entry to the nearest byte: 400 becomes 102 and 1000 becomes 255.
        entries[i] = ToByte(static_cast<int64_t>(std::trunc(p.alPowerTable[i] * kPowerTableToByte + 0.5)));
    }
    int ok = SpoolEscape(p, kLegacyPowerTable);
    ok &= SpoolBytes(p, entries, kLegacyPowerLevels);
    return ok;
}

int SpoolFirstUsedPen(PDEV& p) {
    // Prefers the first pen the raster used and falls back on the lowest pen with cached paths. A
    // page with neither sends nothing and succeeds.
    int32_t pen = static_cast<int32_t>(p.iFirstRasterPen);
    if (pen < 1 || pen > kPenCount) pen = LowestCachedPen(p);
    if (pen < 1) return 1;
    // Without air and Z, so the repeated settings leave the remembered air-assist value untouched.
    return SpoolLegacyPenSettings(p, pen, false);
}

int SpoolLegacyPageTrailer(PDEV& p) {
    int ok = SpoolFirstUsedPen(p);
    ok &= Text(p, kTrailerPenUp);
    p.bPenUp = 1;
    return ok;
}

int SpoolLegacyJobTrailer(PDEV& p) {
    // The pen is raised before the end-of-job escape, so the closing text still belongs to the
    // job.
    int ok = SpoolLegacyComment(p, "JOBTRAILER");
    ok &= Text(p, kTrailerPenUp);
    p.bPenUp = 1;
    ok &= SpoolEscape(p, kLegacyEndJob);
    return ok;
}

// The bare word, without a closing ";" and without changing bPenUp; the caller has to supply what
// follows and keep the state.
int SpoolLegacyPenUp(PDEV& p) { return Text(p, "PU"); }
int SpoolLegacyPenDown(PDEV& p) { return Text(p, "PD"); }

}  // namespace klv
