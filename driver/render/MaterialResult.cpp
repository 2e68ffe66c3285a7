/*
 * Runs the external material program through the driver host and turns its answer into the
 * settings of the current job. RunMaterialDatabase decides from the run's outcome and the exit
 * code whether the job goes on, and only an accepted answer reaches ApplyMaterialResult, which
 * overwrites the pens and page settings in the DevMode. Each numeric value passes through a table
 * of defaults and limits: an absent key takes its default silently, text that is no number takes
 * the default and is reported, and a number out of range is brought to the nearest limit.
 */
#include "driver/render/MaterialResult.h"

#include <algorithm>
#include <cmath>

#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {
namespace {

// Pens of a materials job.
constexpr int kRasterPen = 0;          // pen 1, black: the engraving
constexpr int kCuttingPen = 1;         // pen 2, red
constexpr int kMarkingPen = 4;         // pen 5, blue
constexpr int32_t kFullScale = 10000;  // per ten thousand, the program's power and speed scale
constexpr int32_t kPowerDivisor = 10;  // to the pens' tenths of a percent
constexpr double kSpeedScale = 0.0001;
constexpr int32_t kDefaultPulses = 500;
constexpr int32_t kZTopMicrons = 101600;  // four inches of Z travel
constexpr double kMilsPerMicron = 0.03937007874015748;
constexpr int32_t kLargestDiameterMicrons = 228600;
constexpr double kDiameterToCircumference = 3.14159265359 * 0.01;  // microns across to 0.1 mm round
constexpr int32_t kEnhanceMax = 1000;
constexpr int32_t kTweakLimit = 15;
constexpr int kCalibrationPoints = 16;
constexpr int32_t kCalibrationMax = 1000;  // tenths of a percent
constexpr int32_t kExitCodeMax = 9999;
// A marker rather than a real limit: the number of profiles is known only at run time, so the
// reader swaps it for the profile count less one. The table's other maxima are positive and cannot
// be mistaken for it.
constexpr int32_t kLastProfile = -1;  // maximum of TaperIndex: the last built-in shoulder profile

// The result file's numeric keys after ExitCode and MaterialName, in the
// order they are read: default, minimum and maximum. Powers and speeds are per
// ten thousand (speeds of the model's top speed), pulse rates per inch, the
// focus offset and the rotary diameter in microns; the others are the
// printer settings' own values.
struct ResultKeyRange {
    const char* key;
    int32_t fallback;
    int32_t minimum;
    int32_t maximum;
};
constexpr ResultKeyRange kResultKeyRanges[] = {
    {"RasterPower", kFullScale, 0, kFullScale},
    {"RasterSpeed", kFullScale, 10, kFullScale},
    {"VectorMarkPower", kFullScale, 0, kFullScale},
    {"VectorMarkSpeed", kFullScale, 10, kFullScale},
    {"VectorMarkPPI", kDefaultPulses, 10, 1000},
    {"VectorCutPower", kFullScale, 0, kFullScale},
    {"VectorCutSpeed", kFullScale, 10, kFullScale},
    {"VectorCutPPI", kDefaultPulses, 10, 1000},
    {"PrintMode", 0, 0, 3},       // the program's modes 0..3
    {"PrintDirection", 0, 0, 1},  // 0 down, 1 up
    {"TaperIndex", 0, 0, kLastProfile},
    {"ZPosMicronsFromTop", kZTopMicrons, 0, kZTopMicrons},
    {"DitherType", 0, 0, 3},
    {"RasterTweak", 0, -kTweakLimit, kTweakLimit},
    {"EnhancedModeEnabled", 0, 0, 1},
    {"EnhancedDefinition", 0, 0, kEnhanceMax},
    {"EnhancedContrast", 0, 0, kEnhanceMax},
    {"EnhancedDensity", 0, 0, kEnhanceMax},
    {"FixtureType", 0, 0, 2},
    {"FixtureRotaryDiameter", 0, 0, kLargestDiameterMicrons},
    {"ExhaustFactor", 0, 0, kFullScale},
};

// A key that is not in the table gets the calibration range 0 .. 1000 without complaint, so keys
// must be spelt exactly as in the table. The fallback row is static because a reference to it is
// returned.
const ResultKeyRange& RangeOf(std::string_view key) {
    for (const ResultKeyRange& row : kResultKeyRanges)
        if (key == row.key) return row;
    static const ResultKeyRange kCalibration{"PwrCal", 0, 0, kCalibrationMax};
    return kCalibration;  // PwrCal0 .. PwrCal15
}

// The program's print modes in the driver's numbering.
int32_t PrintModeOf(int32_t program) {
    switch (program) {
    case 1: return PrintMode3D;
    case 2: return PrintModeRubberStamp;
    case 3: return PrintModeReduction;
    default: return PrintModeMaterialDatabase;
    }
}

void CopyName(char16_t (&field)[128], const std::u16string& text) {
    const size_t n = std::min(text.size(), std::size(field));
    // The whole field is zeroed first, so a shorter name leaves nothing of the previous one behind
    // it.
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy(text.begin(), text.begin() + static_cast<long>(n), field);
}

std::u16string NotNumbersReport(const std::vector<std::string>& keys) {
    std::u16string list;
    for (const std::string& key : keys) {
        if (!list.empty()) list += u", ";
        // Copying character by character widens the key to 16 bits, which is enough because the
        // keys are plain ASCII.
        list.append(key.begin(), key.end());
    }
    return u"The result file of KLVDB.EXE holds values that are not numbers (" + list +
           u").\nTheir defaults are used for this job.";
}

constexpr uint32_t kMsPerMinute = 60 * 1000;

std::u16string BusyReport() {
    // The wait is worked out from the lock's own constant, so the message follows when that
    // constant changes. Division drops any part of a minute.
    const std::string minutes = std::to_string(kMaterialRunLockWaitMs / kMsPerMinute);
    return u"KLVDB.EXE was still busy with another job after " +
           std::u16string(minutes.begin(), minutes.end()) +
           u" minutes.\nThis job is not printed; print it again later.";
}

}  // namespace

