/*
 * Turns the manual focus position and the automation delay from stored integers into edit text,
 * reads typed text back, and steps both values for spinners. A focus text goes through
 * ParseDecimal into millionths of the shown unit and then through RoundedQuotient into whole mils,
 * so no floating point is involved. Delays are held in milliseconds but are shown, read and
 * stepped in whole seconds. The functions share no state: the caller passes in the current value
 * and keeps the result. Two small tests on the presence word decide which option groups appear.
 */
#include "Control/panel/system/FamilySystemRules.h"

#include <string>

#include "Control/autoport/AutoPortConfig.h"
#include "Control/panel/system/FamilyDiagsRules.h"

namespace klv {
namespace {

constexpr int64_t kMilsPerInch = 1000;
// Millionths of a millimetre (or of an inch) per mil, for the integer
// reading of a decimal text: 0.0254 mm and 0.001 inch.
constexpr int64_t kMicroMmPerMil = 25400, kMicroInchPerMil = 1000;
constexpr int kFractionDigits = 6;
// Hundredths of a millimetre per 100 mils: 254 (0.0254 mm per mil).
constexpr int64_t kCentiMmPer100Mils = 254, kHundred = 100;

std::u16string Digits(uint64_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Integer division truncates toward zero, so half the denominator is added to the magnitude and
// the sign is put back afterwards: -254 / 100 becomes -((254 + 50) / 100) = -3. The denominator
// must be positive.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
    const int64_t half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

// A "%lf"-like decimal: blanks, a sign, digits, a point and digits, in
// millionths. False when no digit comes.
bool ParseDecimal(const std::u16string& text, int64_t& millionths) {
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    constexpr int64_t kLargest = int64_t{1} << 40;  // far beyond any table, no overflow
    int64_t whole = 0, fraction = 0;
    int digits = 0, fractionDigits = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits)
        if (whole < kLargest) whole = whole * 10 + (text[at] - u'0');
    if (at < text.size() && text[at] == u'.') {
        for (++at; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits)
            if (fractionDigits < kFractionDigits) {
                fraction = fraction * 10 + (text[at] - u'0');
                ++fractionDigits;
            }
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "." or a lone sign is not.
    if (digits == 0) return false;
    // Scales a short fraction up to millionths: "1.5" leaves 5 after one digit, and five more
    // steps make it 500000. Digits after the sixth were dropped without rounding.
    for (; fractionDigits < kFractionDigits; ++fractionDigits) fraction *= 10;
    const int64_t value = whole * 1000000 + fraction;
    millionths = negative ? -value : value;
    return true;
}

}  // namespace

std::u16string FocusPositionText(int32_t mils, bool metric, bool enabled) {
    if (!enabled) return {};
    if (metric) {
        const int64_t hundredths = RoundedQuotient(int64_t{mils} * kCentiMmPer100Mils, kHundred);
        const uint64_t magnitude = static_cast<uint64_t>(hundredths < 0 ? -hundredths : hundredths);
        const std::u16string cents = Digits(magnitude % 100);
        // The sign comes from the rounded value because the whole part can be 0 and would lose it:
        // -1 mil is -3 hundredths, shown as "-0.03 mm".
        return (hundredths < 0 ? u"-" : u"") + Digits(magnitude / 100) + u"." +
               (cents.size() < 2 ? u"0" + cents : cents) + u" mm";
    }
    const uint32_t value = static_cast<uint32_t>(mils);
    std::u16string thousandths = Digits(value % kMilsPerInch);
    while (thousandths.size() < 3) thousandths.insert(thousandths.begin(), u'0');
    return Digits(value / kMilsPerInch) + u"." + thousandths + u"\"";
}

int32_t ReadFocusPosition(const std::u16string& text, bool metric, int32_t limit, int32_t current) {
    int64_t millionths = 0;
    if (!ParseDecimal(text, millionths)) return current;
    const int64_t mils = RoundedQuotient(millionths, metric ? kMicroMmPerMil : kMicroInchPerMil);
    // Tested after rounding, so a small non-zero entry also becomes 1: 0.01 mm is 10000
    // millionths, less than half of 25400.
    if (mils == 0) return 1;
    return static_cast<int32_t>(mils < limit ? mils : limit);
}

int32_t SpinFocusPosition(int32_t mils, bool up, int32_t limit) {
    // Widened to 64 bits so that a step from the largest int32_t cannot overflow before the clamp.
    // Unlike a typed entry, a step can arrive at 0.
    const int64_t next = int64_t{mils} + (up ? 1 : -1);
    return static_cast<int32_t>(next < 0 ? 0 : next > limit ? limit : next);
}

std::u16string DelayText(uint32_t delayMs, const std::u16string& secondsWord) {
    return Digits(delayMs / kMillisecondsPerSecond) + u" " + secondsWord;
}

uint32_t ReadDelay(const std::u16string& text, uint32_t currentMs) {
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    uint64_t seconds = 0;
    const size_t first = at;
    // Once the value passes the maximum, further digits are consumed but not added, so a long
    // entry cannot overflow and still ends up at the maximum.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        if (seconds <= kAutoDelayMaxSeconds) seconds = seconds * 10 + static_cast<uint64_t>(text[at] - u'0');
    // Comparing positions tells a typed 0 from a text without digits. A sign is not skipped, so
    // "-5" keeps the current delay.
    if (at == first) return currentMs;
    if (seconds > kAutoDelayMaxSeconds) seconds = kAutoDelayMaxSeconds;
    return static_cast<uint32_t>(seconds) * kMillisecondsPerSecond;
}

uint32_t SpinDelay(uint32_t delayMs, bool up) {
    // The part second is dropped before the step, so the result is a whole number of seconds. The
    // signed type lets a step down from 0 reach -1 and be clamped instead of wrapping.
    const int64_t seconds = int64_t{delayMs / kMillisecondsPerSecond} + (up ? 1 : -1);
    const int64_t kept = seconds < 0 ? 0 : seconds > kAutoDelayMaxSeconds ? kAutoDelayMaxSeconds : seconds;
    return static_cast<uint32_t>(kept) * kMillisecondsPerSecond;
}

bool ShowsExhaustAirflow(int32_t family, uint16_t presence) { return HasExhaustSensor(family, presence); }

bool ShowsAutomationPort(uint16_t presence) { return (presence & kDevAutoPort) != 0; }

}  // namespace klv
