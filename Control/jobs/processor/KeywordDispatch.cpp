// Recognising keyword records and applying each one to the job settings.
#include <cstdio>
#include <cstring>
#include <limits>

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobKeywords.h"

namespace klv {
namespace {

// Limits what is looked up, not what is skipped: a longer run of letters is still passed over
// whole.
constexpr size_t kMaxWordLength = 127;
// Counted from '(' to ')', so an argument can have up to 126 characters.
constexpr size_t kMaxBracketDistance = 127;

// Payload positions, counted from the keyword's first letter: behind the
// keyword, its arguments and the NUL. The pens record names its count of 8.
constexpr size_t kPensPayloadAt = PayloadOffset(KwPens, "(8)");
// The count argument starts right behind the keyword, at its opening bracket.
constexpr size_t kPensCountAt = JobKeywords[KwPens].size();
constexpr size_t kPowerTablePayloadAt = PayloadOffset(KwPowerTable, "()");
constexpr size_t kPowerThreeDeeAt = PayloadOffset(KwPowerThreeDee, "()");
constexpr size_t kShoulderPayloadAt = PayloadOffset(KwShoulder, "()");
constexpr size_t kJobNameWTextAt = PayloadOffset(KwJobNameW, "()");
// Pins the computed offsets: a keyword whose length changes stops the build here instead of
// shifting where its payload is read.
static_assert(kPensPayloadAt == 8 && kPowerTablePayloadAt == 13 && kPowerThreeDeeAt == 16 &&
              kShoulderPayloadAt == 11 && kJobNameWTextAt == 11);
constexpr size_t kMaxJobNameLength = 259;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsWordChar(char c) {
    const char u = UpperAscii(c);
    return u >= 'A' && u <= 'Z';
}

// Decimal integer as the C runtime's atoi reads it, saturated instead of
// overflowing.
int32_t Number(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    // Takes at most one sign; a text with no digits behind it gives 0.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        // Capping at 2^32 keeps the next multiplication far inside 64 bits however many digits
        // follow, and still lies beyond both int32 limits. "3000000000" therefore ends as
        // 2147483647.
        if (value > int64_t{1} << 32) value = int64_t{1} << 32;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Looks at the first character only: "1" and "10" are true, while an empty argument or " 1" is
// false.
bool Flag(const char* text) { return text[0] == '1'; }

// The first bytes of a span as a terminated text, so that formatted reads
// never run past the record.
struct BoundedText {
    char text[PJP::kArgTextSize];
    BoundedText(const char* span, size_t length) {
        // Longer spans are cut to leave room for the terminator.
        const size_t n = length < sizeof text - 1 ? length : sizeof text - 1;
        std::memcpy(text, span, n);
        text[n] = '\0';
    }
};

}  // namespace

// Splits the text into runs of ASCII letters and returns the index of the first run the keyword
// table knows. Digits, brackets and binary bytes separate runs. The position is written only on a
// hit; callers use it to hand ApplyKeyword a text that starts at the keyword.
int PJP::FindKeywordAt(const char* text, size_t length, size_t& position) const {
    if (text == nullptr) return -1;
    size_t i = 0;
    while (i < length) {
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < length && IsWordChar(text[end])) ++end;
        const size_t wordLength = end - i < kMaxWordLength ? end - i : kMaxWordLength;
        const int index = findKeywordIndex(std::string_view(text + i, wordLength));
        if (index >= 0) {
            position = i;
            return index;
        }
        // An unknown word is skipped as a whole, so a keyword buried in the middle of a longer run
        // is not tried on its own.
        i = end;
    }
    return -1;
}

int PJP::FindKeyword(const char* text, size_t length) const {
    size_t position = 0;
    return FindKeywordAt(text, length, position);
}

// Takes what lies between the first '(' and the last ')', so inner brackets survive: "(part (2))"
// gives "part (2)". When no usable pair exists the argument is left empty, which the numeric cases
// read as 0 or as no value.
void PJP::ExtractArgText(const char* text, size_t length) {
    argText[0] = '\0';
    const void* open = std::memchr(text, '(', length);
    if (open == nullptr) return;
    size_t close = length;
    while (close > 0 && text[close - 1] != ')') --close;
    if (close == 0) return;
    const size_t closeAt = close - 1;
    const size_t openAt = static_cast<size_t>(static_cast<const char*>(open) - text);
    // Refuses a ')' that comes before the '(' and also pairs too far apart, as when a binary
    // payload happens to contain a bracket byte. This bounds the copy below.
    if (closeAt == 0 || closeAt <= openAt || closeAt - openAt > kMaxBracketDistance) return;
    const size_t n = closeAt - openAt - 1;
    std::memcpy(argText, text + openAt + 1, n);
    argText[n] = '\0';
}

// Applies one keyword record to the settings, pens or tables. The text must start at the keyword's
// first letter, because payload offsets count from there. True tells ParseHeader that the header
// is over, which only the pen colour and scan keywords do; false covers applied, ignored and
// invalid keywords alike.
bool PJP::ApplyKeyword(int index, const char* text, size_t length) {
    if (index < 0 || index >= kJobKeywordCount || text == nullptr) return false;
    ExtractArgText(text, length);
    // A payload is copied only when the record holds all of it.
    const auto payload = [&](size_t at, size_t size, void* target) {
        // The first test protects the subtraction: with length 10 and at 13, length - at would
        // wrap to a huge number and let the copy through.
        if (length < at || length - at < size) return;
        std::memcpy(target, text + at, size);
    };
    const auto scanUnsigned = [&](uint32_t& field) {
        unsigned value = 0;
        // An argument without a number keeps the field's earlier value.
        if (std::sscanf(argText, "%u", &value) == 1) field = value;
    };
    const auto unlessZero = [&](int32_t& field) {
        const int32_t value = Number(argText);
        // Zero also stands for a missing or unreadable argument, so the current setting stays in
        // both cases.
        if (value != 0) field = value;
    };
    JobSettings& s = settings;
    switch (index) {
    case KwComment:
    case KwJobData:
    case KwDisableLaser: break;
    case KwDitherType: s.ditherType = Number(argText); break;
    case KwDualHead: s.dualHead = Flag(argText); break;
    case KwEnhanceContrast: scanUnsigned(s.enhanceContrast); break;
    case KwEnhanceDefinition: scanUnsigned(s.enhanceDefinition); break;
    case KwEnhanceDensity: scanUnsigned(s.enhanceDensity); break;
    case KwExhaustFactor: {
        // Goes through an unsigned local because the scan helper takes an unsigned field, while
        // this setting is signed.
        uint32_t exhaust = static_cast<uint32_t>(s.exhaustFactor);
        scanUnsigned(exhaust);
        s.exhaustFactor = static_cast<int32_t>(exhaust);
        break;
    }
    case KwFieldHeight: s.fieldHeight = Number(argText); break;
    case KwFieldWidth: s.fieldWidth = Number(argText); break;
    case KwFixtureHeight: s.fixtureHeight = Number(argText); break;
    case KwFixtureType: s.fixtureType = Number(argText); break;
    case KwImageDensity: unlessZero(s.imageDensity); break;
    case KwMachineId: unlessZero(s.machineId); break;
    case KwMaxSpeed: unlessZero(s.maxSpeed); break;
    case KwMaxZMils: unlessZero(s.maxZMils); break;
    case KwMinSpeed: unlessZero(s.minSpeed); break;
    case KwIntensityAdj: {
        int black = 0, blue = 0, red = 0;
        // All three values must be present in this order. "BLK=10,BLU=5" converts only two, and
        // the locals keep that partial result out of the settings.
        if (std::sscanf(argText, "BLK=%d,BLU=%d,RED=%d", &black, &blue, &red) == 3) {
            s.intensityBlack = black;
            s.intensityBlue = blue;
            s.intensityRed = red;
        }
        break;
    }
    case KwInvertColor: s.invertColor = Flag(argText); break;
    case KwMarginEnable: s.marginEnable = Flag(argText); break;
    case KwMirrorPage: s.mirrorPage = Flag(argText); break;
    case KwRasterEnhanced: s.rasterEnhanced = Flag(argText); break;
    case KwTwinbeam: s.twinbeam = Flag(argText); break;
    case KwTexturize: s.texturize = Flag(argText); break;
    case KwUseZPos: s.useZPos = Flag(argText); break;
    case KwJobName: {
        std::u16string name;
        for (const char* c = argText; *c != '\0' && name.size() < kMaxJobNameLength; ++c) {
            // The step through unsigned char prevents sign extension: byte 0xE9 becomes U+00E9,
            // not U+FFE9.
            name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
        jobName = name;
        break;
    }
    case KwJobNameW: {
        // The name must end inside the record; one that does not is refused.
        // Like the narrow form it keeps at most kMaxJobNameLength characters.
        std::u16string name;
        for (size_t at = kJobNameWTextAt; at + 1 < length; at += 2) {
            char16_t c;
            // The text starts at odd offset 11, so its units may be unaligned; memcpy reads them
            // without depending on alignment.
            std::memcpy(&c, text + at, sizeof c);
            if (c == 0) {
                // Stored only once the terminator is found; until then the previous name stays.
                jobName = name;
                break;
            }
            // Past the limit, characters are dropped but the search for the terminator goes on.
            if (name.size() < kMaxJobNameLength) name.push_back(c);
        }
        break;
    }
    case KwMaterialCode: s.materialCode = Number(argText); break;
    case KwMaterialThickness: s.materialThickness = Number(argText); break;
    case KwMechTweak: s.mechTweak = Number(argText); break;
    case KwPrintMode: s.printMode = Number(argText); break;
    case KwRotaryFactor: s.rotaryFactor = Number(argText); break;
    case KwSpiX: s.spiX = Number(argText); break;
    case KwSpiY: s.spiY = Number(argText); break;
    case KwStepDpi: s.stepDpi = Number(argText); break;
    case KwStepLpi: s.stepLpi = Number(argText); break;
    case KwVectOpt: s.vectOpt = Number(argText); break;
    case KwVectScaleX: s.vectScaleX = Number(argText); break;
    case KwVectScaleY: s.vectScaleY = Number(argText); break;
    case KwPenColor: {
        unsigned n = 0;
        const std::string_view word = JobKeywords[KwPenColor];
        const BoundedText record(text, length);
        // The record must begin with the keyword exactly as the table spells it; otherwise the pen
        // stays unchanged.
        if (std::string_view(record.text).substr(0, word.size()) == word &&
            std::sscanf(record.text + word.size(), "(%u)", &n) == 1)
            ChangePen(n);
        // Ends the header even when the pen number could not be read or was out of range.
        return true;
    }
    case KwPens: {
        // A record too short for the whole pen table changes nothing, not even the pen count.
        if (length < kPensPayloadAt || length - kPensPayloadAt < kPensPayloadSize) break;
        unsigned count = 0;
        const BoundedText record(text + kPensCountAt, length - kPensCountAt);
        // The count is kept as announced and may exceed the table, so code that indexes pens must
        // also check kPenCount, as SetPen does.
        if (std::sscanf(record.text, "(%u)", &count) == 1) penCount = count;
        payload(kPensPayloadAt, kPensPayloadSize, pens);
        break;
    }
    case KwPowerTable: payload(kPowerTablePayloadAt, kPowerTablePayloadSize, powerTable); break;
    case KwPowerThreeDee: payload(kPowerThreeDeeAt, kPowerThreeDeePayloadSize, powerThreeDee); break;
    case KwShoulder: payload(kShoulderPayloadAt, kShoulderPayloadSize, &shoulder); break;
    // Stores the character's code, so "A" gives 65 and an empty argument gives 0.
    case KwPrintDir: s.printDir = static_cast<unsigned char>(argText[0]); break;
    case KwRotorCircumference:
        s.rotorCircumference = Number(argText);
        // Records that the stream supplied a value, which the number alone cannot show when it is
        // 0. ParseHeader clears this before each walk.
        s.rotorCircumferenceGiven = true;
        break;
    case KwScan: return true;
    default: break;
    }
    return false;
}

// Copies one entry of the pen table into the active pen state. Speed and power are stored in
// tenths of a percent, so 455 becomes 45.5. A number outside the table leaves the active pen as it
// is.
void PJP::ChangePen(uint32_t n) {
    if (n >= kPenCount) return;
    // Only the first pen selected is remembered. A negative value turns into a huge unsigned one
    // and so counts as not yet set.
    if (static_cast<uint32_t>(pen.firstPen) >= kPenCount) pen.firstPen = static_cast<int32_t>(n);
    const PenSettings& p = pens[n];
    pen.currentMaxSpeedPrcntg = p.Speed / 10.0;
    pen.powerPrcntg = p.Power / 10.0;
    pen.ppi = p.Rate;
    pen.zPosition = p.ZDisp;
    pen.penMode = p.Mode;
    pen.airAssist = p.AirAssist;
    pen.penCommandByte = p.Laser;
    pen.currentPen = static_cast<int32_t>(n);
    std::printf("ChangePen: %d\n", static_cast<int>(n));
}

}  // namespace klv
