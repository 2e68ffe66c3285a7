#pragma once
// Lengths the operator types or steps in the go-to dialog and the relocation
// fields, held in mils (1/1000 inch): "5mm" or "0.197\"" by the units
// setting. A typed number is clamped to its range while it is still a
// floating-point value, so "1e30mm" gives the range's end and never an
// out-of-range conversion to an integer.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

struct LengthRange {
    int32_t min = 0, max = 0;  // mils
};

// The go-to dialog's reading: a number, optionally followed by "mm" (metric)
// or the inch sign; text that reads no number leaves the value. The result is
// clamped to the range either way.
int32_t ReadGotoLength(std::u16string_view text, bool metric, int32_t value, LengthRange range);

// A relocation field's reading: a number in the shown unit, rounded to mils,
// below 0 becomes 0 and above the maximum the maximum. False (and the value
// untouched) when the text reads no number.
bool ReadFieldLength(std::u16string_view text, bool metric, int32_t maximum, int32_t& value);

// Spinner codes of the slider library: 0 steps up, 1 steps down.
constexpr int kStepUp = 0;
constexpr int kStepDown = 1;

// One step of a spinner: a mil in inches, a tenth of a millimetre in
// millimetres; other codes leave the value. Clamped to the range.
int32_t StepLength(int32_t value, int code, bool metric, LengthRange range);

// The go-to edits' text: "5.0mm" or "0.197\"" (a negative value with "-").
std::u16string GotoLengthText(int32_t mils, bool metric);
// The go-to dialog's position displays: "X, Y" and "Z".
std::u16string CurrentXYText(int32_t x, int32_t y, bool metric);
std::u16string CurrentZText(int32_t z, bool metric);
// A relocation field: "5.00 mm" or "0.197\""; negative values show as 0.
std::u16string FieldLengthText(int32_t mils, bool metric);

}  // namespace klv
