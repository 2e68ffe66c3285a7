#pragma once
// FormatLength: a length held in mils (1/1000 inch) as the control panel
// shows it, in millimetres to a tenth ("31.3 mm") or in inches to a mil
// ("1.234\"" and three blanks that keep the columns of the read-outs still).
#include <cstddef>
#include <cstdint>

namespace klv {

// By the process-wide units flag. The text is cut to the buffer, always
// terminated; a buffer of 0 characters is left untouched.
void FormatLength(int32_t mils, char16_t* buffer, size_t chars);
void FormatLength(int32_t mils, bool metric, char16_t* buffer, size_t chars);

}  // namespace klv
