/*
 * Builds a job's date line from resource names for day and month, plain numbers, and a clock text
 * whose form depends on the language index. FormatDateTime gathers the names first and then joins
 * the parts in a fixed order.
 */
#include "common/framework/DateText.h"

#include <cstdio>

#include "common/base/Utf16.h"

namespace klv {

// Names are at most 16 characters including the terminator.
static void LoadName(uint32_t id, const StringSource& strings, std::u16string& name) {
    // Zeroed first, so that a Load that writes nothing leaves an empty name.
    char16_t buffer[16] = {};
    strings.Load(id, buffer, 16);
    name.assign(buffer, BoundedLength(buffer, 16));
}

bool GetDayName(uint32_t day, const StringSource& strings, std::u16string& name) {
    if (day > 6) return false;
    LoadName(kFirstDayNameId + day, strings, name);
    return true;
}

bool GetMonthName(uint32_t month, const StringSource& strings, std::u16string& name) {
    if (month > 11) return false;
    LoadName(kFirstMonthNameId + month, strings, name);
    return true;
}

// Formats that use only one value still get two; printf functions ignore surplus arguments.
static std::u16string Printed(const char* format, unsigned a, unsigned b) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return WidenAscii(buffer);
}

static std::u16string ClockText(unsigned hour, unsigned minute, int32_t languageIndex) {
    // The hour is padded with a space to two places, so 9:05 follows the comma with two spaces.
    if (languageIndex != 0) return Printed("%2u:%02u", hour, minute);
    // Hours 0 and 12 both show as 12, so they are handled before the general cases; hour 21
    // becomes 21 - 12 = 9pm.
    if (hour == 0) return Printed("12:%02uam", minute, 0);
    if (hour == 12) return Printed("12:%02upm", minute, 0);
    if (hour < 12) return Printed("%2u:%02uam", hour, minute);
    return Printed("%2u:%02upm", hour - 12, minute);
}

void FormatDateTime(const DateTime& time, int32_t languageIndex, const StringSource& strings,
                    std::u16string& text) {
    std::u16string day;
    // The result is ignored: a day out of range leaves the name empty and the rest is still
    // printed. The month below behaves the same way.
    GetDayName(time.wDayOfWeek, strings, day);
    std::u16string month;
    GetMonthName(static_cast<uint32_t>(time.wMonth) - 1u, strings, month);  // month 0 wraps: out of range
    text = day;
    text += u' ' + WidenAscii(std::to_string(time.wDay)) + u' ' + month + u' ' +
            WidenAscii(std::to_string(time.wYear)) + u", ";
    text += ClockText(time.wHour, time.wMinute, languageIndex);
}

}  // namespace klv
