/*
 * Moves an engraver's settings record to and from the section of a setup file named after the
 * record's model. Tables pair key names with ranges and accessor functions, and both directions
 * walk the same tables, so a key added there is loaded and saved alike. Loading fills a copy of
 * the record field by field, skips values that are missing or out of range, then applies rules
 * that tie fields together before handing the copy back. Those rules run after the keys they
 * depend on, so the order of steps in the load matters. Lists are handled a whole key at a time,
 * while the exported single-field helpers reread the key on each call.
 */
#include "common/settings/EngraverSettingsFile.h"

#include <cstdio>
#include <limits>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/SetupList.h"

namespace klv {
namespace {

constexpr size_t kNumberFieldLimit = 32;   // characters of a numeric field, NUL included
constexpr size_t kPenNameFieldLimit = 33;  // characters of a pen's name field, NUL included
// The limits are 64-bit so that one range type can hold both the lowest signed and the highest
// unsigned 32-bit value.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();
// Page sizes live in 16-bit signed fields.
constexpr int64_t kPageMax = std::numeric_limits<int16_t>::max();
// In the pen speed unit of 1/100 inch per second, 2500 is 25 inches per second. Loading lowers
// faster pens to it when the page is not landscape.
constexpr int32_t kPortraitSpeedLimit = 2500;
// Pen speeds (1/100 inch per second) whose per mille of the model's maximum
// (speed x 1000) fits the job stream's 32 bits.
constexpr int64_t kMaxPenSpeed = kUint32Max / 1000;

// Takes an optional sign and then digits up to the end of the text. Blanks, trailing characters,
// an empty text or a lone sign make it fail, and value is then left untouched.
bool ParseDecimal(std::u16string_view text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        v = v * 10 + (text[i] - u'0');
        // Checked after each digit, so v is at most 4294967295 before the next multiplication by
        // 10 and cannot overflow 64 bits. The limit is on the magnitude, so negative numbers down
        // to -4294967295 also pass here; the caller's range narrows them.
        if (v > kUint32Max) return false;
    }
    value = negative ? -v : v;
    return true;
}

// One numeric key read and written whole through an accessor pair.
struct NumberKey {
    const char16_t* name;
    // The range is applied on reading only. It has to fit the field's type, because the setter
    // casts without a check of its own; saving writes whatever the field holds.
    int64_t low;
    int64_t high;
    int64_t (*get)(const EngraverDevMode&);
    void (*set)(EngraverDevMode&, int64_t);
    // Such a key is still read, but a save leaves it out.
    bool readOnly;
};

// Expands to two initializers, the getter and the setter. The lambdas capture nothing, which is
// what lets them convert to the plain function pointers in the tables.
#define KLV_FIELD(expr)                                                               \
    [](const EngraverDevMode& r) -> int64_t { return static_cast<int64_t>(r.expr); }, \
        [](EngraverDevMode& r, int64_t v) { r.expr = static_cast<decltype(r.expr)>(v); }
// Folds the value to 0 or 1 both ways, so a file holding -1 or 5 sets the flag to 1 and is saved
// again as 1.
#define KLV_BOOL(expr)                                                       \
    [](const EngraverDevMode& r) -> int64_t { return r.expr != 0 ? 1 : 0; }, \
        [](EngraverDevMode& r, int64_t v) { r.expr = v != 0 ? 1 : 0; }

// The keys from "Orientation" to "PrintDir", in file order.
const NumberKey kLeadingKeys[] = {
    {u"Orientation", 1, 2, KLV_FIELD(dm.dmOrientation), false},
    {u"PageHeight", 1, kPageMax, KLV_FIELD(dm.dmPaperWidth), false},
    {u"PageWidth", 1, kPageMax, KLV_FIELD(dm.dmPaperLength), false},
};
// DitherType has no real upper limit here because the load lowers a value that is too high instead
// of ignoring it.
const NumberKey kMachineKeys[] = {
    {u"RotorCircumference", 1, kInt32Max, KLV_FIELD(RotorCircumference), false},
    {u"RotaryOverlap", 1, kInt32Max, KLV_FIELD(RotaryOverlap), false},  // 0 leaves no rotary resolution
    {u"RotaryFactor", kInt32Min, kInt32Max, KLV_FIELD(RotaryFactor), false},
    {u"DitherType", 0, kInt32Max, KLV_FIELD(DitherType), false},
    {u"VectorOptimizer", kInt32Min, kInt32Max, KLV_FIELD(VectorOptimizer), false},
    {u"RasterOptimizer", kInt32Min, kInt32Max, KLV_FIELD(RasterOptimizer), false},
    {u"MechTweak", kInt32Min, kInt32Max, KLV_FIELD(MechTweak), false},
    {u"LLTweak", kInt32Min, kInt32Max, KLV_FIELD(LLTweak), false},
    {u"VectorXScale", kInt32Min, kInt32Max, KLV_FIELD(VectorXScale), false},
    {u"VectorYScale", kInt32Min, kInt32Max, KLV_FIELD(VectorYScale), false},
    {u"Definition", kInt32Min, kInt32Max, KLV_FIELD(Definition), false},
    {u"Contrast", kInt32Min, kInt32Max, KLV_FIELD(Contrast), false},
    {u"Density", 0, 1000, KLV_FIELD(Density), false},
    {u"YagPulse", kInt32Min, kInt32Max, KLV_FIELD(YagPulse), false},
    {u"PrintMode", PrintModeNormal, PrintModeReduction, KLV_FIELD(PrintMode), false},
};
// "PrintDir" holds 'D' (68) or 'U' (85) and nothing between.
const NumberKey kPrintDirKey = {u"PrintDir", u'D', u'U', KLV_FIELD(PrintDir), false};
// ShoulderMils stops one short of the profile length, so it stays a valid index into a profile of
// that length.
const NumberKey kShoulderKeys[] = {
    {u"ShoulderMils", 0, kShoulderProfileLength - 1, KLV_FIELD(Shoulder.ShoulderMils), false},
    {u"ShoulderResourceID", kInt32Min, kInt32Max, KLV_FIELD(Shoulder.ShoulderResourceID), false},
};
// Two names lead to each field, and the table is read in order: with DPI and ScanResolution both
// present, ScanResolution wins. Only the later pair is written. Zero is let through because
// ResolutionFromFile deals with it.
const NumberKey kResolutionKeys[] = {
    {u"DPI", 0, kUint32Max, KLV_FIELD(DPI), true},
    {u"LPI", 0, kUint32Max, KLV_FIELD(LPI), true},
    {u"ScanResolution", 0, kUint32Max, KLV_FIELD(DPI), false},
    {u"Resolution", 0, kUint32Max, KLV_FIELD(LPI), false},
};
// The range is as wide as the parser's useful span, so that a nonzero number of either sign counts
// as set.
const NumberKey kFlagKeys[] = {
    {u"InvertColor", kInt32Min, kUint32Max, KLV_BOOL(InvertColor), false},
    {u"MetricPage", kInt32Min, kUint32Max, KLV_BOOL(MetricPage), false},
    {u"Mirror", kInt32Min, kUint32Max, KLV_BOOL(Mirror), false},
    {u"Override", kInt32Min, kUint32Max, KLV_BOOL(Override), false},
    {u"Compress", kInt32Min, kUint32Max, KLV_BOOL(Compress), false},
    {u"AutoStart", kInt32Min, kUint32Max, KLV_BOOL(AutoStart), false},
    {u"DualHeadInstalled", kInt32Min, kUint32Max, KLV_BOOL(DualHeadInstalled), false},
    {u"Rotary", kInt32Min, kUint32Max, KLV_BOOL(Rotary), false},
    {u"TuningOverride", kInt32Min, kUint32Max, KLV_BOOL(TuningOverride), false},
    {u"SuperMode", kInt32Min, kUint32Max, KLV_BOOL(SuperMode), false},
    {u"DisableLaser1", kInt32Min, kUint32Max, KLV_BOOL(DisableLaser1), false},
    {u"DisableLaser2", kInt32Min, kUint32Max, KLV_BOOL(DisableLaser2), false},
    {u"Enhanced", kInt32Min, kUint32Max, KLV_BOOL(Enhanced), false},
    {u"Texture", kInt32Min, kUint32Max, KLV_BOOL(Texture), false},
    {u"SendZPos", kInt32Min, kUint32Max, KLV_BOOL(SendZPos), false},
};

// Keys with one field per pen.
struct PenKey {
    const char16_t* name;
    int64_t low;
    int64_t high;
    int64_t (*get)(const PenSettings&);
    void (*set)(PenSettings&, int64_t);
};
#define KLV_PEN(expr)                                                             \
    [](const PenSettings& p) -> int64_t { return static_cast<int64_t>(p.expr); }, \
        [](PenSettings& p, int64_t v) { p.expr = static_cast<decltype(p.expr)>(v); }
// PenMode sets Mode, ModeNormal and ModeSpecial together but is saved from Mode alone, so a
// difference between the three does not survive a save and load.
const PenKey kPenKeys[] = {
    {u"PenPowers", 0, 1000, KLV_PEN(Power)},
    {u"PenSpeedsCips", 1, kMaxPenSpeed, KLV_PEN(Speed)},
    {u"PenRates", kInt32Min, kInt32Max, KLV_PEN(Rate)},
    {u"PenZDisp", kInt32Min, kInt32Max, KLV_PEN(ZDisp)},
    {u"PenAirAssist", AirManual, AirGas, KLV_PEN(AirAssist)},
    {u"PenMode", PenRasterVector, PenSkip, [](const PenSettings& p) -> int64_t { return p.Mode; },
     [](PenSettings& p, int64_t v) { p.Mode = p.ModeNormal = p.ModeSpecial = static_cast<int32_t>(v); }},
    {u"PenColorValue", 0, 0xFFFFFF, KLV_PEN(ColorValue)},
};

#undef KLV_FIELD
#undef KLV_BOOL
#undef KLV_PEN

// The position in the table matters as well as the offset: SettingsFileLanguageCode and
// SettingsFileLanguageRow expose it as a row number, so reordering entries changes what a row
// means to callers.
struct LanguageCode {
    const char16_t* code;
    int32_t offset;
};
// "ENG" is offset 0 and also what any unknown offset is written as.
const LanguageCode kLanguages[] = {
    {u"ENG", 0},    {u"ESP", 1000}, {u"FRA", 2000}, {u"NED", 3000},
    {u"DEU", 4000}, {u"ITA", 5000}, {u"JPN", 6000}, {u"POL", 7000},
};

// Names a block of the profile by the hexadecimal index of its first entry: 0 gives
// "ShoulderProfile00" and 16 gives "ShoulderProfile10".
std::u16string ProfileKeyName(int first) {
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "%02X", first);
    return u"ShoulderProfile" + WidenAscii(suffix);
}