// Built once, on the first call, and shared afterwards. A row added to the range table appears
// here by itself, but it affects a job only when ApplyMaterialResult reads it too.
const std::vector<std::string>& MaterialResultKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {"ExitCode", "MaterialName"};
        for (const ResultKeyRange& row : kResultKeyRanges) k.push_back(row.key);
        for (int i = 0; i < kCalibrationPoints; ++i) k.push_back("PwrCal" + std::to_string(i));
        return k;
    }();
    return keys;
}

// Accepts leading spaces and tabs, one sign and then digits, and ignores whatever follows them:
// "7.5" gives 7 and "12abc" gives 12. Without a digit it returns false and leaves `value`
// untouched.
bool ParseResultInteger(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const size_t digitsFrom = i;
    // The magnitude stops growing at 2147483648, so a digit string of any length cannot overflow
    // 64 bits. That is one above INT32_MAX, which lets a negative number reach INT32_MIN; a
    // positive one is cut to INT32_MAX below.
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - u'0'), int64_t{INT32_MAX} + 1);
    if (i == digitsFrom) return false;
    value =
        static_cast<int32_t>(std::clamp<int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
    return true;
}

// Returns 1 when the key is present, even if its text is no number, and 0 when it is absent. The
// fallback is stored as given, without a range check. `notNumbers` may be null when the caller
// does not want damaged keys collected.
int ReadValidatedInt(int32_t& value, const MaterialResult& result, const char* key, int32_t fallback,
                     int32_t minimum, int32_t maximum, std::vector<std::string>* notNumbers) {
    const auto found = result.values.find(key);
    if (found == result.values.end()) {
        value = fallback;
        return 0;
    }
    if (!ParseResultInteger(found->second, value)) {
        value = fallback;
        if (notNumbers) notNumbers->push_back(key);
        return 1;
    }
    ClampToRange(value, minimum, maximum);
    return 1;
}

