/*
 * Saves a printer settings block as keys in a section named after its model, and reads such a file
 * back into a block. Writer collects the success of its writes in one flag; Reader changes a field
 * only when its word scans and lies within the limits given. Speeds pass through hundredths of an
 * inch per second, so both directions need the model's maximum speed. Reading works on a copy that
 * replaces the caller's block at the very end, and the control panel's caller gets fewer keys than
 * the driver's.
 */
#include "settingsui/core/PrinterSettingsFile.h"

#include <cstdio>
#include <limits>

#include "common/base/Utf16.h"
#include "common/settings/SetupList.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/SettingsUnits.h"

namespace klv::zrvgui {
namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();
constexpr int64_t kPerMilleFull = 1000;    // power and speed in the block: 1000 = 100 %
constexpr int64_t kRateMax = 1000;         // pulses per inch, as a material sets them at most
constexpr int64_t kAdjustmentLimit = 500;  // intensity adjustments, tenths of a percent (+/- 50 %)
constexpr int64_t kLastPrintMode = 5;      // Reduction
constexpr int64_t kLastFixture = 2;        // custom
constexpr int64_t kLastPenMode = 3;        // skip
constexpr int64_t kLastLaser = 2;          // bottom
constexpr int64_t kLastAirKind = 2;        // gas
constexpr int64_t kFirstDensity = 49;      // '1'
constexpr int64_t kLastDensity = 56;       // '8'
// The last valid index of the shoulder profile, as ShoulderMils must stay below its length.
constexpr int64_t kLastShoulderMils = kShoulderProfileLength - 1;
constexpr size_t kShoulderNameChars = 30;  // what the block's name keeps of a file's
constexpr size_t kLanguageWordChars = 31;
constexpr size_t kProfileKeyWords = 16;
constexpr uint32_t kRasterDirBoth = 'B';
constexpr uint32_t kPrintDirDown = 'D';

struct ResolutionDensity {
    int64_t resolution;  // lines per inch in the driver's files
    uint32_t density;    // the block's character code
};
// Only exact resolutions match. Codes 55 and 56 have no row, so only the ImageDensity key can set
// them.
constexpr ResolutionDensity kResolutionDensities[] = {
    {83, 49}, {200, 50}, {250, 51}, {333, 52}, {500, 53}, {1000, 54},
};

std::u16string Decimal(int64_t value) {
    // Room for the longest 64-bit number: 19 digits, a sign and the NUL.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return WidenAscii(text);
}

// The suffix is the index of the key's first element in two hexadecimal digits: 16 gives
// "ShoulderProfile10".
std::u16string ProfileKeyName(int first) {
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "%02X", first);
    return u"ShoulderProfile" + WidenAscii(suffix);
}

// Limits the block carries, or its model's when the caller left them 0.
int64_t MaxSpeedOf(const PrinterSettings& b) {
    // Stays 0 if the model gives 0 too. PerMilleOfSpeed divides by this value, so WritePen and
    // ReadPens test it and leave the speeds out.
    return b.MaxSpeed != 0 ? b.MaxSpeed : ModelMaxSpeed(static_cast<int32_t>(b.MachineID));
}
int64_t MaxZOf(const PrinterSettings& b) {
    const int64_t model = ModelMaxZMils(static_cast<int32_t>(b.MachineID));
    if (b.MaxZMils != 0) return b.MaxZMils;
    // With no known limit the largest signed value stands in; a maximum of 0 would refuse every
    // height but 0.
    return model != 0 ? model : kInt32Max;
}

