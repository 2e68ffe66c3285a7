/*
 * Builds the text of each job stream token, a keyword followed by its arguments in parentheses,
 * and spools it as one record. Most writers go through SpoolFormatted, while UTF-16 names that
 * must become bytes go through SpoolNarrowed. Both use the same pbWorkBuffer, so each token
 * overwrites the text of the one before, and both pass the result to WriteTokenRecord through a
 * SpoolSink. Binary data such as the power table, the pens or the wide job title travels beside
 * the text as the record's payload. Scan lines bypass the work buffer and go to WriteScanRecord.
 */
#include "driver/render/TokenWriters.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "common/base/Utf16.h"
#include "common/jobstream/JobKeywords.h"
#include "common/jobstream/JobRecords.h"
#include "common/jobstream/RunLength.h"
#include "driver/render/Pdev.h"
#include "driver/render/SpoolBuffer.h"

namespace klv {
namespace {

// Puts the keyword and its formatted arguments into the work buffer and
// spools the token record.
int SpoolFormatted(PDEV& pdev, JobKeyword keyword, const void* payload, uint32_t payloadLength,
                   const char* argumentsFormat, ...) {
    if (!pdev.pbWorkBuffer) return 0;
    const std::string_view word = JobKeywords[keyword];
    // Keeps at least one byte free after the keyword. With a longer keyword the unsigned
    // subtraction in the vsnprintf size would wrap to a huge room.
    if (word.size() >= kWorkBufferSize) return 0;
    std::memcpy(pdev.pbWorkBuffer, word.data(), word.size());
    va_list args;
    va_start(args, argumentsFormat);
    const int arguments =
        std::vsnprintf(pdev.pbWorkBuffer + word.size(), kWorkBufferSize - word.size(), argumentsFormat, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, not what it wrote. A sum equal to the
    // buffer size therefore already means that the last character gave way to the terminating
    // null, and such cut text is refused instead of spooled. The payload never enters the buffer
    // and does not count here.
    if (arguments < 0 || word.size() + static_cast<uint32_t>(arguments) >= kWorkBufferSize) return 0;
    // The terminating null is left out, so the record's text ends with the closing parenthesis.
    const size_t length = word.size() + static_cast<size_t>(arguments);
    SpoolSink sink(pdev);
    return WriteTokenRecord(sink, std::string_view(pdev.pbWorkBuffer, length), payload, payloadLength) ? 1
                                                                                                       : 0;
}

// The runtime's wide-to-narrow conversion of "%S" in the C locale: characters
// up to 0xFF pass as bytes, the rest cannot be shown and become '?'. The text
// is read only within its field (`capacity` characters).
int SpoolNarrowed(PDEV& pdev, JobKeyword keyword, const char16_t* text, size_t capacity, size_t limit) {
    if (!text || !pdev.pbWorkBuffer) return 0;
    // Looks at most one character past the limit, which is enough to tell a name that is too long
    // from one that just fits. With a capacity of 300 and a limit of 255 it stops at 256, and the
    // next line refuses the name. A capacity within the limit can never be refused there.
    const size_t length = BoundedLength(text, capacity < limit + 1 ? capacity : limit + 1);
    if (length > limit) return 0;
    const std::string_view word = JobKeywords[keyword];
    // Counts the two parentheses and one spare byte: a 7-letter keyword with a 10-character name
    // asks for 20 bytes and writes 19.
    if (word.size() + length + 3 > kWorkBufferSize) return 0;
    char* out = pdev.pbWorkBuffer;
    std::memcpy(out, word.data(), word.size());
    size_t n = word.size();
    out[n++] = '(';
    for (size_t i = 0; i < length; ++i) {
        // Each UTF-16 unit gives exactly one byte, which is what the size check above relies on.
        // U+00E9 passes as the byte E9, U+20AC becomes one '?', and a surrogate pair becomes two.
        out[n++] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    }
    out[n++] = ')';
    SpoolSink sink(pdev);
    return WriteTokenRecord(sink, std::string_view(out, n)) ? 1 : 0;
}

}  // namespace

// A line of 0 pixels is a valid record without payload ("SCAN(32,48,e,0,0)").
int SpoolScanToken(PDEV& pdev, int32_t x, int32_t y, char direction, const uint8_t* pixels, uint32_t count) {
    // A null pointer is accepted only for a line of 0 pixels.
    if (!pixels && count > 0) return 0;
    const EngraverDevMode& dm = pdev.DevMode;
    const bool landscape = dm.dm.dmOrientation == 2;
    // Only a capital 'E' counts as that direction; any other character, a lower-case 'e' included,
    // is passed on as false.
    const ScanPlacement place = PlaceScanLine(x, y, direction == 'E', landscape, dm.Model.FieldWidthMils);
    uint8_t* code = nullptr;
    // Only generation 8 gets a code buffer, and only with Compress set; in the other cases `code`
    // stays null. The buffer must hold the worst case for `count` pixels before encoding starts,
    // so a line that might not fit fails here with nothing written.
    if (dm.Compress && Generation(pdev) == 8) {
        if (!pdev.pbCompressBuffer || RunLengthBound(count) > pdev.cjCompressBuffer) return 0;
        code = pdev.pbCompressBuffer;
    }
    SpoolSink sink(pdev);
    return WriteScanRecord(sink, place, pixels, count, code) ? 1 : 0;
}

int SpoolCommentToken(PDEV& pdev, const char* text) {
    if (!text || std::strlen(text) > kMaxCommentLength) return 0;
    // The text is passed as an argument, not as the format, so a percent sign in a comment is sent
    // as it stands.
    return SpoolFormatted(pdev, KwComment, nullptr, 0, "(%s)", text);
}

int SpoolDeflectionToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwDeflection, nullptr, 0, "(%d)", v);
}
int SpoolDpiToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwDpi, nullptr, 0, "(%d)", v); }
int SpoolExhaustFactorToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwExhaustFactor, nullptr, 0, "(%d)", v);
}
int SpoolFixtureTypeToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwFixtureType, nullptr, 0, "(%d)", v);
}
int SpoolImageDensityToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwImageDensity, nullptr, 0, "(%d)", v);
}
// A name longer than kJobTitleLength is refused, not shortened.
int SpoolJobNameToken(PDEV& p, const char16_t* name, size_t capacity) {
    return SpoolNarrowed(p, KwJobName, name, capacity, kJobTitleLength);
}
int SpoolLaserCalibToken(PDEV& p, int32_t a, int32_t b) {
    return SpoolFormatted(p, KwLaserCalib, nullptr, 0, "(%d,%d)", a, b);
}
// Scales the stored value by 16 on the way out: 5 is sent as 80 and -3 as -48.
int SpoolLLTweakToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwLLTweak, nullptr, 0, "(%d)", v * 16); }
int SpoolMachineIdToken(PDEV& p, int32_t v) {
    // The mask keeps the result within 0 to 255, so 0x1234 is sent as 52 and -1 as 255.
    return SpoolFormatted(p, KwMachineId, nullptr, 0, "(%d)", v & 0xFF);
}
int SpoolMaterialNameToken(PDEV& p, const char16_t* name, size_t capacity) {
    return SpoolNarrowed(p, KwMaterialName, name, capacity, kMaxMaterialNameLength);
}
int SpoolMaxSpeedToken(PDEV& p, uint32_t v) { return SpoolFormatted(p, KwMaxSpeed, nullptr, 0, "(%u)", v); }
int SpoolMechTweakToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwMechTweak, nullptr, 0, "(%d)", v * 16);
}
// Uses the same keyword as SpoolMechTweakToken but sends the value unscaled. Passing a value that
// is already multiplied to the other writer would scale it twice.
int SpoolMechTweakRawToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwMechTweak, nullptr, 0, "(%d)", v);
}
int SpoolPenColorNameToken(PDEV& p, const char16_t* name, size_t capacity) {
    // The limit equals the capacity, so a field filled to its last character without a terminator
    // is still accepted whole.
    return SpoolNarrowed(p, KwPenColor, name, capacity, capacity);
}
int SpoolPenColorIndexToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwPenColor, nullptr, 0, "(%u)", v);
}
// Rounds to two decimals and keeps trailing zeros: 12.5 is sent as 12.50 and 33.333 as 33.33. The
// decimal sign follows the numeric locale of the C runtime.
int SpoolSpeedToken(PDEV& p, double v) { return SpoolFormatted(p, KwSpeed, nullptr, 0, "(%.02f)", v); }
int SpoolPowerToken(PDEV& p, double v) { return SpoolFormatted(p, KwPower, nullptr, 0, "(%.02f)", v); }
// Taking the array by reference lets the compiler reject a table that does not have exactly 256
// entries. The parentheses stay empty because the values go as payload.
int SpoolPowerTableToken(PDEV& p, const int32_t (&table)[256]) {
    return SpoolFormatted(p, KwPowerTable, table, kPowerTablePayloadSize, "()");
}
int SpoolPpiToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwPpi, nullptr, 0, "(%d)", v); }
int SpoolRotorCircumferenceToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwRotorCircumference, nullptr, 0, "(%d)", v);
}
int SpoolSpixToken(PDEV& p, uint32_t v) { return SpoolFormatted(p, KwSpiX, nullptr, 0, "(%u)", v); }
int SpoolSpiyToken(PDEV& p, uint32_t v) { return SpoolFormatted(p, KwSpiY, nullptr, 0, "(%u)", v); }