std::u16string Decimal(int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so 24 leaves room for the NUL.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return WidenAscii(text);
}

void ReadNumberKeys(const SetupFile& file, std::u16string_view section, const NumberKey* keys, size_t count,
                    EngraverDevMode& r) {
    for (size_t k = 0; k < count; ++k) {
        int64_t v = 0;
        // A key that is absent, malformed or out of range leaves the field at the value the record
        // already had.
        if (ReadSetupInt(file, section, keys[k].name, 0, keys[k].low, keys[k].high, v)) keys[k].set(r, v);
    }
}

bool WriteNumberKeys(SetupFile& file, std::u16string_view section, const NumberKey* keys, size_t count,
                     const EngraverDevMode& r) {
    bool ok = true;
    // The write stands before "&& ok" so that it runs even after an earlier key has failed. Turned
    // round, the first failure would skip all later keys.
    for (size_t k = 0; k < count; ++k)
        if (!keys[k].readOnly) ok = WriteSetupInt(file, section, keys[k].name, 0, keys[k].get(r)) && ok;
    return ok;
}

// A number field as ReadSetupInt takes it: it converts and lies within [low, high].
bool NumberField(std::u16string_view field, int64_t low, int64_t high, int64_t& target) {
    int64_t v = 0;
    if (!ParseDecimal(field, v) || v < low || v > high) return false;
    target = v;
    return true;
}