// The per mille of the model's maximum speed that a speed in 1/100 inch per
// second is, rounded, within 1..1000.
int64_t PerMilleOfSpeed(int64_t cips, int64_t maxSpeed) {
    // Half the divisor is added to round. With a maximum of 5000, 2500 gives 2502500 / 5000 = 500,
    // and 1 gives 3500 / 5000 = 0, which is raised to 1 so that a pen does not get speed 0.
    // maxSpeed must not be 0.
    const int64_t perMille = (cips * kPerMilleFull + maxSpeed / 2) / maxSpeed;
    if (perMille < 1) return 1;
    return perMille > kPerMilleFull ? kPerMilleFull : perMille;
}
int64_t SpeedOfPerMille(int64_t perMille, int64_t maxSpeed) {
    // The reverse of PerMilleOfSpeed, but not exact for a low maximum: with 500, per mille 333
    // becomes 167, which reads back as 334.
    return (perMille * maxSpeed + kPerMilleFull / 2) / kPerMilleFull;
}

// Writes keys into one section and goes on after a failure, so ok() is to be asked once, after the
// last key. It keeps a reference to the file, which must outlive it.
class Writer {
public:
    Writer(SetupFile& file, std::u16string section) : file_(file), section_(std::move(section)) {}
    void Number(const char16_t* key, int64_t value) { Text(key, Decimal(value)); }
    void Text(const char16_t* key, std::u16string_view text) {
        // The write stands before ok_ in the condition: the other way round, one failure would
        // short-circuit all later writes.
        ok_ = WriteSetupField(file_, section_, key, 0, text) && ok_;
    }
    // A whole list in one write (the file starts empty).
    template <typename Word>
    void List(std::u16string_view key, size_t count, Word word) {
        std::u16string value;
        for (size_t i = 0; i < count; ++i) {
            // A word that cannot be appended ends the list. The words gathered so far are still
            // written, but ok() then reports false.
            if (!AppendListField(value, word(i))) {
                ok_ = false;
                break;
            }
        }
        ok_ = file_.WriteValue(section_, key, value) && ok_;
    }
    bool ok() const { return ok_; }

private:
    SetupFile& file_;
    std::u16string section_;
    bool ok_ = true;
};

// Reads keys from one section. A key that is missing, unreadable or out of range leaves its field
// as it was, so the caller's values serve as defaults. It keeps a reference to the file, which
// must outlive it.
class Reader {
public:
    Reader(const SetupFile& file, std::u16string section) : file_(file), section_(std::move(section)) {}
    // Word 0 of the key into the field when it scans and lies within [low, high].
    template <typename Field>
    void Number(const char16_t* key, int64_t low, int64_t high, Field& field) {
        int64_t v = 0;
        // Narrowed only after the range check, so low and high must fit the field's type or be
        // meant to share its bits.
        if (ReadSetupInt(file_, section_, key, 0, low, high, v)) field = static_cast<Field>(v);
    }
    template <typename Field>
    void Flag(const char16_t* key, Field& field) {
        int64_t v = 0;
        // Any number other than 0 becomes 1, so a flag never holds another value after a
        // successful read.
        if (ReadSetupInt(file_, section_, key, 0, kInt32Min, kUint32Max, v)) field = v != 0 ? 1 : 0;
    }
    // Words 0 .. count - 1 of a list; take(i, value) for each that scans and
    // lies within [low, high]. Missing words leave their fields.
    template <typename Take>
    void List(std::u16string_view key, size_t count, int64_t low, int64_t high, Take take) {
        std::u16string value;
        if (!file_.ReadValue(section_, key, value)) return;
        ListFieldWalk walk(value);
        std::u16string word;
        constexpr size_t kWordLimit = 32;
        // The index advances for a refused word too, which keeps later words in their places:
        // powers 500, 2000, 700 set pens 0 and 2, and pen 1 keeps its power because 2000 exceeds
        // 1000.
        for (size_t i = 0; i < count && walk.Next(kWordLimit, word); ++i) {
            int64_t v = 0;
            if (NumberWord(word, low, high, v)) take(i, v);
        }
    }
    bool Word(const char16_t* key, size_t limit, std::u16string& word) {
        return ReadSetupString(file_, section_, key, 0, limit + 1, word);
    }
    bool RawNumber(const char16_t* key, int64_t& v) {
        return ReadSetupInt(file_, section_, key, 0, kInt32Min, kUint32Max, v);
    }

private:
    static bool NumberWord(std::u16string_view word, int64_t low, int64_t high, int64_t& v) {
        return ParseSetupNumber(word, low, high, v);
    }