// Steps per pixel as the raster is actually laid out: the rounded divisor
// that also fixed the effective DPI, not the model's steps over the request.
int SpoolStepDpiToken(PDEV& p) {
    // The DPI itself is not sent; a zero only marks the resolution as unset, and the token then
    // fails instead of carrying a divisor that means nothing.
    if (p.DevMode.DPI == 0) return 0;
    return SpoolFormatted(p, KwStepDpi, nullptr, 0, "(%u)", p.DevMode.DpiStepDivisor);
}

int SpoolStepLpiToken(PDEV& p) {
    // Same rule as for the DPI, tested on its own, so one of the two step tokens can succeed while
    // the other fails.
    if (p.DevMode.LPI == 0) return 0;
    return SpoolFormatted(p, KwStepLpi, nullptr, 0, "(%u)", p.DevMode.LpiStepDivisor);
}

int SpoolZPosToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwZPos, nullptr, 0, "(%d)", v); }
int SpoolVectOptToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwVectOpt, nullptr, 0, "(%d)", v); }
int SpoolVectScaleXToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwVectScaleX, nullptr, 0, "(%u)", v);
}
int SpoolVectScaleYToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwVectScaleY, nullptr, 0, "(%u)", v);
}
int SpoolInvertColorToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwInvertColor, nullptr, 0, "(%d)", v);
}
int SpoolDitherTypeToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwDitherType, nullptr, 0, "(%d)", v);
}
int SpoolDualHeadToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwDualHead, nullptr, 0, "(%d)", v); }
int SpoolEnhanceContrastToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwEnhanceContrast, nullptr, 0, "(%u)", v);
}
int SpoolEnhanceDefinitionToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwEnhanceDefinition, nullptr, 0, "(%u)", v);
}
int SpoolEnhanceDensityToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwEnhanceDensity, nullptr, 0, "(%u)", v);
}
int SpoolFieldHeightToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwFieldHeight, nullptr, 0, "(%u)", v);
}
int SpoolFieldWidthToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwFieldWidth, nullptr, 0, "(%u)", v);
}
int SpoolFixtureHeightToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwFixtureHeight, nullptr, 0, "(%u)", v);
}
int SpoolMirrorPageToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwMirrorPage, nullptr, 0, "(%d)", v);
}
int SpoolIntensityAdjToken(PDEV& p, int32_t black, int32_t blue, int32_t red) {
    // The three values are told apart by their labels, so the argument order black, blue, red must
    // match the order in the format.
    return SpoolFormatted(p, KwIntensityAdj, nullptr, 0, "(BLK=%d,BLU=%d,RED=%d)", black, blue, red);
}