// Adds the key of each value that was not a number to `notNumbers`. Every key is read once, so
// none is listed twice.
void ApplyMaterialResult(EngraverDevMode& dm, const MaterialResult& result,
                         std::vector<std::string>& notNumbers) {
    dm.SendZPos = 1;
    // All pens are switched off first, so whatever the user had set for other colours cannot print
    // in a materials job. The three pens the job uses are turned on again afterwards, which is why
    // this loop has to come first.
    for (PenSettings& pen : dm.Pens) {
        pen.Speed = 0;
        pen.Power = 0;
        pen.Rate = 0;
        pen.AirAssist = AirManual;
        pen.Mode = PenSkip;
        pen.ModeNormal = PenSkip;
    }
    PenSettings& raster = dm.Pens[kRasterPen];
    PenSettings& cut = dm.Pens[kCuttingPen];
    PenSettings& mark = dm.Pens[kMarkingPen];
    // The result has no pulse rate for engraving, so the raster pen takes the print resolution
    // instead.
    raster.Rate = dm.dm.dmPrintQuality;
    raster.Mode = PenRaster;
    cut.Mode = PenVector;
    mark.Mode = PenVector;

    const auto name = result.values.find("MaterialName");
    // Without a name in the result the field is emptied, so the name of an earlier material does
    // not stay.
    CopyName(dm.MaterialName, name == result.values.end() ? std::u16string() : name->second);

    auto read = [&](const std::string& key) {
        const ResultKeyRange& range = RangeOf(key);
        // Resolves the profile marker: with 5 profiles, TaperIndex may run from 0 to 4.
        const int32_t maximum = range.maximum == kLastProfile ? GetShoulderProfileCount() - 1 : range.maximum;
        int32_t v = 0;
        ReadValidatedInt(v, result, key.c_str(), range.fallback, range.minimum, maximum, &notNumbers);
        return v;
    };
    // Scales a share of the model's top speed and drops the fraction: 2500 per ten thousand of a
    // top speed of 2000 gives 500. Negative results become 0 before the cast, since converting
    // them to unsigned would be undefined.
    auto speed = [&](int32_t perTenThousand) {
        const double v = std::trunc(dm.Model.MaxSpeed * perTenThousand * kSpeedScale);
        return static_cast<uint32_t>(std::max(v, 0.0));
    };
    // Integer division drops the last digit: 7559 per ten thousand becomes 755, or 75.5%.
    raster.Power = read("RasterPower") / kPowerDivisor;
    raster.Speed = speed(read("RasterSpeed"));
    mark.Power = read("VectorMarkPower") / kPowerDivisor;
    mark.Speed = speed(read("VectorMarkSpeed"));
    mark.Rate = read("VectorMarkPPI");
    cut.Power = read("VectorCutPower") / kPowerDivisor;
    cut.Speed = speed(read("VectorCutSpeed"));
    cut.Rate = read("VectorCutPPI");
    dm.PrintMode = PrintModeOf(read("PrintMode"));
    dm.PrintDir = read("PrintDirection") == 1 ? 'U' : 'D';
    LoadShoulderProfile(&dm.Shoulder, read("TaperIndex"));
    // Whole mils, with the fraction dropped: 10000 microns are 393.7 mils and give 393. All three
    // pens get the same height, so the focus does not change between engraving, marking and
    // cutting.
    const int32_t zMils = static_cast<int32_t>(std::trunc(read("ZPosMicronsFromTop") * kMilsPerMicron));
    raster.ZDisp = cut.ZDisp = mark.ZDisp = zMils;
    dm.DitherType = read("DitherType");
    dm.MechTweak = read("RasterTweak");
    dm.Enhanced = read("EnhancedModeEnabled") != 0 ? 1 : 0;
    dm.Definition = read("EnhancedDefinition");
    dm.Contrast = read("EnhancedContrast");
    dm.Density = read("EnhancedDensity");
    dm.FixtureType = read("FixtureType");
    // A diameter of 50000 microns (50 mm) gives 1570.79 and is stored as 1570, a circumference of
    // 157.0 mm.
    dm.RotorCircumference =
        static_cast<int32_t>(std::trunc(read("FixtureRotaryDiameter") * kDiameterToCircumference));
    dm.FilterUtil = read("ExhaustFactor");
    for (int i = 0; i < kCalibrationPoints; ++i) dm.ThreeDPwrCalib[i] = read("PwrCal" + std::to_string(i));
}

