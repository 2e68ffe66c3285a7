#pragma once
// The two-beam deflection value as its dialog edits it: steps within
// -512..512, spun 32 at a time.
#include <cstdint>
#include <string>

namespace klv::align {

constexpr int32_t kMinDeflection = -512;
constexpr int32_t kMaxDeflection = 512;
// One spinner step moves the beam this many deflection steps.
constexpr int32_t kDeflectionSpinStep = 32;

// "%d" from at most 31 characters, clamped; text that does not read leaves
// the value.
void ReadDeflection(const char16_t* text, int32_t& value);
// +1 up, -1 down, 0 none; clamped.
void StepDeflection(int32_t& value, int direction);
// "%d" and the unit text: "0 steps".
std::u16string FormatDeflection(int32_t value, const std::u16string& unit);

}  // namespace klv::align