int SpoolJobNameWToken(PDEV& p) {
    // Stops one character short of the field size, so the zero-filled copy below always keeps a
    // terminator, even when the stored title fills its field.
    const size_t length = BoundedLength(p.wszJobTitle, kJobTitleLength - 1);
    char16_t title[kJobTitleLength] = {};
    std::memcpy(title, p.wszJobTitle, length * sizeof(char16_t));
    // The payload length is in bytes and includes the terminator: the title "AB" gives 6 bytes and
    // an empty title gives 2.
    return SpoolFormatted(p, KwJobNameW, title, static_cast<uint32_t>((length + 1) * sizeof(char16_t)), "()");
}

int SpoolMarginEnableToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwMarginEnable, nullptr, 0, "(%u)", v);
}
int SpoolMaterialCodeToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwMaterialCode, nullptr, 0, "(%u)", v);
}
int SpoolMaterialThicknessToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwMaterialThickness, nullptr, 0, "(%d)", v);
}
int SpoolMaxZMilsToken(PDEV& p, uint32_t v) { return SpoolFormatted(p, KwMaxZMils, nullptr, 0, "(%u)", v); }
int SpoolMinSpeedToken(PDEV& p, uint32_t v) { return SpoolFormatted(p, KwMinSpeed, nullptr, 0, "(%u)", v); }