// Returns 1 when the job may print with the new settings and 0 when it must stop. The DevMode is
// left alone on every path that returns 0. Without a host no message can be shown, so that case
// ends silently.
int RunMaterialDatabase(PDEV& p) {
    if (!p.pHost) return 0;
    const DriverHost& host = *p.pHost;
    auto show = [&](const char16_t* text, const char16_t* caption, uint32_t icon) {
        host.ShowMessageInUserSession(text, caption, kMsgSystemModal | icon);
    };
    MaterialResult result;
    switch (host.RunMaterialProgram(p, result)) {
    case MaterialProgramRun::Missing:
        show(u"Unable to locate KLVDB.EXE", u"ERROR - missing file", kMsgIconStop);
        return 0;
    case MaterialProgramRun::NotStarted:
        show(u"Printer driver is unable to launch KLVDB.EXE\nPlease re-install.", u"Aborting",
             kMsgIconExclamation);
        return 0;
    case MaterialProgramRun::Busy: show(BusyReport().c_str(), u"ABORT JOB", kMsgIconExclamation); return 0;
    case MaterialProgramRun::Refused:
        show(
            u"The result file of KLVDB.EXE cannot be trusted: the folder KLVPL in the common application "
            u"data "
            u"folder, or its file klvdb.ini, is a link, belongs to another user or is held open.\nThis job "
            u"is "
            u"not printed. An administrator must remove them.",
            u"ABORT JOB", kMsgIconExclamation);
        return 0;
    case MaterialProgramRun::Cancelled: return 0;  // the user cancelled the job: nothing to tell
    case MaterialProgramRun::Answered: break;
    }
    // A missing, unreadable or too low exit code ends up as kMaterialNoResult, because that value
    // is both the default and the minimum. No list is passed for damaged keys, since this outcome
    // has its own message and stops the job.
    int32_t exitCode = kMaterialNoResult;
    ReadValidatedInt(exitCode, result, "ExitCode", kMaterialNoResult, kMaterialNoResult, kExitCodeMax,
                     nullptr);
    if (exitCode == kMaterialNoResult) {
        show(u"NO RESULT FROM KLVDB.EXE", u"ABORT JOB", kMsgIconExclamation);
        return 0;
    }
    if (exitCode == kMaterialSkipped) {
        show(u"You have decided to skip printing this job.", u"Notice", kMsgIconAsterisk);
        return 0;
    }
    if (exitCode != kMaterialAccepted) {
        show(u"UNEXPECTED RESULT FROM KLVDB.EXE", u"ABORT JOB", kMsgIconExclamation);
        return 0;
    }
    // Damaged values do not stop an accepted job: their defaults are already in the DevMode when
    // the message appears, and the result is still 1.
    std::vector<std::string> notNumbers;
    ApplyMaterialResult(p.DevMode, result, notNumbers);
    // A damaged result file is told once, however many of its values are damaged.
    if (!notNumbers.empty()) show(NotNumbersReport(notNumbers).c_str(), u"KLVDB result", kMsgIconExclamation);
    return 1;
}

}  // namespace klv
