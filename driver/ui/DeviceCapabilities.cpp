/*
 * Answers one capability query from the settings record, which is only read. A single switch turns
 * the code into a return value that is either the answer itself or the number of entries. Lists,
 * sizes and names go through output as well; the branches that write there directly skip the write
 * when it is null, so a caller can ask for the count first.
 */
#include "driver/ui/DeviceCapabilities.h"

#include <cstring>

#include "driver/ui/ImageDensity.h"
#include "driver/ui/PenLimits.h"

namespace klv {
namespace {

// The capability codes.
enum : uint16_t {
    kFields = 1,
    kPapers = 2,
    kPaperSize = 3,
    kMinExtent = 4,
    kMaxExtent = 5,
    kBins = 6,
    kDuplex = 7,
    kSize = 8,
    kExtra = 9,
    kVersion = 10,
    kDriver = 11,
    kBinNames = 12,
    kEnumResolutions = 13,
    kFileDependencies = 14,
    kTrueType = 15,
    kPaperNames = 16,
    kOrientation = 17,
    kCopies = 18,
    kCollate = 22,
    kFirstPrinterQuery = 25,  // 25..31: memory, printer rates, media types
    kLastPrinterQuery = 31,
    kColorDevice = 32,
    kNup = 33,
};

constexpr uint16_t kUserDefinedPaper = 256;         // the only paper: the field itself
constexpr uint32_t kSmallestExtent = 0x00510051;    // 81 x 81 (0.1 mm)
constexpr uint32_t kRotatedForMirroredStamp = 270;  // degrees
constexpr uint32_t kRotatedNormally = 90;

// Writes the whole 64-character slot (128 bytes), whatever the text's length, so output needs that
// much room. The loop stops at 63 characters and the array starts zeroed, so the name stays
// terminated.
void WriteName(void* output, const char* ascii) {
    char16_t name[kPaperNameCapacity] = {};
    for (int i = 0; ascii[i] != '\0' && i + 1 < kPaperNameCapacity; ++i)
        name[i] = static_cast<char16_t>(ascii[i]);
    std::memcpy(output, name, sizeof name);
}

}  // namespace

uint32_t AnswerDeviceCapability(const EngraverDevMode& record, uint16_t capability, void* output) {
    const int32_t width = record.Model.FieldWidth;
    const int32_t height = record.Model.FieldHeight;
    switch (capability) {
    case kFields: return record.dm.dmFields;
    case kPapers:
        if (output) std::memcpy(output, &kUserDefinedPaper, sizeof kUserDefinedPaper);
        return 1;
    case kPaperSize:
        if (output) {
            const int32_t size[2] = {width, height};
            std::memcpy(output, size, sizeof size);
        }
        return 1;
    case kMinExtent: return kSmallestExtent;
    // Both 16-bit halves carry the width: 6096 (0x17D0) gives 0x17D017D0. Casting to unsigned
    // before the shift keeps large widths out of the sign bit.
    case kMaxExtent:
        // Width and length of a page may each reach the field's width.
        return (static_cast<uint32_t>(width) & 0xFFFFu) << 16 | (static_cast<uint32_t>(width) & 0xFFFFu);
    case kBins:
    case kDuplex:
    case kBinNames: return 0;
    case kSize: return kPublicDevModeSize;
    case kExtra: return kPrivateDevModeSize;
    case kVersion: return record.dm.dmSpecVersion;
    case kDriver: return record.dm.dmDriverVersion;
    case kEnumResolutions:
        // A null output is passed on here, unlike the branches that test it themselves.
        return static_cast<uint32_t>(EnumResolutions(&record, static_cast<int32_t*>(output)));
    case kFileDependencies:
        // An empty list is one UTF-16 terminator, with a count of 0.
        if (output) std::memset(output, 0, sizeof(char16_t));
        return 0;
    case kTrueType: return 1;
    case kPaperNames:
        if (output)
            WriteName(output, record.dm.dmOrientation == kOrientationPortrait ? "User-Defined PORTRAIT"
                                                                              : "User-Defined LANDSCAPE");
        return 1;
    case kOrientation:
        // Only a rubber stamp print with mirroring on turns the other way; Mirror alone does not
        // change the angle.
        return record.PrintMode == PrintModeRubberStamp && record.Mirror ? kRotatedForMirroredStamp
                                                                         : kRotatedNormally;
    case kCopies: return 1;
    case kCollate:
    case kNup: return 0;
    case kColorDevice: return 1;
    // The printer queries answer 0, meaning nothing to report, while codes outside the known ones
    // get the distinct unanswered value.
    default:
        if (capability >= kFirstPrinterQuery && capability <= kLastPrinterQuery) return 0;
        return kCapabilityUnanswered;
    }
}

}  // namespace klv
