#pragma once
// The Vector page's decisions: the optimiser's values and picture cycle and
// the X and Y scales as shown, typed and stepped.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::zrvgui {

inline constexpr uint32_t kOptimizerNone = 0;
inline constexpr uint32_t kOptimizerEnhanceOnly = 1;
inline constexpr uint32_t kOptimizerSortOnly = 2;
inline constexpr uint32_t kOptimizerEnhanceAndSort = 3;
inline constexpr uint32_t kOptimizerValues = 4;

// The optimiser picture's click: none → enhance and sort → enhance only →
// sort only → none.
uint32_t NextOptimizer(uint32_t value);

inline constexpr uint32_t kScaleOne = 10000;  // 1.0
inline constexpr uint32_t kScaleMin = 9000;
inline constexpr uint32_t kScaleMax = 11000;
std::u16string ScaleText(uint32_t scale);  // "1.0000"
// A typed scale within 9000..11000 (a negative entry is below the range).
// False (value untouched) only for a number beyond a double.
bool ParseScale(std::u16string_view text, uint32_t& scale);
// The spinner: code 0 one up, code 1 one down, within 9000..11000.
uint32_t StepScale(int scrollCode, uint32_t scale);

}  // namespace klv::zrvgui
