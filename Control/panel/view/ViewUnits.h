#pragma once
// The units the main view's texts count in (run times in milliseconds,
// lengths in thousandths of an inch).
#include <cstdint>

namespace klv {

inline constexpr uint32_t kViewMsPerSecond = 1000;
inline constexpr uint32_t kViewMsPerMinute = 60 * kViewMsPerSecond;
inline constexpr uint32_t kViewMsPerHour = 60 * kViewMsPerMinute;
inline constexpr uint32_t kViewMilsPerInch = 1000;

}  // namespace klv