    const SetupFile& file_;
    std::u16string section_;
};

void WritePen(Writer& w, const PrinterSettings& b, int64_t maxSpeed) {
    const auto pens = [&](const char16_t* key, auto value) {
        // One word per pen in pen order, the same order in which ReadPens assigns them.
        w.List(key, kPrinterSettingsPens, [&](size_t i) { return Decimal(value(b.Pens[i])); });
    };
    pens(u"PenPowers", [](const PrinterSettingsPen& p) -> int64_t { return p.Power; });
    // Saved as a real speed rather than a share of the maximum: 500 per mille of 5000 is written
    // as 2500, and a model with a maximum of 10000 reads that as 250 per mille. Without a maximum
    // the key is left out.
    if (maxSpeed != 0)
        pens(u"PenSpeedsCips",
             [&](const PrinterSettingsPen& p) -> int64_t { return SpeedOfPerMille(p.Speed, maxSpeed); });
    pens(u"PenRates", [](const PrinterSettingsPen& p) -> int64_t { return p.Rate; });
    pens(u"PenZDisp", [](const PrinterSettingsPen& p) -> int64_t { return p.ZDisp; });
    pens(u"PenAirAssist", [](const PrinterSettingsPen& p) -> int64_t { return p.AirAssist; });
    pens(u"PenLaser", [](const PrinterSettingsPen& p) -> int64_t { return p.Laser; });
    pens(u"PenMode", [](const PrinterSettingsPen& p) -> int64_t { return p.Mode; });
}

bool ValidAir(int64_t air) {
    // The kind and the flow share one number, so a plain range cannot check both: a flow of 1001
    // under a valid kind would slip through. Each part is tested by itself.
    const int64_t kind = air >> kAirKindShift;
    return air >= 0 && kind <= kLastAirKind && (air & kAirFlowMask) <= kPerMilleFull;
}

void ReadPens(Reader& r, PrinterSettings& b, int64_t maxSpeed, int64_t maxZ) {
    PrinterSettingsPen* const pens = b.Pens;
    r.List(u"PenPowers", kPrinterSettingsPens, 0, kPerMilleFull,
           [&](size_t i, int64_t v) { pens[i].Power = static_cast<uint32_t>(v); });
    // The lower limit of 1 makes a stored speed of 0 leave the pen's speed alone. Values above the
    // model's maximum are accepted and become 1000 per mille.
    if (maxSpeed != 0)
        r.List(u"PenSpeedsCips", kPrinterSettingsPens, 1, kUint32Max, [&](size_t i, int64_t v) {
            pens[i].Speed = static_cast<uint32_t>(PerMilleOfSpeed(v, maxSpeed));
        });
    // A rate of 0 is out of range and leaves the pen's rate unchanged.
    r.List(u"PenRates", kPrinterSettingsPens, 1, kRateMax,
           [&](size_t i, int64_t v) { pens[i].Rate = static_cast<uint32_t>(v); });
    r.List(u"PenZDisp", kPrinterSettingsPens, 0, maxZ,
           [&](size_t i, int64_t v) { pens[i].ZDisp = static_cast<uint32_t>(v); });
    // The list's limits only rule out negative numbers and those beyond 32 bits signed; ValidAir
    // then decides, and a refused word keeps the pen's own setting.
    r.List(u"PenAirAssist", kPrinterSettingsPens, 0, kInt32Max, [&](size_t i, int64_t v) {
        if (ValidAir(v)) pens[i].AirAssist = static_cast<int32_t>(v);
    });
    r.List(u"PenLaser", kPrinterSettingsPens, 0, kLastLaser,
           [&](size_t i, int64_t v) { pens[i].Laser = static_cast<int32_t>(v); });
    // The modes are written for both callers, but the control panel keeps those its block already
    // has.
    if (b.DriverMode != kSettingsCallerControlPanel)
        r.List(u"PenMode", kPrinterSettingsPens, 0, kLastPenMode,
               [&](size_t i, int64_t v) { pens[i].Mode = static_cast<uint32_t>(v); });
}

