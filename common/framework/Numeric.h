#pragma once
// Conversions between doubles and integers shared by the control panel.
#include <cstdint>

namespace klv {

// Half away from zero: 2.5 -> 3, -2.5 -> -3. Results beyond the int32 range
// saturate and NaN gives 0, so that no caller meets an undefined conversion.
int32_t RoundToInt(double x);

// Converts the text as a wide-character to-double conversion does: leading
// blanks skipped, stops at the first character that does not fit, 0 when
// nothing converts. Stores the value and returns false only when the value
// is out of range.
bool ParseDouble(const char16_t* text, double& value);

// y0 when x0 equals x1, else the straight line through (x0, y0) and (x1, y1).
double Interpolate(double x, double x0, double x1, double y0, double y1);

}  // namespace klv
