/*
 * Converts motion parameters to the texts of a dialog and of an ini section, and typed texts back
 * to limited values. Two rule tables tie control ids to members of MotionParameters; parsing and
 * formatting find the rule by id, and for edits its kind picks the conversion. Editing works on a
 * copy whose dwell limits are in microseconds: load_working_copy converts them on the way in and
 * apply_working_copy on the way out, so neither step can be skipped. A refused entry leaves the
 * copy as it was. Minimum and maximum fields limit each other, so the order in which they are
 * parsed affects the result.
 */
#include "Control/motion/MotionParameterFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Control/motion/MotionDialogIds.h"
#include "common/framework/Numeric.h"

namespace klv {
namespace {

using P = MotionParameters;

constexpr int32_t kNsPerUs = 1000;
constexpr int32_t kUsPerMs = 1000;
constexpr int32_t kFullSpeedPerMille = 1000;  // 100 %
// Brings a typed percentage to per mille: 12.5 times 10 is 125.
constexpr double kTenthsPerPercent = 10.0;

// Dwell limits the dialog takes, us: 400 us is 2.5 in/s at one step per mil,
// 40 ms the slowest step a ramp may start from.
constexpr double kShortestDwellLimitUs = 400;
constexpr double kLongestDwellLimitUs = 40000;
// Ramp times, ms.
constexpr int32_t kShortestMinRampTimeMs = 20;
constexpr int32_t kLongestMaxRampTimeMs = 500;
constexpr double kShortestFixedRampMs = 100;  // manual XY ramp and Z ramp
constexpr double kLongestFixedRampMs = 1500;
// Raster margins, mils.
constexpr int32_t kLongestRasterMarginMils = 3000;
// Ramp factors and S-ramp exponents.
constexpr double kSmallestRampFactor = 1.0;
constexpr double kLargestRampFactor = 100.0;
constexpr double kSmallestExponent = 1.25;
constexpr double kSmallestTwoBeamExponent = 1.0;
constexpr double kLargestExponent = 5.0;
// As an upper limit this leaves std::clamp without effect at the top; parse_real has already
// refused infinite entries.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Selects both the parser and the printer of an edit. A new kind needs a case in parse_edit and in
// format_edit; without them the entry is refused and the text stays empty.
enum class Kind {
    Percent,       // per mille shown as percent
    DelayMs,       // us shown and typed as ms
    FixedRampMs,   // ms, clamped to the rule's range
    DwellUs,       // us, clamped to the rule's range
    TwoBeamDwell,  // us, read-only
    MinRampMs,     // at least the rule's low, at most the partner
    MaxRampMs,     // at least the partner, at most the rule's high
    MinMargin,     // mils, at least 0, at most the partner
    MaxMargin,     // mils, at most the rule's high, at least the partner
    LengthMils,    // mils, any
    Real,          // clamped to [low, high] ("above low" when lowOpen)
};

// One row of the edit table. Real rules set realField and format, the integer kinds set intField,
// and TwoBeamDwell sets neither because its value lives outside the parameters. partner is
// required for the minimum and maximum kinds, which dereference it unchecked.
struct EditRule {
    int id;
    Kind kind;
    int32_t P::*intField = nullptr;
    double P::*realField = nullptr;
    int32_t P::*partner = nullptr;
    double low = 0;
    double high = 0;
    const char* format = nullptr;  // real fields
    // An open bound has no smallest allowed value to clamp to, so an entry at or below it is
    // refused rather than raised.
    bool lowOpen = false;          // the low bound itself is refused
};

constexpr const char* kFactorFormat = "%.3lf";
// Formatting rounds only the text: an exponent typed as 1.754 is stored as typed and shown as
// 1.75.
constexpr const char* kExponentFormat = "%0.2lf";
constexpr const char* kShortFactorFormat = "%0.6lf";

constexpr EditRule percent(int id, int32_t P::*field) { return {id, Kind::Percent, field}; }
constexpr EditRule delay(int id, int32_t P::*field) { return {id, Kind::DelayMs, field}; }
constexpr EditRule fixed_ramp(int id, int32_t P::*field) {
    return {id, Kind::FixedRampMs, field, nullptr, nullptr, kShortestFixedRampMs, kLongestFixedRampMs};
}
constexpr EditRule dwell(int id, int32_t P::*field) {
    return {id, Kind::DwellUs, field, nullptr, nullptr, kShortestDwellLimitUs, kLongestDwellLimitUs};
}
// Only the lower limit is fixed; the upper one is the current maximum, read through partner at
// parse time.
constexpr EditRule min_ramp(int id, int32_t P::*field, int32_t P::*maximum) {
    return {id, Kind::MinRampMs, field, nullptr, maximum, kShortestMinRampTimeMs};
}
// The mirror of min_ramp: the lower limit is the current minimum and only the upper one is fixed.
constexpr EditRule max_ramp(int id, int32_t P::*field, int32_t P::*minimum) {
    return {id, Kind::MaxRampMs, field, nullptr, minimum, 0, kLongestMaxRampTimeMs};
}
constexpr EditRule real(int id, double P::*field, double low, double high, const char* format) {
    return {id, Kind::Real, nullptr, field, nullptr, low, high, format};
}

// Ids must be unique, since find_edit returns the first match. The order here is the one
// motion_edit_ids reports; the order of parsing on OK is a separate list, so a new edit belongs in
// both.
constexpr EditRule kEditRules[] = {
    percent(IDC_MANUAL_SPEED, &P::ManualSpeed),
    percent(IDC_VECT_PEN_UP_SPEED, &P::PenUpSpeedVect),
    percent(IDC_RAST_PEN_UP_SPEED, &P::PenUpSpeedRast),
    percent(IDC_Z_SPEED, &P::ZSpeed),
    delay(IDC_VECT_PEN_UP_DELAY, &P::PenUpDelayVect),
    delay(IDC_RAST_PEN_UP_DELAY, &P::PenUpDelayRast),
    fixed_ramp(IDC_MANUAL_XY_RAMP, &P::ManualXYRamp),
    dwell(IDC_VECT_MAX_DWELL, &P::DmaxVX),
    min_ramp(IDC_VECT_MIN_RAMP_TIME, &P::MinTimeToRampVect, &P::MaxTimeToRampVect),
    max_ramp(IDC_VECT_MAX_RAMP_TIME, &P::MaxTimeToRampVect, &P::MinTimeToRampVect),
    real(IDC_VECT_RAMP_FACTOR, &P::RampFactorVect, kSmallestRampFactor, kLargestRampFactor, kFactorFormat),
    real(IDC_VECT_EXPONENT, &P::ExponentVect, kSmallestExponent, kLargestExponent, kExponentFormat),
    {IDC_TWO_BEAM_MAX_DWELL, Kind::TwoBeamDwell},
    min_ramp(IDC_TWO_BEAM_MIN_RAMP_TIME, &P::MinTimeToRampVectTE, &P::MaxTimeToRampVectTE),
    max_ramp(IDC_TWO_BEAM_MAX_RAMP_TIME, &P::MaxTimeToRampVectTE, &P::MinTimeToRampVectTE),
    real(IDC_TWO_BEAM_RAMP_FACTOR, &P::RampFactorVectTE, kSmallestRampFactor, kLargestRampFactor,
         kFactorFormat),
    real(IDC_TWO_BEAM_EXPONENT, &P::ExponentVectTE, kSmallestTwoBeamExponent, kLargestExponent,
         kExponentFormat),
    dwell(IDC_RAST_MAX_DWELL, &P::DmaxRX),
    dwell(IDC_RAST_PEN_UP_DWELL, &P::DmaxRP),
    min_ramp(IDC_RAST_MIN_RAMP_TIME, &P::MinTimeToRampRast, &P::MaxTimeToRampRast),
    max_ramp(IDC_RAST_MAX_RAMP_TIME, &P::MaxTimeToRampRast, &P::MinTimeToRampRast),
    real(IDC_RAST_RAMP_FACTOR, &P::RampFactorRast, kSmallestRampFactor, kLargestRampFactor, kFactorFormat),
    real(IDC_RAST_EXPONENT, &P::ExponentRast, kSmallestExponent, kLargestExponent, kExponentFormat),
    {IDC_MAX_RAST_MARGIN, Kind::MaxMargin, &P::MaxRastMargin, nullptr, &P::MinRastMargin, 0,
     kLongestRasterMarginMils},
    {IDC_MIN_RAST_MARGIN, Kind::MinMargin, &P::MinRastMargin, nullptr, &P::MaxRastMargin},
    dwell(IDC_Z_MAX_DWELL, &P::DmaxZ),
    fixed_ramp(IDC_Z_RAMP_TIME, &P::TimeToRampZ),
    real(IDC_Z_EXPONENT, &P::ExponentZ, kSmallestExponent, kLargestExponent, kExponentFormat),
    // Not in dialog 913.
    {IDC_SHORT_LENGTH, Kind::LengthMils, &P::ShortLength},
    {IDC_SHORT_FACTOR, Kind::Real, nullptr, &P::KSH, nullptr, 0, 1, kShortFactorFormat, true},
    dwell(IDC_R_MAX_DWELL, &P::DmaxR),
    min_ramp(IDC_R_MIN_RAMP_TIME, &P::MinTimeToRampR, &P::MaxTimeToRampR),
    max_ramp(IDC_R_MAX_RAMP_TIME, &P::MaxTimeToRampR, &P::MinTimeToRampR),
    real(IDC_R_RAMP_FACTOR, &P::RampFactorR, kSmallestRampFactor, kLargestRampFactor, kFactorFormat),
    real(IDC_R_EXPONENT, &P::ExponentR, kSmallestExponent, kLargestExponent, kExponentFormat),
    real(IDC_PULSE_WIDTH_FACTOR, &P::PulseWidthFactor, 1.0, kUnbounded, kFactorFormat),
};

struct ComboRule {
    int id;
    uint8_t P::*field;
};

// Besides the lookup by id, apply_working_copy walks this table to store the power indices, so a
// row added here is also written back. The printed list in motion_print_entries is separate.
constexpr ComboRule kComboRules[] = {
    {IDC_SHORT_POWER_X, &P::SHPIX},
    {IDC_SHORT_POWER_Y, &P::SHPIY},
    {IDC_VECT_CONST_POWER_X, &P::CPVX},
    {IDC_VECT_CONST_POWER_Y, &P::CPVY},
    {IDC_VECT_RAMP_POWER_X, &P::RPVX},
    {IDC_VECT_RAMP_POWER_Y, &P::RPVY},
    {IDC_MANUAL_POWER_X, &P::CPMX},
    {IDC_MANUAL_POWER_Y, &P::CPMY},
    {IDC_RAST_CONST_POWER_X, &P::CPRX},
    {IDC_RAST_CONST_POWER_Y, &P::CPRY},
    {IDC_RAST_AIR_CONST_POWER_X, &P::CPRXA},
    {IDC_RAST_AIR_CONST_POWER_Y, &P::CPRYA},
    {IDC_RAST_RAMP_POWER_X, &P::RPRX},
    {IDC_RAST_RAMP_POWER_Y, &P::RPRY},
    {IDC_RAST_AIR_RAMP_POWER_X, &P::RPRXA},
    {IDC_RAST_AIR_RAMP_POWER_Y, &P::RPRYA},
    {IDC_Z_POWER, &P::CPVZ},
};

// OK's order: the six dwell limits, the short factor and length, the power
// combos, pen-up speeds and delays, each ramp-time pair minimum first, the Z
// ramp, the five exponents, the pulse width factor, the manual and Z speeds
// and the raster margins minimum first.
constexpr int kOkParseOrder[] = {
    IDC_VECT_MAX_DWELL,
    IDC_TWO_BEAM_MAX_DWELL,
    IDC_RAST_MAX_DWELL,
    IDC_RAST_PEN_UP_DWELL,
    IDC_Z_MAX_DWELL,
    IDC_R_MAX_DWELL,
    IDC_SHORT_FACTOR,
    IDC_SHORT_LENGTH,
    IDC_SHORT_POWER_X,
    IDC_SHORT_POWER_Y,
    IDC_VECT_CONST_POWER_X,
    IDC_VECT_CONST_POWER_Y,
    IDC_VECT_RAMP_POWER_X,
    IDC_VECT_RAMP_POWER_Y,
    IDC_MANUAL_POWER_X,
    IDC_MANUAL_POWER_Y,
    IDC_RAST_CONST_POWER_X,
    IDC_RAST_CONST_POWER_Y,
    IDC_RAST_AIR_CONST_POWER_X,
    IDC_RAST_AIR_CONST_POWER_Y,
    IDC_RAST_RAMP_POWER_X,
    IDC_RAST_RAMP_POWER_Y,
    IDC_RAST_AIR_RAMP_POWER_X,
    IDC_RAST_AIR_RAMP_POWER_Y,
    IDC_Z_POWER,
    IDC_VECT_PEN_UP_SPEED,
    IDC_VECT_PEN_UP_DELAY,
    IDC_RAST_PEN_UP_SPEED,
    IDC_RAST_PEN_UP_DELAY,
    IDC_VECT_MIN_RAMP_TIME,
    IDC_VECT_MAX_RAMP_TIME,
    IDC_TWO_BEAM_MIN_RAMP_TIME,
    IDC_TWO_BEAM_MAX_RAMP_TIME,
    IDC_RAST_MIN_RAMP_TIME,
    IDC_RAST_MAX_RAMP_TIME,
    IDC_R_MIN_RAMP_TIME,
    IDC_R_MAX_RAMP_TIME,
    IDC_Z_RAMP_TIME,
    IDC_VECT_EXPONENT,
    IDC_TWO_BEAM_EXPONENT,
    IDC_RAST_EXPONENT,
    IDC_Z_EXPONENT,
    IDC_R_EXPONENT,
    IDC_PULSE_WIDTH_FACTOR,
    IDC_MANUAL_SPEED,
    IDC_Z_SPEED,
    IDC_MIN_RAST_MARGIN,
    IDC_MAX_RAST_MARGIN,
};

// Runs at compile time and takes the length from the table, so the id lists cannot drift from the
// rules.
template <typename Rule, size_t N>
constexpr std::array<int, N> ids_of(const Rule (&rules)[N]) {
    std::array<int, N> ids{};
    for (size_t i = 0; i < N; ++i) ids[i] = rules[i].id;
    return ids;
}
constexpr auto kComboIds = ids_of(kComboRules);
constexpr auto kEditIds = ids_of(kEditRules);

// Returns null for an id that is not an edit; callers test for that before using the rule.
const EditRule* find_edit(int id) {
    for (const EditRule& rule : kEditRules)
        if (rule.id == id) return &rule;
    return nullptr;
}

const ComboRule* find_combo(int id) {
    for (const ComboRule& rule : kComboRules)
        if (rule.id == id) return &rule;
    return nullptr;
}

// The text as ASCII; any other character ends a number as it would in the
// C runtime's conversions.
std::string narrow(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // The replacement is neither a digit nor a blank, so a number followed by a non-ASCII letter
    // still parses up to that letter, and a non-ASCII digit does not count as one.
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
    return out;
}

// Each char becomes one UTF-16 unit, which is right only for ASCII text.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Also used for the ini lines. The characters are compared directly, so the locale has no
// influence.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "%u" and "%d": leading blanks, a sign, digits; what follows is ignored.
// Values beyond 32 bits saturate. negative reports a minus sign.
bool parse_integer(std::u16string_view text, int64_t& value, bool& negative) {
    const std::string s = narrow(text);
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t first = i;
    // Lies above both 32-bit limits, so callers can still see the overflow, yet is small enough
    // that ten times it plus a digit fits in 64 bits. Capping after each digit therefore keeps an
    // entry of any length from overflowing.
    constexpr int64_t kSaturated = int64_t(1) << 33;
    int64_t magnitude = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        magnitude = std::min(kSaturated, magnitude * 10 + (s[i] - '0'));
    // Without a digit there is no number: an empty text, "abc" and a lone "-" are refused, while
    // "12.7" gives 12 and "20 ms" gives 20. The texts shown with a unit can thus be parsed again.
    if (i == first) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// "%u" with negative entries refused (the C runtime would wrap them into
// huge values); saturated at the 32-bit maximum.
bool parse_unsigned(std::u16string_view text, uint32_t& value) {
    int64_t v = 0;
    bool negative = false;
    // The sign is tested apart from the value, so "-0" is refused too.
    if (!parse_integer(text, v, negative) || negative) return false;
    value = static_cast<uint32_t>(std::min<int64_t>(v, std::numeric_limits<uint32_t>::max()));
    return true;
}

bool parse_signed(std::u16string_view text, int32_t& value) {
    int64_t v = 0;
    bool negative = false;
    if (!parse_integer(text, v, negative)) return false;
    // Limits before the cast: 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648.
    value = static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

// "%lf"; infinities and NaN are refused, since no limit can hold them.
bool parse_real(std::u16string_view text, double& value) {
    const std::string s = narrow(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // end equal to begin means that no number was found. An entry such as 1e999 overflows to
    // infinity in strtod and is refused here, as is a typed "nan". Trailing text is ignored, so
    // "80.0%" reads as 80.
    if (end == begin || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string printf_text(const char* format, double value) {
    char text[64];
    // snprintf never writes past the buffer and always ends the text; a result longer than 63
    // characters is cut.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Prints as "%u" would, so a negative value appears as a large number: -1 gives 4294967295.
std::string unsigned_text(int32_t value) { return std::to_string(static_cast<uint32_t>(value)); }

std::string ms_text(int32_t ms) { return unsigned_text(ms) + " ms"; }

// Splits the per mille value into whole percent and one decimal: 125 gives "12.5%", 800 gives
// "80.0%" and 5 gives "0.5%". Only full speed is written without a decimal.
std::string percent_text(int32_t perMille) {
    if (perMille == kFullSpeedPerMille) return "100%";
    const uint32_t v = static_cast<uint32_t>(perMille);
    return std::to_string(v / 10) + "." + std::to_string(v % 10) + "%";
}

std::string mils_text(int32_t mils) { return unsigned_text(mils) + (mils == 1 ? " mil" : " mils"); }

// Compares as double, which holds each 32-bit value exactly, and limits before the cast. The
// bounds themselves must fit in 32 bits.
int32_t clamp_int(int64_t value, double low, double high) {
    return static_cast<int32_t>(std::clamp<double>(static_cast<double>(value), low, high));
}

// ns to us for the working copy and back, without leaving 32 bits.
int32_t dwell_us(int32_t ns) { return ns / kNsPerUs; }
// The product is formed in 64 bits and then limited. dwell_us drops the fraction, so the way there
// and back loses what is below a microsecond: 2500999 ns becomes 2500 us and returns as 2500000
// ns.
int32_t dwell_ns(int32_t us) {
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t(us) * kNsPerUs, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// True means the field was written, perhaps with a limited value, so the text from format_edit can
// differ from what was typed. False means nothing was changed.
bool parse_edit(const EditRule& rule, MotionWorkingCopy& copy, std::u16string_view text) {
    P& p = copy.values;
    switch (rule.kind) {
    case Kind::Percent: return parse_percent(text, p.*rule.intField);
    case Kind::DelayMs: {
        uint32_t ms = 0;
        if (!parse_unsigned(text, ms)) return false;
        // The cap comes before the multiplication so that the size of the entry cannot overflow
        // the product. Typing 20 stores 20000.
        p.*rule.intField = static_cast<int32_t>(std::min(ms, kLongestPenUpDelayMs)) * kUsPerMs;
        return true;
    }
    case Kind::FixedRampMs:
    case Kind::DwellUs: {
        uint32_t v = 0;
        if (!parse_unsigned(text, v)) return false;
        // Out-of-range entries are moved to the nearest limit, not refused: a ramp of 50 ms
        // becomes 100, a dwell of 100000 us becomes 40000.
        p.*rule.intField = clamp_int(v, rule.low, rule.high);
        // The two-beam dwell has no input of its own and must follow the limited vector value, not
        // the typed one.
        if (rule.id == IDC_VECT_MAX_DWELL) copy.TwoBeamMaxDwell = p.DmaxVX;
        return true;
    }
    // Refused whatever the text is, so a false for this control says nothing about the entry. It
    // stays in the OK order all the same.
    case Kind::TwoBeamDwell: return false;
    case Kind::MinRampMs: {
        uint32_t v = 0;
        if (!parse_unsigned(text, v)) return false;
        const int64_t atLeast = std::max<int64_t>(v, static_cast<int64_t>(rule.low));
        // The partner is applied last and wins over the fixed low. With a maximum of 80, typing 10
        // gives 20 and typing 120 gives 80. The maximum used is the one in the copy at this
        // moment, not one still waiting to be parsed.
        p.*rule.intField = static_cast<int32_t>(std::min<int64_t>(atLeast, p.*rule.partner));
        return true;
    }
    case Kind::MaxRampMs: {
        uint32_t v = 0;
        if (!parse_unsigned(text, v)) return false;
        const int64_t atLeast = std::max<int64_t>(v, p.*rule.partner);
        // Here the fixed high wins. With a minimum of 40, typing 30 gives 40 and typing 900 gives
        // 500.
        p.*rule.intField = static_cast<int32_t>(std::min<int64_t>(atLeast, static_cast<int64_t>(rule.high)));
        return true;
    }
    case Kind::MinMargin: {
        int32_t v = 0;
        if (!parse_signed(text, v)) return false;
        // Margins are read as signed numbers, so "-5" becomes 0 instead of being refused. With a
        // maximum of 750, typing 900 gives 750.
        p.*rule.intField = std::min(std::max(v, 0), p.*rule.partner);
        return true;
    }
    case Kind::MaxMargin: {
        int32_t v = 0;
        if (!parse_signed(text, v)) return false;
        // The minimum is applied last: with a minimum of 100, typing 50 gives 100 and typing 5000
        // gives 3000.
        p.*rule.intField = std::max(std::min(v, static_cast<int32_t>(rule.high)), p.*rule.partner);
        return true;
    }
    case Kind::LengthMils: {
        uint32_t v = 0;
        if (!parse_unsigned(text, v)) return false;
        p.*rule.intField = static_cast<int32_t>(std::min<uint32_t>(v, std::numeric_limits<int32_t>::max()));
        return true;
    }
    case Kind::Real: {
        double v = 0;
        if (!parse_real(text, v)) return false;
        // Applies to the short factor, whose range is above 0 up to 1: typing 0 is refused, typing
        // 1.5 gives 1.
        if (rule.lowOpen && v <= rule.low) return false;
        p.*rule.realField = std::clamp(v, rule.low, rule.high);
        return true;
    }
    }
    return false;
}

// The counterpart of parse_edit, reading values in the units of the working copy. Its units are
// ignored when the text is parsed again.
std::string format_edit(const EditRule& rule, const MotionWorkingCopy& copy) {
    const P& p = copy.values;
    switch (rule.kind) {
    case Kind::Percent: return percent_text(p.*rule.intField);
    // Whole milliseconds only: 20500 us is shown as 20 ms.
    case Kind::DelayMs: return ms_text(p.*rule.intField / kUsPerMs);
    case Kind::FixedRampMs:
    case Kind::MinRampMs:
    case Kind::MaxRampMs: return ms_text(p.*rule.intField);
    case Kind::DwellUs: return unsigned_text(p.*rule.intField) + " uSec";
    // Comes from the copy itself, since MotionParameters has no such member in the rules.
    case Kind::TwoBeamDwell: return unsigned_text(copy.TwoBeamMaxDwell) + " uSec";
    case Kind::MinMargin:
    case Kind::MaxMargin: return mils_text(p.*rule.intField);
    case Kind::LengthMils: return unsigned_text(p.*rule.intField) + " mil";
    case Kind::Real: return printf_text(rule.format, p.*rule.realField);
    }
    return std::string();
}

std::string power_text(uint8_t index) { return "TBL" + std::to_string(index); }

}  // namespace

// Copies all the parameters and then converts the dwell limits from the originals. An extra dwell
// limit must join this list and the one in apply_working_copy, or it would be off by a factor of
// 1000.
MotionWorkingCopy load_working_copy(const MotionParameters& params) {
    MotionWorkingCopy copy;
    copy.values = params;
    P& v = copy.values;
    for (int32_t P::*dwellLimit : {&P::DmaxVX, &P::DmaxRX, &P::DmaxMX, &P::DmaxZ, &P::DmaxR, &P::DmaxRP})
        v.*dwellLimit = dwell_us(params.*dwellLimit);
    // Taken after the conversion, so it is in microseconds as well.
    copy.TwoBeamMaxDwell = v.DmaxVX;
    return copy;
}

// Writes back only the members listed below. Others, such as StepsPerMil or MaxVelVect, keep what
// params holds now, even if it changed while the copy was open. DmaxMX is converted on loading but
// not returned, and TwoBeamMaxDwell is not stored because it only mirrors DmaxVX.
void apply_working_copy(const MotionWorkingCopy& copy, bool printToFile, bool vectorCsvEnable,
                        MotionParameters& params) {
    const P& c = copy.values;
    for (int32_t P::*dwellLimit : {&P::DmaxVX, &P::DmaxRX, &P::DmaxRP, &P::DmaxZ, &P::DmaxR})
        params.*dwellLimit = dwell_ns(c.*dwellLimit);
    params.KSH = c.KSH;
    for (const ComboRule& rule : kComboRules) params.*rule.field = c.*rule.field;
    for (int32_t P::*field : {&P::ShortLength,
                              &P::PenUpSpeedVect,
                              &P::PenUpDelayVect,
                              &P::PenUpSpeedRast,
                              &P::PenUpDelayRast,
                              &P::ManualSpeed,
                              &P::ZSpeed,
                              &P::MinTimeToRampVect,
                              &P::MaxTimeToRampVect,
                              &P::MinTimeToRampVectTE,
                              &P::MaxTimeToRampVectTE,
                              &P::MinTimeToRampRast,
                              &P::MaxTimeToRampRast,
                              &P::MinTimeToRampR,
                              &P::MaxTimeToRampR,
                              &P::TimeToRampZ,
                              &P::ManualXYRamp,
                              &P::MinRastMargin,
                              &P::MaxRastMargin,
                              &P::CurveSpeedMax})
        params.*field = c.*field;
    // The curve and KZ values have no edit rule, so they return as they were loaded into the copy.
    for (double P::*field :
         {&P::RampFactorRast, &P::RampFactorVect, &P::RampFactorVectTE, &P::RampFactorR, &P::ExponentVect,
          &P::ExponentVectTE, &P::ExponentRast, &P::ExponentZ, &P::ExponentR, &P::PulseWidthFactor,
          &P::CurveDegree1, &P::CurveDegree2, &P::KZ0, &P::KZ1, &P::KZ2})
        params.*field = c.*field;
    // The check boxes arrive as arguments; the values of these two members in the copy are
    // ignored.
    params.PrintToFile = printToFile;
    params.VectorCsvEnable = vectorCsvEnable;
}

// The range is tested before the cast to uint8_t, as 256 would otherwise turn into 0 and pass for
// the first choice.
std::u16string power_choice_text(int index) {
    return index >= 0 && index < kMotionPowerChoices ? widen(power_text(static_cast<uint8_t>(index)))
                                                     : std::u16string();
}

// The spans refer to constant tables with static storage, so they stay valid for the whole run.
std::span<const int> motion_combo_ids() { return kComboIds; }
std::span<const int> motion_edit_ids() { return kEditIds; }
std::span<const int> motion_ok_parse_order() { return kOkParseOrder; }

bool is_motion_combo(int controlId) { return find_combo(controlId) != nullptr; }
bool is_motion_edit(int controlId) { return find_edit(controlId) != nullptr; }
bool is_read_only_motion_edit(int controlId) { return controlId == IDC_TWO_BEAM_MAX_DWELL; }
// Names the control whose text goes stale when this one is parsed, because parse_edit changes both
// values; 0 means there is none.
int motion_edit_follower(int controlId) {
    return controlId == IDC_VECT_MAX_DWELL ? IDC_TWO_BEAM_MAX_DWELL : 0;
}

bool select_motion_power(MotionWorkingCopy& copy, int controlId, int index) {
    const ComboRule* rule = find_combo(controlId);
    if (!rule || index < 0 || index >= kMotionPowerChoices) return false;
    copy.values.*rule->field = static_cast<uint8_t>(index);
    return true;
}

// Returns -1 for an id that is not a power combo, which no stored index can equal.
int motion_power_index(const MotionWorkingCopy& copy, int controlId) {
    const ComboRule* rule = find_combo(controlId);
    return rule ? copy.values.*rule->field : -1;
}

bool parse_motion_field(MotionWorkingCopy& copy, int controlId, std::u16string_view text) {
    const EditRule* rule = find_edit(controlId);
    return rule && parse_edit(*rule, copy, text);
}

std::u16string format_motion_field(const MotionWorkingCopy& copy, int controlId) {
    const EditRule* rule = find_edit(controlId);
    return rule ? widen(format_edit(*rule, copy)) : std::u16string();
}

std::u16string format_percent(int32_t perMille) { return widen(percent_text(perMille)); }

bool parse_percent(std::u16string_view text, int32_t& perMille) {
    double percentValue = 0;
    if (!parse_real(text, percentValue) || percentValue < 0) return false;
    const int32_t v = RoundToInt(percentValue * kTenthsPerPercent);
    // Tested after rounding, so 0 and an entry as small as 0.01 are refused, the latter being only
    // 0.1 per mille. There is no way to enter a speed of zero.
    if (v <= 0) return false;
    // Anything above 100 % becomes full speed: 150 gives 1000.
    perMille = std::min(v, kFullSpeedPerMille);
    return true;
}

// Lists the copy as it stands, including edits not yet applied. The blanks at the end of many keys
// belong to the key: set_ini_section compares keys untrimmed, so removing one would add a second
// line to an existing file instead of replacing the old one.
std::vector<MotionPrintEntry> motion_print_entries(const MotionWorkingCopy& copy) {
    const P& p = copy.values;
    std::vector<MotionPrintEntry> out;
    auto add = [&out](const char* key, std::string value) { out.push_back({key, std::move(value)}); };
    add("Short Length ", unsigned_text(p.ShortLength));
    add("K Short ", printf_text("%0.6lf", p.KSH));
    const std::pair<const char*, uint8_t> powers[] = {
        {"SHPIX", p.SHPIX}, {"SHPIY", p.SHPIY},  {"CPVX ", p.CPVX}, {"CPVY ", p.CPVY},
        {"RPVX ", p.RPVX},  {"RPVY ", p.RPVY},   {"CPRX ", p.CPRX}, {"CPRXA ", p.CPRXA},
        {"CPRY ", p.CPRY},  {"CPRYA ", p.CPRYA}, {"RPRX ", p.RPRX}, {"RPRXA ", p.RPRXA},
        {"RPRY ", p.RPRY},  {"RPRYA ", p.RPRYA}, {"CPMX ", p.CPMX}, {"CPMY ", p.CPMY},
        {"CPVZ ", p.CPVZ},
    };
    // An index outside the choices yields no entry, so a line already in the file keeps its old
    // value.
    for (const auto& [key, index] : powers)
        if (index < kMotionPowerChoices) add(key, power_text(index));
    add("Vect Pen Up Speed ", percent_text(p.PenUpSpeedVect));
    add("Vect Pen Up Delay ", ms_text(p.PenUpDelayVect / kUsPerMs));
    const std::pair<const char*, int32_t> rampTimes[] = {
        {"Min Vect Time To Ramp ", p.MinTimeToRampVect}, {"Min Vect Time To Ramp TE", p.MinTimeToRampVectTE},
        {"Max Vect Time To Ramp ", p.MaxTimeToRampVect}, {"Max Vect Time To Ramp TE", p.MaxTimeToRampVectTE},
        {"Min Rast Time To Ramp ", p.MinTimeToRampRast}, {"Max Rast Time To Ramp ", p.MaxTimeToRampRast},
        {"Min R Time To Ramp ", p.MinTimeToRampR},       {"Max R Time To Ramp ", p.MaxTimeToRampR},
    };
    for (const auto& [key, ms] : rampTimes) add(key, ms_text(ms));
    const std::pair<const char*, double> reals[] = {
        {"Ramp Factor Rast ", p.RampFactorRast},
        {"Ramp Factor Vect ", p.RampFactorVect},
        {"Ramp Factor R ", p.RampFactorR},
        {"Exponent Vect ", p.ExponentVect},
        {"Exponent Rast ", p.ExponentRast},
        {"Exponent Z ", p.ExponentZ},
        {"Exponent R ", p.ExponentR},
        {"Pulse Width Factor ", p.PulseWidthFactor},
    };
    // Six decimals, more than the dialog shows: an exponent of 1.75 is printed as 1.750000.
    for (const auto& [key, value] : reals) add(key, printf_text("%lf", value));
    add("Rast Pen Up Speed ", percent_text(p.PenUpSpeedRast));
    add("Rast Pen Up Delay ", ms_text(p.PenUpDelayRast / kUsPerMs));
    add("Z Speed ", percent_text(p.ZSpeed));
    const std::pair<const char*, int32_t> counts[] = {
        {"ManualXYRamp", p.ManualXYRamp}, {"TimeToRampZ", p.TimeToRampZ},
        {"Max Dwell VX  ", p.DmaxVX},     {"Max Dwell VX  TW and TE", copy.TwoBeamMaxDwell},
        {"Max Dwell RX  ", p.DmaxRX},     {"Pen Up Dwell RX  ", p.DmaxRP},
        {"Max Dwell Z  ", p.DmaxZ},       {"Max Dwell R  ", p.DmaxR},
    };
    // Plain numbers without a unit: milliseconds for the two ramps, microseconds for the dwell
    // limits.
    for (const auto& [key, value] : counts) add(key, unsigned_text(value));
    add("ManualSpeed ", percent_text(p.ManualSpeed));
    add("ZSpeed ", percent_text(p.ZSpeed));
    add("MaxRastMargin ", unsigned_text(p.MaxRastMargin));
    for (const auto& [key, value] :
         {std::pair{"KZ0 ", p.KZ0}, std::pair{"KZ1 ", p.KZ1}, std::pair{"KZ2 ", p.KZ2}})
        add(key, printf_text("%0.6lf", value));
    return out;
}

namespace {

bool same_text_any_case(std::string_view a, std::string_view b) {
    // The equal length lets one index serve both texts below. Only the letters A to Z are folded.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A leading bracket is enough to end the section before it, even if the closing one is missing;
// is_section asks for both.
bool is_section_line(std::string_view line) {
    line = trim_blanks(line);
    return !line.empty() && line.front() == '[';
}

bool is_section(std::string_view line, std::string_view section) {
    line = trim_blanks(line);
    // The length test keeps size() - 2 from wrapping. Blanks around the brackets are ignored, but
    // those inside count as part of the name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
           same_text_any_case(line.substr(1, line.size() - 2), section);
}

bool is_key_line(std::string_view line, std::string_view key) {
    const size_t equals = line.find('=');
    return equals != std::string_view::npos && same_text_any_case(line.substr(0, equals), key);
}

}  // namespace

// Returns the whole text with the entries set in one section, which is created at the end if
// absent. Lines that match no entry keep their content and order, though line ends become CR LF.
// Running it again with the same entries changes nothing more.
std::string set_ini_section(std::string_view text, std::string_view section,
                            const std::vector<MotionPrintEntry>& entries) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Both kinds of line end are accepted; the CR is dropped here because the output adds its
        // own.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // Steps over the newline, so a text that ends in one does not yield an extra empty line.
        start = end + 1;
    }
    size_t header = 0;
    while (header < lines.size() && !is_section(lines[header], section)) ++header;
    if (header == lines.size()) {
        std::string line = "[";
        line.append(section).append("]");
        lines.push_back(std::move(line));
    }
    for (const MotionPrintEntry& entry : entries) {
        const std::string line = entry.key + "=" + entry.value;
        // Sought anew for each entry, since an insertion lengthens the section. The header index
        // stays valid because lines are only inserted after it.
        size_t end = header + 1;
        while (end < lines.size() && !is_section_line(lines[end])) ++end;
        size_t at = header + 1;
        while (at < end && !is_key_line(lines[at], entry.key)) ++at;
        // Only the first line with the key is replaced; a later one with the same key stays.
        if (at < end) {
            lines[at] = line;
            continue;
        }
        // After the section's last non-blank line, so a blank line before the
        // next section stays where it was.
        size_t insert = end;
        while (insert > header + 1 && trim_blanks(lines[insert - 1]).empty()) --insert;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace klv
