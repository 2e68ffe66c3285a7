#pragma once
// A short text as a string the tests can compare and print.
#include <string>

#include "driver/ui/ShortText.h"

namespace klv {

inline std::u16string Text(const ShortText& t) { return std::u16string(t.View()); }

}  // namespace klv
