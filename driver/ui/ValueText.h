#pragma once
// The values the driver's pages show and read back, in the units they show
// them: power in percent, speed in percent of the model's maximum, Z and
// lengths in millimetres or inches by the record's page unit.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

// The number at the start of an editor's text, as the C library reads it:
// leading blanks, a sign, digits and a fraction; 0 when there is none.
double ParseNumber(std::u16string_view text);

// True when the editor holds nothing but blanks: the user typed no value.
bool IsBlankText(std::u16string_view text);

// Power in tenths of a percent, clamped to 0..1000; "75.5" on models that set
// power in tenths, else "75".
ShortText FormatPower(int32_t power, bool powerTenths);
int32_t ParsePower(std::u16string_view text);

// Speed (1/100 inch per second) as a percentage of the model's maximum, one
// decimal below 10 %. False, text untouched, when the model's limits are
// unusable (MinSpeed not positive or not below MaxSpeed).
bool FormatSpeed(uint32_t speed, int32_t minSpeed, int32_t maxSpeed, ShortText& text);
// The speed a percentage stands for, within the model's limits; 0 when the
// limits are unusable.
uint32_t ParseSpeed(std::u16string_view text, int32_t minSpeed, int32_t maxSpeed);

// Z in mils as whole millimetres or inches with two decimals; parsing rounds up
// to the next mil and clamps to 0..maxZMils.
ShortText FormatZ(int32_t mils, bool metric);
int32_t ParseZ(std::u16string_view text, bool metric, int32_t maxZMils);

// Pulses per inch: an unsigned number, 10..1000.
int32_t ReadPpi(std::u16string_view text);

// A page length in 0.1 mm, as millimetres with one decimal or inches with three.
ShortText FormatLength(int32_t tenthsOfMm, bool metric);
// The length a text stands for; a result that is not positive keeps `old`.
int32_t ParseLength(std::u16string_view text, bool metric, int32_t old);

// a rounded to the nearest multiple of b (b <= 0 leaves a as it is).
int32_t RoundToMultiple(int32_t a, int32_t b);

// Store a page dimension in 0.1 mm: at least 81, at most the larger of the two
// field extents. True when the stored value changed.
bool SetPaperLength(EngraverDevMode& record, int32_t value);
bool SetPaperWidth(EngraverDevMode& record, int32_t value);

}  // namespace klv