// Lists are read and written a whole key at a time: field by field, a list of
// n fields read (and, on Windows, parsed the file for) the key n times, and a
// save rewrote the file once per field.

// Calls take(i, field) for fields 0 .. count - 1 of the key, each as
// GetListField gives it, until the value's fields end.
template <typename Take>
void ReadFields(const SetupFile& file, std::u16string_view section, std::u16string_view key, size_t count,
                size_t limit, Take take) {
    std::u16string value;
    if (!file.ReadValue(section, key, value)) return;
    ListFieldWalk walk(value);
    std::u16string field;
    // A list shorter than count leaves the remaining entries as they were, and fields beyond count
    // are ignored.
    for (size_t i = 0; i < count && walk.Next(limit, field); ++i) take(i, field);
}

// Sets fields 0 .. count - 1 of the key to text(i) as WriteSetupField would
// one by one: a field that cannot be set leaves the value as it was and
// fails the write. The key is read and written once.
template <typename Text>
bool WriteFields(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t count,
                 Text text) {
    std::u16string value;
    // A key that does not exist yet is built from an empty value.
    if (!file.ReadValue(section, key, value)) value.clear();
    // An empty key (a save starts from an emptied file) takes the fields in
    // turn at its end, which is what setting them one by one comes to, and
    // once one does not fit no later one can.
    const bool appending = value.empty();
    bool full = false;
    bool ok = true;
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        const std::u16string field = QuoteListField(text(i));
        // The choice of appending was made before the loop and holds for all fields, although
        // value stops being empty once the first one is in.
        const bool set = appending ? !full && AppendListField(value, field) : SetListField(value, i, field);
        if (set) {
            changed = true;
        } else {
            ok = false;
            // Only appending gives up after a failure, since a later field would otherwise land in
            // the wrong position. When existing fields are replaced, each one gets its own try.
            full = appending;
        }
    }
    // The fields that could be set are written even if others failed, and the result still reports
    // the failure. If none could be set, the file is not touched.
    return changed ? file.WriteValue(section, key, value) && ok : ok;
}

