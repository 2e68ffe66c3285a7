#pragma once
// The service values of the "KLV Params" dialog as it reads them back from its
// edits: tweaks are clamped, deflections and power ratios out of range are
// refused, and an unreadable text changes nothing.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

constexpr int32_t kTweakLimit = 10;        // mechanical and laser tweaks, either way
constexpr int32_t kDeflectionLimit = 200;  // lens deflection, either way
constexpr int32_t kPowerRatioMax = 100;    // percent
constexpr int kServiceEditCapacity = 15;   // characters an edit is read with

// Each returns true when the field was stored.
bool ParseTweak(std::u16string_view text, int32_t& field);
bool ParseDeflection(std::u16string_view text, int32_t& field);
bool ParsePowerRatio(std::u16string_view text, int32_t& field);

// "%d" for tweaks and deflections, "%u%" for the ratios.
ShortText FormatServiceNumber(int32_t value);
ShortText FormatPowerRatio(int32_t value);

// The forced raster direction: its letter for radio 0..2 (bidirectional,
// east, west), and the radio of a stored letter (-1 for none).
int32_t RasterDirLetter(int radio);
int RasterDirRadio(int32_t letter);

// The raster optimiser's choices: 0..2.
constexpr int kRasterOptimizerChoices = 3;

}  // namespace klv
