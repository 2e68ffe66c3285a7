/*
 * Converts the alignment dialog's values between typed or stored text, whole-number units and the
 * words of a fire request. Lengths are kept in mils and power and time in tenths, so fractions
 * exist only while text is read or a length is shown in millimetres. The Read functions write
 * their result only after every check has passed, whereas ParseTargets fills the targets as it
 * goes. The functions work on the caller's values; only a FireCountdown keeps state from one call
 * to the next.
 */
#include "Control/panel/align/AlignmentModel.h"

#include <cstdio>
#include <cstdlib>

#include "common/framework/Numeric.h"

namespace klv::align {
namespace {

constexpr uint32_t kMilsPerThousand = 1000;
constexpr double kMmPerMil = 0.0254;
constexpr double kMilsPerInch = 1000.0;
constexpr uint32_t kMilsPerTenthInch = 100;
constexpr double kTenths = 10.0;
// Typed numbers are read from at most this many characters.
constexpr size_t kNumberChars = 15;
constexpr uint32_t kFreqList[] = {2, 5, 10};
constexpr size_t kFreqCount = sizeof kFreqList / sizeof kFreqList[0];
constexpr uint32_t kMsPerTenthSecond = 100;

std::u16string Widen(const char* text) {
    std::u16string out;
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong
    // 16-bit unit.
    for (; *text != '\0'; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

// The narrow copy of the first characters of a typed number.
std::string NarrowNumber(const char16_t* text) {
    std::string out;
    // A character outside ASCII becomes '?', which ends the number for the parser instead of being
    // cut down to some unrelated byte.
    for (size_t i = 0; text != nullptr && text[i] != u'\0' && i < kNumberChars; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// "%lf": false when no number starts the text.
bool ScanDouble(const char16_t* text, double& value) {
    const std::string narrow = NarrowNumber(text);
    char* end = nullptr;
    const double read = std::strtod(narrow.c_str(), &end);
    // Only a text with no leading number fails; what follows the number is ignored, so "3.0 %" as
    // FormatPower writes it reads back as 3.0.
    if (end == narrow.c_str()) return false;
    value = read;
    return true;
}

// A whole number within [low, high] from "%lf" times ten.
bool ReadTenths(const char16_t* text, uint32_t low, uint32_t high, uint32_t& out) {
    double value = 0;
    if (!ScanDouble(text, value)) return false;
    const int32_t tenths = RoundToInt(value * kTenths);
    // The comparison is signed so that a negative entry falls below low instead of wrapping to a
    // huge value; "2.5" becomes 25, "-1" becomes -10 and is refused.
    if (tenths < static_cast<int32_t>(low) || tenths > static_cast<int32_t>(high)) return false;
    out = static_cast<uint32_t>(tenths);
    return true;
}

// The limits are applied after the step, so a value that starts outside them is pulled in: with
// low 9, stepping 5 up gives 6 and then 9. That counts as a change, even with direction 0.
bool StepWithin(uint32_t& value, int direction, uint32_t low, uint32_t high) {
    const uint32_t before = value;
    if (direction > 0 && value < high) ++value;
    if (direction < 0 && value > low) --value;
    if (value < low) value = low;
    if (value > high) value = high;
    return value != before;
}

uint32_t Clamp(uint32_t value, uint32_t low, uint32_t high) {
    return value < low ? low : value > high ? high : value;
}

bool InFreqList(uint32_t freq) {
    for (uint32_t f : kFreqList)
        if (f == freq) return true;
    return false;
}

// sscanf's way with the point text: literals match exactly, a blank matches
// any run of blanks, "%d" takes an optional sign and digits.
class PointScanner {
public:
    explicit PointScanner(const char16_t* text) : at_(text) {}
    bool Literal(char16_t c) {
        // A blank also matches no blanks at all, so this branch cannot fail.
        if (c == u' ') {
            SkipBlanks();
            return true;
        }
        if (*at_ != c) return false;
        ++at_;
        return true;
    }
    bool Number(uint32_t& out) {
        SkipBlanks();
        const char16_t* p = at_;
        bool negative = false;
        if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
        if (*p < u'0' || *p > u'9') return false;
        int64_t value = 0;
        // Once the value exceeds INT32_MAX, further digits are passed over but not added, which
        // keeps the 64-bit sum from overflowing however long the digit run is.
        for (; *p >= u'0' && *p <= u'9'; ++p)
            if (value <= INT32_MAX) value = value * 10 + (*p - u'0');
        at_ = p;
        // As "%d" stores into the unsigned field: the 32-bit pattern.
        out = static_cast<uint32_t>(static_cast<int32_t>(negative ? -value : value));
        return true;
    }

private:
    void SkipBlanks() {
        while (*at_ == u' ' || *at_ == u'\t' || *at_ == u'\n' || *at_ == u'\r') ++at_;
    }
    const char16_t* at_;
};

}  // namespace

void OpeningTargets(uint32_t width, uint32_t height, Targets& targets) {
    DefaultsTargets(width, height, targets);
    // Only the bottom row, indexes 6 to 8, moves: in a field 12000 high it sits at 10000 instead
    // of 11000.
    for (size_t column = 0; column < 3; ++column) targets[6 + column].y = height - kOpeningBottomMarginMils;
}

void DefaultsTargets(uint32_t width, uint32_t height, Targets& targets) {
    // A field of 24000 by 12000 gives columns 1000, 12000, 23000 and rows 1000, 6000, 11000, so
    // index 4 is the centre. The subtraction is unsigned, so each side must be at least the
    // margin.
    const uint32_t xs[3] = {kTargetMarginMils, width / 2, width - kTargetMarginMils};
    const uint32_t ys[3] = {kTargetMarginMils, height / 2, height - kTargetMarginMils};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column) targets[row * 3 + column] = {xs[column], ys[row]};
}

std::u16string TargetsValueName(uint32_t width, uint32_t height) {
    char name[48];
    // Division drops the part below 1000 mils, so fields 24000 and 24900 wide share the same width
    // in the name.
    std::snprintf(name, sizeof name, "Align%ux%u", width / kMilsPerThousand, height / kMilsPerThousand);
    return Widen(name);
}

// Each coordinate is written as soon as it is read, and the first mismatch ends the parse:
// "0:[500,600] 1:[700" sets target 0 fully, gives target 1 a new x with its old y, and leaves the
// rest alone.
void ParseTargets(const char16_t* text, Targets& targets) {
    if (text == nullptr) return;
    PointScanner scan(text);
    for (size_t i = 0; i < kTargetCount; ++i) {
        if (i > 0 && !scan.Literal(u' ')) return;
        uint32_t index = 0;
        if (!scan.Number(index) || index != i) return;  // the format's own index must be there
        if (!scan.Literal(u':') || !scan.Literal(u'[')) return;
        if (!scan.Number(targets[i].x)) return;
        if (!scan.Literal(u',') || !scan.Number(targets[i].y) || !scan.Literal(u']')) return;
    }
}

std::u16string FormatTargets(const Targets& targets) {
    std::u16string out;
    for (size_t i = 0; i < kTargetCount; ++i) {
        char part[64];
        // Printed signed to mirror PointScanner::Number, so any 32-bit pattern survives being
        // stored and read again.
        std::snprintf(part, sizeof part, "%s%u:[%d,%d]", i > 0 ? " " : "", static_cast<unsigned>(i),
                      static_cast<int>(targets[i].x), static_cast<int>(targets[i].y));
        out += Widen(part);
    }
    return out;
}

FiringSettings ClampStoredFiring(uint32_t power, uint32_t tenthSecs, uint32_t freqKhz, uint32_t laser) {
    FiringSettings firing;
    firing.power = Clamp(power, kMinPower, kMaxPower);
    firing.tenthSecs = Clamp(tenthSecs, kMinTenthSecs, kMaxTenthSecs);
    firing.freqKhz = InFreqList(freqKhz) ? freqKhz : kFreqList[kFreqCount - 1];
    firing.laser = laser <= kLaserBottom ? laser : kLaserBoth;
    return firing;
}

uint32_t FiredLaser(const FiringSettings& firing, bool hasLaserChoice) {
    return hasLaserChoice ? firing.laser : kLaserBoth;
}

bool ReadPower(const char16_t* text, uint32_t& power) {
    return ReadTenths(text, kMinPower, kMaxPower, power);
}
bool StepPower(uint32_t& power, int direction) { return StepWithin(power, direction, kMinPower, kMaxPower); }
std::u16string FormatPower(uint32_t power) {
    char text[32];
    // Integer division and remainder split the tenths without rounding: 125 prints as "12.5 %".
    std::snprintf(text, sizeof text, "%u.%01u %%", power / 10, power % 10);
    return Widen(text);
}

bool ReadTenthSecs(const char16_t* text, uint32_t& tenthSecs) {
    return ReadTenths(text, kMinTenthSecs, kMaxTenthSecs, tenthSecs);
}
bool StepTenthSecs(uint32_t& tenthSecs, int direction) {
    return StepWithin(tenthSecs, direction, kMinTenthSecs, kMaxTenthSecs);
}
std::u16string FormatTenthSecs(uint32_t tenthSecs) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%01u", tenthSecs / 10, tenthSecs % 10);
    return Widen(text);
}

bool ReadFreq(const char16_t* text, uint32_t& freqKhz) {
    // "%u": digits after blanks; a sign or anything else does not read.
    const std::string narrow = NarrowNumber(text);
    size_t at = narrow.find_first_not_of(" \t");
    // The first digit is checked here because strtoul by itself would accept a sign.
    if (at == std::string::npos || narrow[at] < '0' || narrow[at] > '9') return false;
    const unsigned long value = std::strtoul(narrow.c_str() + at, nullptr, 10);
    // Where unsigned long has 64 bits, the cast would turn 4294967298 into 2; the second test
    // looks at the full value and refuses it.
    if (!InFreqList(static_cast<uint32_t>(value)) || value > kFreqList[kFreqCount - 1]) return false;
    freqKhz = static_cast<uint32_t>(value);
    return true;
}

bool StepFreq(uint32_t& freqKhz, int direction) {
    // Stepping 7 down therefore starts from 10 and gives 5.
    size_t index = kFreqCount - 1;  // a value off the list counts as the last entry
    for (size_t i = 0; i < kFreqCount; ++i)
        if (kFreqList[i] == freqKhz) index = i;
    if (direction > 0 && index + 1 < kFreqCount) freqKhz = kFreqList[index + 1];
    if (direction < 0 && index > 0) freqKhz = kFreqList[index - 1];
    return direction != 0;
}

std::u16string FormatFreq(uint32_t freqKhz, const std::u16string& unit) {
    char text[16];
    std::snprintf(text, sizeof text, "%u ", freqKhz);
    return Widen(text) + unit;
}

void StepLaser(uint32_t& laser, int direction) {
    constexpr uint32_t kUp[3] = {kLaserBottom, kLaserBoth, kLaserTop};    // 0 -> 2 -> 1 -> 0
    constexpr uint32_t kDown[3] = {kLaserTop, kLaserBottom, kLaserBoth};  // 0 -> 1 -> 2 -> 0
    // The tables have three entries, so a choice above 2 is taken as both before it is used as an
    // index.
    const uint32_t from = laser <= kLaserBottom ? laser : kLaserBoth;
    if (direction > 0) laser = kUp[from];
    if (direction < 0) laser = kDown[from];
}

std::u16string FormatAlignLength(uint32_t mils, bool metric) {
    char text[32];
    if (metric) {
        std::snprintf(text, sizeof text, "%umm", static_cast<unsigned>(RoundToInt(mils * kMmPerMil)));
    } else {
        // Digits past the first decimal are lost: 1990 mils shows as 1.9", which would read back
        // as 1900.
        std::snprintf(text, sizeof text, "%0u.%01u\"", mils / kMilsPerThousand,
                      (mils % kMilsPerThousand) / kMilsPerTenthInch);
    }
    return Widen(text);
}

bool ReadCoordinate(const char16_t* text, bool metric, uint32_t limit, uint32_t& mils) {
    double value = 0;
    if (!ScanDouble(text, value)) return false;
    const int32_t read = RoundToInt(metric ? value / kMmPerMil : value * kMilsPerInch);
    // Zero and negatives are refused before the cast to unsigned, and the limit itself is
    // excluded: for 24000 the highest accepted value is 23999.
    if (read <= 0 || static_cast<uint32_t>(read) >= limit) return false;
    mils = static_cast<uint32_t>(read);
    return true;
}

FireRequest PackFire(const FiringSettings& firing, uint32_t laser) {
    // The longest burst, 250 tenths, is 25000 ms and fits the low 16 bits. The default settings
    // pack to 0x000A001E and 0x000005DC (10 kHz over power 30, laser 0 over 1500 ms).
    const uint32_t ms = firing.tenthSecs * kMsPerTenthSecond;
    return {(firing.freqKhz & 0xFFFF) << 16 | (firing.power & 0xFFFF),
            (laser & 0xFFFF) << 16 | (ms & 0xFFFF)};
}

FireCountdown::Step FireCountdown::Poll(uint32_t nowMs) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms.
    const uint32_t elapsedMs = nowMs - startMs_;
    const uint32_t elapsedSeconds = elapsedMs / kMsPerSecond;
    Step step{false, 0, elapsedMs >= tenthSecs_ * kMsPerTenth};
    if (step.over) return step;
    // shownSeconds_ holds elapsed seconds but starts at the burst's whole seconds, so a first poll
    // at 0 already differs and shows a caption. For 15 tenths the captions are 1 at the start and
    // 0 after 1000 ms, and the burst is over at 1500 ms. Under one second both are 0, so no
    // caption is asked for.
    if (elapsedSeconds != shownSeconds_) {
        shownSeconds_ = elapsedSeconds;
        const uint32_t whole = tenthSecs_ / kTenthsPerSecond;
        step.showCaption = true;
        step.seconds = whole > elapsedSeconds ? whole - elapsedSeconds : 0;
    }
    return step;
}

}  // namespace klv::align