// The keys only the driver's caller takes: model, raster and shoulder values.
void ReadDriverKeys(Reader& r, PrinterSettings& b, int64_t maxZ) {
    // The range spans signed and unsigned 32-bit numbers, so -1 and 4294967295 are both taken and
    // end up as the same bits.
    r.Number(u"VectorOptimizer", kInt32Min, kUint32Max, b.VectorOptimizer);
    r.Number(u"RasterOptimizer", kInt32Min, kUint32Max, b.RasterOptimizer);
    // Read without a tight limit because a value above the last type is lowered at the end of this
    // function rather than ignored.
    r.Number(u"DitherType", 0, kUint32Max, b.DitherType);
    r.Number(u"PrintMode", 0, kLastPrintMode, b.PrintMode);
    // Any number is taken here; ReadPrinterSettingsFile replaces one that is neither 'U' nor 'D'.
    r.Number(u"PrintDir", 0, kUint32Max, b.PrintDir);
    r.Number(u"FixtureType", 0, kLastFixture, b.FixtureType);
    r.Number(u"ShoulderResourceID", kInt32Min, kInt32Max, b.Shoulder.ShoulderResourceID);
    // Must come before LPI and Resolution below, which override it when they match a row of the
    // table.
    r.Number(u"ImageDensity", kFirstDensity, kLastDensity, b.ImageDensity);
    r.Number(u"RotorCircumference", 0, kUint32Max, b.RotorCircumference);
    r.Number(u"RotaryFactor", 0, kUint32Max, b.RotaryFactor);
    r.Number(u"VectorXScale", 0, kUint32Max, b.VectorXScale);
    r.Number(u"VectorYScale", 0, kUint32Max, b.VectorYScale);
    r.Number(u"ShoulderMils", 0, kLastShoulderMils, b.Shoulder.ShoulderMils);
    r.Number(u"CustomHeightMils", 0, maxZ, b.CustomHeightMils);
    r.List(u"3DPwrCalib", kPrinterSettingsPowerCalibration, 0, kPerMilleFull,
           [&](size_t i, int64_t v) { b.ThreeDPwrCalib[i] = static_cast<uint32_t>(v); });
    // Each key holds 16 elements, so the one named with "10" fills elements 16 to 31. The
    // profile's length must be a multiple of 16, since the index is not checked again.
    for (int first = 0; first < kShoulderProfileLength; first += static_cast<int>(kProfileKeyWords))
        r.List(ProfileKeyName(first), kProfileKeyWords, 0, kPerMilleFull, [&](size_t i, int64_t v) {
            b.Shoulder.ShoulderProfile[static_cast<size_t>(first) + i] = static_cast<int32_t>(v);
        });
    std::u16string name;
    if (r.Word(u"ShoulderName", kShoulderNameChars, name)) {
        // The block's name ends at its first NUL; nothing of the file's word
        // may hide behind it.
        name = name.substr(0, name.find(u'\0'));
        CopyToField(b.Shoulder.ShoulderName, name);
    }
    r.Flag(u"InvertColor", b.InvertColor);
    r.Flag(u"Mirror", b.Mirror);
    r.Flag(u"DualHeadInstalled", b.DualHeadInstalled);

    // The driver's files give the resolution in lines per inch.
    int64_t lines = 0;
    r.RawNumber(u"LPI", lines);
    // Read second, so a Resolution that scans replaces the LPI value.
    r.RawNumber(u"Resolution", lines);
    // 500 lines sets code 53. With neither key present lines is 0, which matches no row and leaves
    // the density as read above.
    for (const ResolutionDensity& row : kResolutionDensities)
        if (row.resolution == lines) b.ImageDensity = row.density;
    int64_t rotary = 0;
    // Overrides FixtureType, but only toward 1: a Rotary of 0 does not undo a fixture chosen by
    // that key.
    if (r.RawNumber(u"Rotary", rotary) && rotary != 0) b.FixtureType = 1;
    constexpr uint32_t kLastDither = 2;
    // A type of 3 or more becomes 2.
    if (b.DitherType > kLastDither) b.DitherType = kLastDither;
}

}  // namespace

