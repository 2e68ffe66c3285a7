#pragma once
// The process-wide units flag: whether lengths are shown in millimetres or
// inches. Loaded from "Metric" at start-up and changed by the system page on
// the user-interface thread; every page that shows a length reads it.
#include <cstdint>

namespace klv {

inline constexpr int32_t kUnitsInches = 0;
inline constexpr int32_t kUnitsMillimetres = 1;

// The flag (kUnitsInches until loaded or set).
int32_t GetUnitsFlag();
inline bool IsMetric() { return GetUnitsFlag() == kUnitsMillimetres; }

// "Metric" with the value's content as the default; the value takes the result.
int32_t ReadMetricSetting(int32_t& value);
bool WriteMetricSetting(int32_t value);
// Start-up: the flag becomes "Metric", read with the flag itself as the default.
void LoadMetricSetting();
// The flag becomes the value, which is written as "Metric"; the write's result.
bool SetMetric(int32_t value);

}  // namespace klv
