#pragma once
// The escapes an application can send to the driver: the query, the copy count
// and the pass-through of raw bytes into the job stream.
#include <cstdint>

namespace klv {

struct PDEV;

constexpr uint32_t kEscapeQuerySupport = 8;
constexpr uint32_t kEscapeSetCopyCount = 17;
constexpr uint32_t kEscapePassThrough = 19;
constexpr uint32_t kMaxCopyCount = 0x7FFF;
constexpr uint8_t kPassThroughRasterDir = 26;

struct EscapeResult {
    uint32_t result;
    bool unsupported;  // an escape this driver does not know
};

EscapeResult HandleEscape(PDEV& pdev, uint32_t escape, uint32_t inSize, const void* in, uint32_t outSize,
                          void* out);

}  // namespace klv
