#pragma once
// Defaults, validity, merge and the resolution rules of the device settings record.
#include <cstdint>

#include "common/settings/DevModeHost.h"
#include "common/settings/EngraverDevMode.h"

namespace klv {

// The driver build's version stamp. Every build of the settings store and of
// the graphics driver carries this same text; a stored record with any other
// stamp belongs to another driver build and is replaced by defaults.
inline constexpr char16_t kDriverVersionStamp[] = u"KLV2000 driver 4.0.0 for Windows x86, built 2026-12-17";
static_assert(sizeof(kDriverVersionStamp) / sizeof(char16_t) <= 64);

// 1 when the record is present, its sizes and versions are ours, the magic word
// is set and the stamp matches exactly; else 0.
int IsValidDevMode(const EngraverDevMode* record);

// Fills the record with the defaults for the printer's model. 1, or 0 when the
// printer or the record is missing.
int SetDefaultDevMode(const DevModeHost& host, PrinterHandle printer, EngraverDevMode* record);

// The target becomes a copy of a valid source, else the defaults; then the
// settings file the result names (if any) is loaded over it. 0 when the printer
// or the target is missing, else 1. The target's dirty flag is always clear.
int MergeDevMode(const DevModeHost& host, PrinterHandle printer, const EngraverDevMode* source,
                 EngraverDevMode* target);

struct FieldExtent {
    int32_t width;   // 0.1 mm
    int32_t height;  // 0.1 mm
};

// The engraving field: the model's width, and its height or, with the rotary
// attachment, the rotor's circumference.
FieldExtent GetFieldExtent(const EngraverDevMode& record);

// The resolution rules: clamp the request to 83..1000, derive the motor steps
// per pixel (line) and the effective resolution and pitch. False when the
// rotor's overlap and circumference give a step divisor or an effective
// resolution the record cannot hold (or none at all): the rule then derives
// them without the rotary, as for a flat page.
bool SetScanResolution(EngraverDevMode& record, uint32_t dpi);
bool SetLineResolution(EngraverDevMode& record, uint32_t lpi);

// Clamps value into [min(a, b), max(a, b)]; 1 when it was inside already.
template <typename T>
int ClampToRange(T& value, T a, T b) {
    const T low = a < b ? a : b;
    const T high = a < b ? b : a;
    if (value < low) {
        value = low;
        return 0;
    }
    if (value > high) {
        value = high;
        return 0;
    }
    return 1;
}

}  // namespace klv
