/*
 * Answers an application's escape by its code, returning a result and a flag for codes it does not
 * know. The two escapes that change something act while the device record marks the first playing
 * of the page, and return 0 otherwise. They alter the copy count or the raster direction in the
 * record's settings, or put bytes into the job stream between two comments.
 */
#include "driver/render/Escape.h"

#include <algorithm>
#include <cstring>

#include "driver/render/Pdev.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/StructureWriters.h"

namespace klv {
namespace {

constexpr uint32_t kMinInput = 4;

uint32_t ReadU32(const void* in) {
    uint32_t value;
    std::memcpy(&value, in, sizeof(value));
    return value;
}

// The input is a 16-bit count followed by the data. HandleEscape has already asked for at least 4
// bytes, so inSize - 2 cannot wrap; with inSize 6, a count of 5 is refused.
uint32_t PassThrough(PDEV& p, uint32_t inSize, const uint8_t* in) {
    uint16_t count;
    std::memcpy(&count, in, sizeof(count));
    const uint8_t* data = in + 2;
    // The data must lie within what the application handed over.
    if (count > inSize - 2) return 0;
    // A leading 26 with a byte after it is a setting, not data: that byte becomes RasterDir and
    // nothing is spooled.
    if (count > 1 && data[0] == kPassThroughRasterDir) {
        p.DevMode.RasterDir = data[1];
        return 1;
    }
    SpoolComment(p, "PASSTHROUGH START");
    if (count > 0) SpoolBytes(p, data, count);
    SpoolComment(p, "PASSTHROUGH END");
    return 1;
}

}  // namespace

EscapeResult HandleEscape(PDEV& p, uint32_t escape, uint32_t inSize, const void* in, uint32_t outSize,
                          void* out) {
    switch (escape) {
    case kEscapeQuerySupport: {
        if (!in || inSize < kMinInput) return {0, false};
        const uint32_t asked = ReadU32(in);
        const bool known =
            asked == kEscapeQuerySupport || asked == kEscapeSetCopyCount || asked == kEscapePassThrough;
        return {known ? 1u : 0u, false};
    }
    case kEscapeSetCopyCount: {
        // The engine plays the page once per band; only the first band acts.
        if (!p.bs.bFirstCode || !in || inSize < kMinInput) return {0, false};
        // The cap keeps the count from turning negative in the signed 16-bit field: 40000 becomes
        // 32767.
        const uint32_t copies = std::min(ReadU32(in), kMaxCopyCount);
        p.DevMode.dm.dmCopies = static_cast<int16_t>(copies);
        if (out && outSize > 0) std::memcpy(out, &copies, std::min<uint32_t>(outSize, 4));
        return {1, false};
    }
    case kEscapePassThrough:
        if (!p.bs.bFirstCode || !in || inSize < kMinInput) return {0, false};
        return {PassThrough(p, inSize, static_cast<const uint8_t*>(in)), false};
    default: return {0, true};
    }
}

}  // namespace klv
