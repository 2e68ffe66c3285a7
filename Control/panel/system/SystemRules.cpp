/*
 * Holds the system page's decisions as functions without shared mutable state. Queue size and
 * tuning texts go through ParseLeadingNumber, after which each caller applies its own range rule:
 * the queue size is clamped, while an out-of-range tuning is refused. Lens and model lookups use
 * fixed tables and switches in which 0 or an empty text means no match. DecideHotKey turns a key
 * and the engraver's condition into an outcome that the caller carries out.
 */
#include "Control/panel/system/SystemRules.h"

#include <cstdio>
#include <cstdlib>

namespace klv {
namespace {

constexpr int32_t kFamilyBrx = 1, kFamilyTbr = 2, kFamilyZrv = 3, kFamilyGxa = 5, kFamily6 = 6;

// "%u" / "%d" as the C library reads them: leading blanks, an optional sign,
// digits; false when no digit follows.
bool ParseLeadingNumber(const std::u16string& text, bool allowSign, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The digit must follow the sign directly, so "- 5" fails. Text after the digits is ignored:
    // "12abc" reads as 12.
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
    constexpr int64_t kSaturate = int64_t{1} << 40;  // far above anything the page accepts
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // Clamped after every digit, so the next multiplication by ten stays far inside 64 bits
        // however long the text is.
        if (v > kSaturate) v = kSaturate;
    }
    if (negative && !allowSign) {
        // "%u" of a negative number wraps to a huge value: shown as the maximum.
        value = v == 0 ? 0 : kSaturate;
        return true;
    }
    value = negative ? -v : v;
    return true;
}

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

}  // namespace

uint32_t ReadQueueSize(const std::u16string& text, uint32_t current) {
    int64_t value = 0;
    // Only an unparsable text keeps the current size. "-5" parses as a huge value and ends up at
    // 2000.
    if (!ParseLeadingNumber(text.substr(0, kCacheSizeTextChars), false, value)) return current;
    if (value < kCacheSizeMin) return kCacheSizeMin;
    if (value > kCacheSizeMax) return kCacheSizeMax;
    return static_cast<uint32_t>(value);
}

bool SpinQueueSize(uint32_t value, bool up, uint32_t& result) {
    // Signed and wider than the input, so a step down from 0 gives -1 and is refused instead of
    // wrapping to a large size.
    const int64_t next = static_cast<int64_t>(value) + (up ? 1 : -1);
    if (next < kCacheSizeMin || next > kCacheSizeMax) return false;
    result = static_cast<uint32_t>(next);
    return true;
}

bool ReadTuning(const std::u16string& text, int32_t& value) {
    int64_t read = 0;
    // On failure the caller's value stays untouched; 31 is refused, not cut to 30.
    if (!ParseLeadingNumber(text, true, read) || read < kTuningMin || read > kTuningMax) return false;
    value = static_cast<int32_t>(read);
    return true;
}

int32_t SpinTuning(int32_t value, bool up) {
    const int32_t next = value + (up ? 1 : -1);
    // A start value outside the range is pulled in by a single step: from 100, one down gives 30.
    return next < kTuningMin ? kTuningMin : next > kTuningMax ? kTuningMax : next;
}

std::u16string TuningText(int32_t value, bool enabled) {
    if (!enabled) return {};
    // Clamping comes before the negation below, which would overflow for the smallest int32_t.
    // This limit is wider than the range ReadTuning accepts, so a value such as 100 is still shown
    // as it is.
    if (value < -kTuningShownLimit) value = -kTuningShownLimit;
    if (value > kTuningShownLimit) value = kTuningShownLimit;
    const std::string digits = std::to_string(value > 0 ? value : -value);
    return Ascii(value > 0 ? ("+" + digits).c_str() : value < 0 ? ("-" + digits).c_str() : "0");
}

std::u16string LensName(int32_t lensType, bool metric) {
    static const char* const kInches[] = {"1.5\"", "2.0\"", "2.5\"", "3.0\"", "QZLTA", "4.0\""};
    static const char* const kMillimetres[] = {"38.1 mm", "50.8 mm", "63.5 mm",
                                               "76.2 mm", "QZLTA",   "101.6 mm"};
    if (lensType < 1 || lensType > 6) return {};
    return Ascii((metric ? kMillimetres : kInches)[lensType - 1]);
}

