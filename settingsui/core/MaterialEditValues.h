#pragma once
// The material editor's value boxes: how a typed entry becomes a stored value
// and how a stored value is shown again. Text that is no number leaves the
// value unchanged; a negative entry lies below every range.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::zrvgui {

inline constexpr int32_t kPercentScale = 100;    // powers and speeds: hundredths of a percent
inline constexpr int32_t kPercentLimit = 10000;  // 100 %
inline constexpr int32_t kTenthsScale = 10;      // contrast, definition, density: tenths
inline constexpr int32_t kTenthsLimit = 1000;    // 100
inline constexpr int32_t kTuningMin = -30;       // RasterTweak
inline constexpr int32_t kTuningMax = 30;
inline constexpr int32_t kPpiMin = 10;  // pulses per inch
inline constexpr int32_t kPpiMax = 1000;

// The number × scale, rounded, clamped to [0, limit]. False (value unchanged)
// for text that is no number.
bool ParseScaled(std::u16string_view text, int32_t scale, int32_t limit, int32_t& value);
// "55.5%" (hundredths of a percent, one decimal shown), "100%" at and above 10000.
std::u16string ShowPercent(int32_t hundredths);
// "55.5" (tenths), "100" at and above 1000.
std::u16string ShowTenths(int32_t tenths);

// A whole number clamped to [minimum, maximum]; false for no number.
bool ParseClamped(std::u16string_view text, int32_t minimum, int32_t maximum, int32_t& value);
// "+5", "0", "-30".
std::u16string ShowTuning(int32_t tuning);
std::u16string ShowPpi(int32_t ppi);

// A thickness or depth typed in millimetres or inches, to micrometres. False
// (value unchanged) for no number and for a negative entry: no length lies
// below 0.
bool ParseDepth(std::u16string_view text, bool metric, int32_t& micrometres);
// "3.2 mm" or "0.125 \"".
std::u16string ShowDepth(int32_t micrometres, bool metric);

// The 3D box: "%u%%, " for each of the sixteen values / 10, in order.
inline constexpr int kCurveValues = 16;
std::u16string Show3DCurve(const int32_t* values);

}  // namespace klv::zrvgui
