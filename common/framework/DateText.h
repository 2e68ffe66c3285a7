#pragma once
// The date-and-time text the views show for a job, for example
// "Mon 14 Dec 2026,  9:05pm". Day and month names are string resources.
#include <cstdint>
#include <string>

#include "common/framework/StringSource.h"

namespace klv {

// The fields of a SYSTEMTIME, in its order.
struct DateTime {
    uint16_t wYear;
    uint16_t wMonth;      // 1..12
    uint16_t wDayOfWeek;  // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

inline constexpr uint32_t kFirstDayNameId = 2011;    // "Sun" .. "Sat"
inline constexpr uint32_t kFirstMonthNameId = 2018;  // "Jan" .. "Dec"

// Day 0..6 (0 = Sunday); false and the destination unchanged above 6.
bool GetDayName(uint32_t day, const StringSource& strings, std::u16string& name);
// Month 0..11 (0 = January); false and the destination unchanged above 11.
bool GetMonthName(uint32_t month, const StringSource& strings, std::u16string& name);

// Language index 0 (English) uses a 12-hour clock with am/pm, every other
// language a 24-hour clock.
void FormatDateTime(const DateTime& time, int32_t languageIndex, const StringSource& strings,
                    std::u16string& text);

}  // namespace klv
