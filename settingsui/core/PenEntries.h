#pragma once
// The Manual Control page's four vertical sliders (power, speed, pulses per
// inch, Z): the pen value a position stands for, the position a pen value
// takes, the arrow and page steps, and the values typed into their edits.
// Vertical sliders count from the top: value = upper end - position. Nothing
// here relies on the slider control keeping its position within its range.
#include <cstdint>
#include <string_view>

namespace klv::zrvgui {

constexpr int32_t kPowerUpper = 1000;  // tenths of a percent
constexpr int32_t kSpeedUpper = 999;   // speeds 1..1000 per mille at positions 999..0
constexpr int32_t kRateUpper = 1000;   // pulses per inch
constexpr uint32_t kSpeedMaximum = 1000;
constexpr uint32_t kSpeedMinimum = 1;
constexpr uint32_t kRateMinimum = 10;  // pulses per inch a typed rate gets at least

// The value a position of a slider with range 0..upper stands for, the
// position first brought into the range. Speed: upper - position + 1.
uint32_t ValueAtPosition(int32_t position, int32_t upper);
uint32_t SpeedAtPosition(int32_t position);
// The position that shows a pen value; values beyond the range show at its end.
int32_t PositionOfValue(uint32_t value, int32_t upper);
// Speed 0 (never stored by the page) shows at the upper end.
int32_t PositionOfSpeed(uint32_t speed);

// One step of a slider (scroll code 0 line up, 1 line down, 2 page up, 3 page
// down; any other code leaves the position). The result lies within 0..upper.
int32_t StepPower(int code, int32_t position);
int32_t StepSpeed(int code, int32_t position);
int32_t StepRate(int code, int32_t position);
// Steps of 10 mils in inches, 40 in millimetres; ten of them for a page.
int32_t StepZ(int code, int32_t position, int32_t maxZMils, bool metric);

// Typed values, each into the pen value it gives within the slider's range.
// False when the text changes nothing: a number beyond what a double holds,
// or (the rate) no number at all. A decimal text without a number is 0. A
// negative entry lies below the range and gives its lower end.
bool TypedPower(std::u16string_view text, uint32_t& power);
bool TypedSpeed(std::u16string_view text, uint32_t& speed);
bool TypedRate(std::u16string_view text, uint32_t& rate);
bool TypedZ(std::u16string_view text, bool metric, int32_t maxZMils, uint32_t& mils);

// The leading decimal integer of a text as "%d" reads it (blanks skipped, a
// sign, digits): false when there is none or it is beyond 32 bits.
bool ScanInteger(std::u16string_view text, int64_t& value);

}  // namespace klv::zrvgui