// Field i of the key goes to values[first + i], so first + count must not exceed N; nothing here
// checks it. The range has to lie within 32 signed bits because of the cast. A bad field keeps the
// old entry without shifting those after it.
template <size_t N>
void ReadIntList(const SetupFile& file, std::u16string_view section, std::u16string_view key, int64_t low,
                 int64_t high, int32_t (&values)[N], size_t first = 0, size_t count = N) {
    ReadFields(file, section, key, count, kNumberFieldLimit, [&](size_t i, const std::u16string& field) {
        int64_t v = 0;
        if (NumberField(field, low, high, v)) values[first + i] = static_cast<int32_t>(v);
    });
}

template <size_t N>
bool WriteIntList(SetupFile& file, std::u16string_view section, std::u16string_view key,
                  const int32_t (&values)[N], size_t first = 0, size_t count = N) {
    return WriteFields(file, section, key, count, [&](size_t i) { return Decimal(values[first + i]); });
}

// Old files wrote the resolution as a divisor of 1000 when it was small.
uint32_t ResolutionFromFile(uint32_t value) {
    // Zero is taken as divisor 1, which avoids a division by zero and gives 1000. A value of 4
    // becomes 250 and 12 becomes 83, while 13 and above are taken as the resolution itself.
    if (value == 0) value = 1;
    return value <= 12 ? 1000 / value : value;
}

}  // namespace

bool ParseSetupNumber(std::u16string_view field, int64_t low, int64_t high, int64_t& target) {
    return NumberField(field, low, high, target);
}

bool ReadSetupInt(const SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                  int64_t low, int64_t high, int64_t& target) {
    std::u16string value;
    if (!file.ReadValue(section, key, value)) return false;
    std::u16string field;
    // The target changes only when the field exists, converts and is in range, so callers can
    // preset it with a default.
    return GetListField(value, index, kNumberFieldLimit, field) && NumberField(field, low, high, target);
}

bool ReadSetupChar(const SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                   char16_t& target) {
    std::u16string value;
    if (!file.ReadValue(section, key, value)) return false;
    std::u16string field;
    // An empty field counts as a failure, since there is no first character to take. Characters
    // after the first are ignored.
    if (!GetListField(value, index, kNumberFieldLimit, field) || field.empty()) return false;
    target = field[0];
    return true;
}

bool ReadSetupString(const SetupFile& file, std::u16string_view section, std::u16string_view key,
                     size_t index, size_t limit, std::u16string& target) {
    std::u16string value;
    if (!file.ReadValue(section, key, value)) return false;
    return GetListField(value, index, limit, target);
}

// Reads the whole key, replaces one field and writes the key back, so the other fields of a list
// are kept. If the field cannot be set, the file is not written.
bool WriteSetupField(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                     std::u16string_view text) {
    std::u16string value;
    if (!file.ReadValue(section, key, value)) value.clear();
    return SetListField(value, index, QuoteListField(text)) && file.WriteValue(section, key, value);
}

bool WriteSetupInt(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                   int64_t value) {
    return WriteSetupField(file, section, key, index, Decimal(value));
}

bool WriteSetupChar(SetupFile& file, std::u16string_view section, std::u16string_view key, size_t index,
                    char16_t value) {
    // The view points at the parameter itself and is valid only for the duration of this call.
    return WriteSetupField(file, section, key, index, std::u16string_view(&value, 1));
}