// The ids are not in ascending order (1076 is type 5, 1078 is type 4), so the type comes from the
// position in the list and not from arithmetic on the id.
int32_t LensTypeOfRadio(int controlId) {
    for (int i = 0; i < 6; ++i)
        if (kLensRadios[i] == controlId) return i + 1;
    return 0;
}

// Families 2, 5 and 6 share template 922, so a template id alone does not identify the family.
int ModelDialogTemplate(int32_t family) {
    switch (family) {
    case kFamilyBrx: return 921;
    case kFamilyTbr:
    case kFamilyGxa:
    case kFamily6: return 922;
    case kFamilyZrv: return 930;
    default: return 0;
    }
}

uint32_t ModelDialogCaptionId(int32_t family) {
    switch (family) {
    case kFamilyBrx:
    case kFamilyGxa: return 2177;  // "BRX Series"
    case kFamilyTbr: return 2176;  // "TBR Series"
    case kFamilyZrv: return 2175;  // "ZRV Series"
    default: return 0;
    }
}

// Radio ids are unique across the rows, but label ids are not: 1241 and 1243 occur under both 921
// and 922, so a label has to be looked up together with its template. The row count must agree
// with kModelChoices, as missing rows would be filled with zeros and a null area.
const ModelChoice kModelChoiceTable[kModelChoices] = {
    {922, 1229, 65, 1239, u"16 x 12"}, {922, 1228, 50, 1238, u"16 x 12"}, {922, 1230, 51, 1240, u"24 x 12"},
    {921, 1221, 12, 1241, u"24 x 12"}, {921, 1223, 21, 1243, u"24 x 18"}, {921, 1225, 23, 1245, u"32 x 18"},
    {921, 1227, 25, 1249, u"32 x 18"}, {930, 1185, 38, 1177, u"36 x 24"}, {930, 1186, 40, 1178, u"48 x 24"},
    {922, 1231, 60, 1241, u"24 x 12"}, {922, 1232, 62, 1242, u"24 x 18"}, {922, 1233, 64, 1243, u"32 x 18"},
};

std::u16string ModelLabel(const std::u16string& name, const char16_t* area) {
    return name + u"  (" + area + u")";
}

FocusWindow FocusWindowOf(int32_t lensType) {
    constexpr int32_t kWindowMils = 100;
    const int32_t high = lensType == 6 ? -1500 : lensType == 4 ? -500 : 500;
    return {high - kWindowMils, high};
}

std::u16string FormatFocusHeight(int32_t mils, bool metric) {
    const bool negative = mils < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest int32_t.
    const uint32_t size = negative ? 0u - static_cast<uint32_t>(mils) : static_cast<uint32_t>(mils);
    char text[32];
    if (metric) {
        // mils x 0.254 is tenths of a millimetre: rounded, then whole millimetres.
        const uint64_t tenths = (static_cast<uint64_t>(size) * 254 + 500) / 1000;
        // The second step cuts: 500 mils are 127 tenths and show as "12 mm".
        std::snprintf(text, sizeof text, "%s%u mm", negative ? "-" : "", static_cast<unsigned>(tenths / 10));
    } else {
        // The last digit of the mils is cut and the hundredths keep their leading zero, so 1059
        // shows as 1.05.
        std::snprintf(text, sizeof text, "%s%u.%02u\"", negative ? "-" : "", size / 1000, (size % 1000) / 10);
    }
    return Ascii(text);
}

HotKeyOutcome DecideHotKey(ServiceKey key, const HotKeyFacts& facts) {
    // The order of the tests matters: a running action overrides everything, and readiness is
    // checked before the family. On family 2, kAfPoint1 gives kNothing while the engraver is not
    // ready and kBriefly once it is.
    if (facts.busy) return HotKeyOutcome::kIgnored;
    const bool needsReady = key != ServiceKey::kModelChange;
    if (needsReady && !facts.ready) return HotKeyOutcome::kNothing;
    switch (key) {
    case ServiceKey::kAutofocusTeach:
        return facts.family == kFamilyBrx ? HotKeyOutcome::kNothing : HotKeyOutcome::kRun;
    case ServiceKey::kAfPoint1:
    case ServiceKey::kAfPoint2:
        return facts.family == kFamilyZrv ? HotKeyOutcome::kRun : HotKeyOutcome::kBriefly;
    // Model change, cold start and focus reading do not depend on the family.
    default: return HotKeyOutcome::kRun;
    }
}

}  // namespace klv