// Writes the block's values without checking their ranges; the limits are applied when the file is
// read. Returns false if any write failed, though the other keys may have been written by then.
bool WritePrinterSettingsFile(SetupFile& file, const PrinterSettings& b, SettingsFileHost& host) {
    Writer w(file, SettingsFileSectionName(static_cast<int32_t>(b.MachineID)));
    w.Number(u"VectorOptimizer", b.VectorOptimizer);
    w.Number(u"RasterOptimizer", b.RasterOptimizer);
    w.Number(u"DitherType", b.DitherType);
    w.Number(u"MechTweak", b.MechTweak);
    w.Number(u"PrintMode", b.PrintMode);
    w.Number(u"PrintDir", b.PrintDir);
    w.Number(u"FixtureType", b.FixtureType);
    w.Number(u"ShoulderResourceID", b.Shoulder.ShoulderResourceID);
    // Stored as the character code. Neither LPI nor Resolution is written, so in a file made here
    // nothing overrides this value on reading.
    w.Number(u"ImageDensity", b.ImageDensity);
    w.Number(u"RastMarkingAdj", b.RastMarkingAdj);
    w.Number(u"VectMarkingAdj", b.VectMarkingAdj);
    w.Number(u"VectCuttingAdj", b.VectCuttingAdj);
    w.Number(u"RotorCircumference", b.RotorCircumference);
    w.Number(u"RotaryFactor", b.RotaryFactor);
    w.Number(u"VectorXScale", b.VectorXScale);
    w.Number(u"VectorYScale", b.VectorYScale);
    w.Number(u"Definition", b.Definition);
    w.Number(u"Contrast", b.Contrast);
    w.Number(u"Density", b.Density);
    w.Number(u"MaterialCode", b.MaterialCode);
    w.Number(u"ShoulderMils", b.Shoulder.ShoulderMils);
    w.Number(u"CustomHeightMils", b.CustomHeightMils);
    w.Number(u"MaterialThickness", b.MaterialThickness);
    w.List(u"3DPwrCalib", kPrinterSettingsPowerCalibration,
           [&](size_t i) { return Decimal(b.ThreeDPwrCalib[i]); });
    // Splits the profile into the same keys of 16 words that ReadDriverKeys looks for; the two
    // loops must change together.
    for (int first = 0; first < kShoulderProfileLength; first += static_cast<int>(kProfileKeyWords))
        w.List(ProfileKeyName(first), kProfileKeyWords,
               [&](size_t i) { return Decimal(b.Shoulder.ShoulderProfile[static_cast<size_t>(first) + i]); });
    // Quoted when it holds blanks, as the driver's files keep names.
    w.Text(u"ShoulderName", FieldView(b.Shoulder.ShoulderName));
    w.Number(u"InvertColor", b.InvertColor);
    w.Number(u"MetricPage", b.MetricPage);
    w.Number(u"Mirror", b.Mirror);
    w.Number(u"DualHeadInstalled", b.DualHeadInstalled);
    w.Number(u"Enhanced", b.Enhanced);
    WritePen(w, b, MaxSpeedOf(b));
    const std::u16string language = host.LanguageWord(b.Language);
    // With no word for the language the key is left out, and reading the file then gives language
    // 0.
    if (!language.empty()) w.Text(u"Language", language);
    if (b.DriverMode != kSettingsCallerControlPanel) {
        w.Number(u"LLTweak", b.LLTweak);
        // A character, as the driver writes it.
        const char16_t rasterDir = static_cast<char16_t>(b.RasterDir);
        w.Text(u"RasterDir", std::u16string_view(&rasterDir, 1));
        w.Number(u"Compress", b.Compress);
    }
    return w.ok();
}