const char16_t* SettingsFileLanguageCode(int32_t row) {
    // The sign is tested before the cast, which would turn a negative row into a huge one. A row
    // outside the table gives nullptr, so callers have to check the result.
    if (row < 0 || static_cast<size_t>(row) >= std::size(kLanguages)) return nullptr;
    return kLanguages[row].code;
}

// The match is exact, including case; an unknown code gives -1, which SettingsFileLanguageCode in
// turn answers with nullptr.
int32_t SettingsFileLanguageRow(std::u16string_view code) {
    for (size_t row = 0; row < std::size(kLanguages); ++row)
        if (code == kLanguages[row].code) return static_cast<int32_t>(row);
    return -1;
}

int LoadDevModeFile(const SetupFile& file, EngraverDevMode& record, std::u16string* foreignSection) {
    std::u16string first;
    file.FirstSection(first);
    const std::u16string section(FieldView(record.Model.Name));
    // Only the first section is compared, so the file has to begin with the section of the
    // record's model. On a mismatch the record stays unchanged and the caller can learn the name
    // that was found.
    if (first != section) {
        // Cut to 31 characters, which with a NUL fills a 32-character name field.
        if (foreignSection) *foreignSection = first.substr(0, 31);
        return kSetupOtherModel;
    }
    // Work on a copy so that a half-read file never reaches the caller's record
    // in a state the rules below have not yet put right.
    EngraverDevMode r = record;
    ReadNumberKeys(file, section, kLeadingKeys, std::size(kLeadingKeys), r);
    char16_t rasterDir = 0;
    // A letter other than these three is ignored and the record keeps its direction.
    if (ReadSetupChar(file, section, u"RasterDir", 0, rasterDir) &&
        (rasterDir == u'B' || rasterDir == u'E' || rasterDir == u'W'))
        r.RasterDir = rasterDir;
    ReadNumberKeys(file, section, kMachineKeys, std::size(kMachineKeys), r);
    int64_t printDir = 0;
    // The range alone would admit the numbers between the two letters, such as 70, so both values
    // are tested by name. That extra test is why this key is read apart from the tables.
    if (ReadSetupInt(file, section, kPrintDirKey.name, 0, kPrintDirKey.low, kPrintDirKey.high, printDir) &&
        (printDir == 'D' || printDir == 'U'))
        kPrintDirKey.set(r, printDir);
    ReadIntList(file, section, u"3DPwrCalib", 0, 1000, r.ThreeDPwrCalib);
    ReadNumberKeys(file, section, kShoulderKeys, std::size(kShoulderKeys), r);
    // Each key carries 16 entries, so the profile length has to be a multiple of 16; otherwise the
    // last block would run past the end of the array.
    for (int first = 0; first < kShoulderProfileLength; first += 16)
        ReadIntList(file, section, ProfileKeyName(first), 0, 1000, r.Shoulder.ShoulderProfile, first, 16);
    std::u16string text;
    if (ReadSetupString(file, section, u"ShoulderName", 0, 32, text))
        CopyToField(r.Shoulder.ShoulderName, text);
    ReadNumberKeys(file, section, kResolutionKeys, std::size(kResolutionKeys), r);
    ReadNumberKeys(file, section, kFlagKeys, std::size(kFlagKeys), r);

    // Has to follow the flag keys, which may just have changed Rotary. Orientation 1 survives only
    // with Rotary set, a generation of at most 6 and no pulsed laser; it uses the Model data as it
    // was before the lookup below.
    if (r.Model.Generation > 6 || r.Model.PulsedLaser != 0 || r.Rotary == 0) r.dm.dmOrientation = 2;
    const bool landscape = r.dm.dmOrientation == 2;
    // Puts the longer side in dmPaperLength for landscape and in dmPaperWidth otherwise. With
    // PageWidth 1200 and PageHeight 2400, landscape swaps them to length 2400 and width 1200,
    // while portrait leaves them alone. Equal sides come out the same either way.
    if (landscape == (r.dm.dmPaperLength < r.dm.dmPaperWidth))
        std::swap(r.dm.dmPaperLength, r.dm.dmPaperWidth);

    // The name is copied out first because the lookup is handed r.Model, the very structure the
    // name is stored in. The lookup also needs DualHeadInstalled, so it comes after the flag keys.
    char16_t modelName[32];
    CopyToField(modelName, FieldView(r.Model.Name));
    LookupMachineModel(modelName, &r.Model, r.DualHeadInstalled != 0);

    for (const PenKey& key : kPenKeys) {
        ReadFields(file, section, key.name, kPenCount, kNumberFieldLimit,
                   [&](size_t i, const std::u16string& field) {
                       int64_t v = 0;
                       if (NumberField(field, key.low, key.high, v)) key.set(r.Pens[i], v);
                   });
    }
    ReadFields(file, section, u"PenColorName", kPenCount, kPenNameFieldLimit,
               [&](size_t i, const std::u16string& field) { CopyToField(r.Pens[i].Name, field); });
    // Runs after the pen keys so that it catches speeds from the file as well as those the record
    // already had. In portrait a speed of 4000 becomes 2500.
    for (int i = 0; i < kPenCount; ++i) {
        if (!landscape && r.Pens[i].Speed > kPortraitSpeedLimit) r.Pens[i].Speed = kPortraitSpeedLimit;
    }

    // Unlike most keys, a missing or unknown language does not keep the record's old value but
    // falls back to offset 0, "ENG".
    r.LanguageOffset = 0;
    if (ReadSetupString(file, section, u"Language", 0, 32, text))
        for (const LanguageCode& language : kLanguages)
            if (text == language.code) r.LanguageOffset = language.offset;

    if (r.DitherType > DitherThreshold) r.DitherType = DitherThreshold;
    // A rotor the resolution rules cannot use makes the file unreadable
    // rather than a record with nonsense resolutions.
    const bool scan = SetScanResolution(r, ResolutionFromFile(r.DPI));
    const bool line = SetLineResolution(r, ResolutionFromFile(r.LPI));
    if (!scan || !line) return kSetupCannotOpen;
    // The only place where the caller's record is written; each earlier return leaves it as it
    // was.
    record = r;
    return kSetupLoaded;
}

