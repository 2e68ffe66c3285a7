#pragma once
// The 3D mode's power curve: sixteen powers, in tenths of a percent, for the
// grey levels 0 to 15. What its dialogs decide without a window: the curve
// they open with, what a typed point or a scroll gives, and the point's text.
// The driver's dialog and the settings library's differ in steps and texts;
// both are here side by side.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/settings/ScrollMove.h"

namespace klv {

constexpr int kCurvePoints = 16;
constexpr int kLastCurvePoint = kCurvePoints - 1;
constexpr int32_t kCurveFullPower = 1000;  // tenths of a percent: 100 %
constexpr int kCurveEditChars = 4;         // "1000"

// Evenly rising from 0 to full power.
inline constexpr std::array<int32_t, kCurvePoints> kDefault3DCurve = {
    0, 67, 133, 200, 267, 333, 400, 467, 533, 600, 667, 733, 800, 867, 933, 1000};

// The driver's dialog opens with the record's curve only when it ends at full
// power; else it shows the default curve (the record is left as it is).
std::array<int32_t, kCurvePoints> DriverCurveToShow(const int32_t (&record)[kCurvePoints]);
// The library's dialog takes the block's curve unless it ends at 0.
std::array<uint32_t, kCurvePoints> LibraryCurveToShow(const uint32_t (&block)[kCurvePoints]);

// Driver: the typed text scanned as a whole number; only 0 to 1000 is a
// point's value, anything else (a word, 1200, -5) is refused.
std::optional<int32_t> ParseDriverCurveEntry(const char16_t* text);
// Library: the typed text as a decimal percentage, to tenths (53.26 -> 533);
// a negative number is 0, above 100 % full power; a text with no number is
// refused.
std::optional<uint32_t> ParseLibraryCurveEntry(const char16_t* text);

// Driver: a scroll bar's move from the point's value (the bar's top is full
// power: thumb position 0 = 1000); none for the end of a scroll, which
// changes nothing.
std::optional<int32_t> ScrollDriverCurvePoint(int32_t value, ScrollMove code, int thumbPosition);
// Library: the slider's position (top = full power) with the code's extra
// step, within 0..1000.
uint32_t ScrollLibraryCurvePoint(int sliderPosition, ScrollMove code);

// The scroll or slider position that shows a value: its distance from the top.
inline int CurveScrollPosition(int32_t value) { return kCurveFullPower - value; }

// Driver: "%4d" of the value.
std::u16string DriverCurveText(int32_t value);
// Library: point 0 "0%", below full power one decimal ("53.3%"), else "100%".
std::u16string LibraryCurveText(int point, uint32_t value);

}  // namespace klv