// Returns false only when the user declines a file of another model, and then the block is
// untouched. Unreadable keys are no failure: their fields mostly keep the caller's values.
bool ReadPrinterSettingsFile(const SetupFile& file, PrinterSettings& block, SettingsFileHost& host) {
    const std::u16string section = SettingsFileSectionName(static_cast<int32_t>(block.MachineID));
    std::u16string first;
    file.FirstSection(first);
    // A file without a section name differs from the expected one too, so it also leads to the
    // question.
    if (first != section && !host.ConfirmOtherModel(first, section)) return false;

    // Read into a copy so that the rules below see the whole file first.
    PrinterSettings b = block;
    const bool driver = b.DriverMode != kSettingsCallerControlPanel;
    // No key sets the model or its maximum values, so the limits are those of the caller's block
    // even when another model's section is imported.
    const int64_t maxZ = MaxZOf(b);
    // After "Yes" the settings the question named are imported: those of the
    // file's own section (a file holds its writer's model only).
    Reader r(file, first.empty() ? section : first);
    // For the control panel's caller these fields keep what the block held.
    if (driver) ReadDriverKeys(r, b, maxZ);
    r.Number(u"Definition", kInt32Min, kInt32Max, b.Definition);
    r.Number(u"Contrast", kInt32Min, kInt32Max, b.Contrast);
    r.Number(u"Density", kInt32Min, kInt32Max, b.Density);
    r.Number(u"MaterialCode", 0, kUint32Max, b.MaterialCode);
    r.Number(u"MaterialThickness", 0, maxZ, b.MaterialThickness);
    // A value beyond the limit is ignored, not clamped: 600 leaves the adjustment as it was, while
    // -500 is taken.
    r.Number(u"RastMarkingAdj", -kAdjustmentLimit, kAdjustmentLimit, b.RastMarkingAdj);
    r.Number(u"VectMarkingAdj", -kAdjustmentLimit, kAdjustmentLimit, b.VectMarkingAdj);
    r.Number(u"VectCuttingAdj", -kAdjustmentLimit, kAdjustmentLimit, b.VectCuttingAdj);
    r.Number(u"MechTweak", kInt32Min, kInt32Max, b.MechTweak);
    r.Flag(u"Enhanced", b.Enhanced);
    r.Flag(u"MetricPage", b.MetricPage);
    ReadPens(r, b, MaxSpeedOf(b), maxZ);

    // Reset first, unlike the other fields: a missing or unknown language word gives 0 instead of
    // keeping the caller's language.
    b.Language = 0;
    std::u16string word;
    if (r.Word(u"Language", kLanguageWordChars, word)) {
        const int32_t index = host.LanguageIndexOfWord(word);
        if (index > 0) b.Language = static_cast<uint32_t>(index);
    }
    if (driver) {
        r.Number(u"LLTweak", kInt32Min, kInt32Max, b.LLTweak);
        // The driver writes the direction as its letter; a number is taken too.
        std::u16string dir;
        int64_t code = 0;
        // The number is tried first, so 66 and the letter B give the same direction. The letter is
        // read only when the word is no number.
        if (r.RawNumber(u"RasterDir", code))
            b.RasterDir = static_cast<uint32_t>(code);
        else if (r.Word(u"RasterDir", 1, dir) && !dir.empty())
            b.RasterDir = dir[0];
        r.Flag(u"Compress", b.Compress);
    }
    // Applied for both callers and after all reading, so it also replaces a direction that came
    // with the caller's block and was not in the file.
    if (b.RasterDir != 'B' && b.RasterDir != 'E' && b.RasterDir != 'W') b.RasterDir = kRasterDirBoth;
    if (b.PrintDir != 'U' && b.PrintDir != 'D') b.PrintDir = kPrintDirDown;
    // The single assignment to the caller's block, made after the corrections above so that no
    // half-read state is visible.
    block = b;
    return true;
}

}  // namespace klv::zrvgui