// Writes the keys in the order the load reads them, under the section name the load expects. A
// failed write does not stop the others, so false can mean a partly written file.
bool SaveDevModeFile(SetupFile& file, const EngraverDevMode& r) {
    const std::u16string section(FieldView(r.Model.Name));
    bool ok = WriteNumberKeys(file, section, kLeadingKeys, std::size(kLeadingKeys), r);
    // Stored as a letter, whereas PrintDir goes through the number table and appears as 68 or 85.
    ok = WriteSetupChar(file, section, u"RasterDir", 0, static_cast<char16_t>(r.RasterDir)) && ok;
    ok = WriteNumberKeys(file, section, kMachineKeys, std::size(kMachineKeys), r) && ok;
    ok = WriteNumberKeys(file, section, &kPrintDirKey, 1, r) && ok;
    ok = WriteIntList(file, section, u"3DPwrCalib", r.ThreeDPwrCalib) && ok;
    ok = WriteNumberKeys(file, section, kShoulderKeys, std::size(kShoulderKeys), r) && ok;
    for (int first = 0; first < kShoulderProfileLength; first += 16)
        ok = WriteIntList(file, section, ProfileKeyName(first), r.Shoulder.ShoulderProfile, first, 16) && ok;
    ok = WriteSetupField(file, section, u"ShoulderName", 0, FieldView(r.Shoulder.ShoulderName)) && ok;
    ok = WriteNumberKeys(file, section, kResolutionKeys, std::size(kResolutionKeys), r) && ok;
    ok = WriteNumberKeys(file, section, kFlagKeys, std::size(kFlagKeys), r) && ok;
    // One key per setting, with the value of each pen as one field: pen i is field i, matching the
    // index the load uses.
    for (const PenKey& key : kPenKeys)
        ok = WriteFields(file, section, key.name, kPenCount,
                         [&](size_t i) { return Decimal(key.get(r.Pens[i])); }) &&
             ok;
    ok = WriteFields(file, section, u"PenColorName", kPenCount,
                     [&](size_t i) { return std::u16string(FieldView(r.Pens[i].Name)); }) &&
         ok;
    // Preset so that an offset missing from the table is still saved as a code the load knows;
    // 4000 gives "DEU", and 4001 gives "ENG".
    const char16_t* language = u"ENG";
    for (const LanguageCode& code : kLanguages)
        if (code.offset == r.LanguageOffset) language = code.code;
    ok = WriteSetupField(file, section, u"Language", 0, language) && ok;
    return ok;
}

}  // namespace klv
