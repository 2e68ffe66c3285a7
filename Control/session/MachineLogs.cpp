/*
 * Builds the log texts and rotates the error times; nothing here touches a file. Numbers go
 * through one bounded formatter, and a date that fails its range checks becomes an empty string,
 * which the session header turns into "Invalid time". Error items are compacted before they are
 * trimmed, so gaps use up no places.
 */
#include "Control/session/MachineLogs.h"

#include <cstdio>

#include "common/base/Utf16.h"

namespace klv {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr size_t kRuleLength = 58;

template <typename... Values>
std::string Printed(const char* format, Values... values) {
    char text[160];
    // snprintf returns the length the full text would have had, so a result of 160 or more means
    // truncation and only the 159 characters actually stored are copied. A negative result, a
    // format error, gives an empty string.
    const int length = std::snprintf(text, sizeof text, format, values...);
    return length > 0
               ? std::string(text, static_cast<size_t>(length) < sizeof text ? length : sizeof text - 1)
               : std::string();
}

}  // namespace

std::string LogTimeText(const DateTime& t) {
    // Weekday counts from 0 and month from 1; both are checked before they index the name tables.
    if (t.wDayOfWeek > 6 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return {};
    return Printed("%s %s %2u %02u:%02u:%02u %u\n", kWeekdays[t.wDayOfWeek], kMonths[t.wMonth - 1],
                   static_cast<unsigned>(t.wDay), static_cast<unsigned>(t.wHour),
                   static_cast<unsigned>(t.wMinute), static_cast<unsigned>(t.wSecond),
                   static_cast<unsigned>(t.wYear));
}

std::vector<std::u16string> NextErrorLogItems(const std::array<std::u16string, kErrorLogItems>& items,
                                              std::u16string_view time) {
    std::vector<std::u16string> next;
    for (const std::u16string& item : items)
        if (!item.empty()) next.push_back(item);
    next.emplace_back(time);
    // With five filled items the new time makes six and the oldest is erased; with two filled
    // items all three stay.
    if (next.size() > kErrorLogItems) next.erase(next.begin(), next.end() - kErrorLogItems);
    return next;
}

std::u16string ErrorLogItemKey(size_t index) { return u"item" + WidenAscii(std::to_string(index + 1)); }

std::string SessionHeaderText(const std::string& timeText) {
    return std::string(kRuleLength, '=') + "\n" +
           (timeText.empty() ? std::string("Invalid time\n") : timeText);
}

std::string ConnectValuesText(int32_t lensType, uint32_t focalReference, uint32_t rawZ, int32_t manualFocusX,
                              int32_t manualFocusY, int32_t machineTweak) {
    // Each line is formatted by its own call, so each has the whole buffer to itself.
    return Printed("LensType: %d\tFocalLength(abs): %u\n", lensType, focalReference) +
           Printed("Z Position(abs): %d\n", static_cast<int32_t>(rawZ)) +
           Printed("Manual Focus(mils) X: %d\tY: %d\n", manualFocusX, manualFocusY) +
           Printed("Machine Tweaks(mils): %d\n", machineTweak);
}

std::string SerialNumberText(int32_t serialNumber) { return Printed("Serial Number: %d\n", serialNumber); }

std::string AutoFocusOffsetText(int32_t autoFocusOffset) {
    return Printed("AutoFocus Offset: %d\n", autoFocusOffset);
}

}  // namespace klv