// The pens as stored, with each speed given per mille of the model's maximum.
// A model row without a maximum speed (a damaged record) gives speed 0 rather
// than a division by zero; the product is worked in 64 bits, so no stored
// speed wraps it, and a speed far above the maximum is held at what fits.
int SpoolPensToken(PDEV& p) {
    PenSettings pens[kPenCount];
    // Works on a copy, because the speeds are overwritten below and the settings in DevMode must
    // keep their stored units.
    std::memcpy(pens, p.DevMode.Pens, sizeof(pens));
    const uint32_t maxSpeed = static_cast<uint32_t>(p.DevMode.Model.MaxSpeed);
    for (PenSettings& pen : pens) {
        // With a maximum of 4000, a stored speed of 1000 becomes 250. The division drops the
        // remainder, so 1000 of 3000 becomes 333.
        const uint64_t perMille = maxSpeed == 0 ? 0 : uint64_t{pen.Speed} * 1000u / maxSpeed;
        pen.Speed = static_cast<uint32_t>(std::min<uint64_t>(perMille, UINT32_MAX));
    }
    // The array is sent as raw memory, so its layout is the stream format. A changed PenSettings
    // size stops the build here.
    static_assert(sizeof(pens) == kPensPayloadSize);
    // The cast matches the argument to %u, since variadic arguments are not converted to the type
    // the format expects.
    return SpoolFormatted(p, KwPens, pens, kPensPayloadSize, "(%u)", static_cast<unsigned>(kPenCount));
}

int SpoolPrintDirToken(PDEV& p, char v) { return SpoolFormatted(p, KwPrintDir, nullptr, 0, "(%c)", v); }
int SpoolPrintModeToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwPrintMode, nullptr, 0, "(%d)", v); }
int SpoolRasterEnhancedToken(PDEV& p, int32_t v) {
    return SpoolFormatted(p, KwRasterEnhanced, nullptr, 0, "(%d)", v);
}
int SpoolReductionMilsToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwReductionMils, nullptr, 0, "(%u)", v);
}
int SpoolRotaryFactorToken(PDEV& p, uint32_t v) {
    return SpoolFormatted(p, KwRotaryFactor, nullptr, 0, "(%u)", v);
}

int SpoolShoulderToken(PDEV& p) {
    // Shoulder is also sent as raw memory straight from DevMode, so its size must stay equal to
    // the payload size.
    static_assert(sizeof(ShoulderSettings) == kShoulderPayloadSize);
    return SpoolFormatted(p, KwShoulder, &p.DevMode.Shoulder, kShoulderPayloadSize, "()");
}

int SpoolTwinbeamToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwTwinbeam, nullptr, 0, "(%d)", v); }
int SpoolTexturizeToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwTexturize, nullptr, 0, "(%d)", v); }

int SpoolPowerThreeDeeToken(PDEV& p) {
    static_assert(sizeof(p.DevMode.ThreeDPwrCalib) == kPowerThreeDeePayloadSize);
    // Sends the calibration array unchanged as payload; only its total size is checked, at compile
    // time.
    return SpoolFormatted(p, KwPowerThreeDee, p.DevMode.ThreeDPwrCalib, kPowerThreeDeePayloadSize, "()");
}

int SpoolUseZPosToken(PDEV& p, int32_t v) { return SpoolFormatted(p, KwUseZPos, nullptr, 0, "(%d)", v); }

}  // namespace klv
