#pragma once
// The two logs the machine side leaves in the shared data folder:
// "Error.Log", an ini file with the last five times each job-run error
// happened, and "InitialInfo.Log", text appended at every connection with
// the engraver's calibration values. The texts and the rotation of the
// error items are portable; win/MachineLogFiles writes them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/framework/DateText.h"

namespace klv {

constexpr char16_t kErrorLogName[] = u"Error.Log";
constexpr char16_t kInitialInfoLogName[] = u"InitialInfo.Log";
constexpr size_t kErrorLogItems = 5;        // occurrences kept per error
constexpr size_t kErrorLogItemChars = 128;  // an item's text, terminator included

// "Wed Jan  2 10:09:08 2026\n": English weekday and month, the day in two
// places, the time, the year and a line end. Empty when the time is not a
// valid date.
std::string LogTimeText(const DateTime& time);

// The items of an error's section after one more occurrence at `time`: the
// items read ("item1".."item5", empty where missing), oldest first, with the
// new time after them; only the newest five are kept. An item missing
// between others does not lose the later ones.
std::vector<std::u16string> NextErrorLogItems(const std::array<std::u16string, kErrorLogItems>& items,
                                              std::u16string_view time);
// "item1", "item2", ...
std::u16string ErrorLogItemKey(size_t index);

// The lines of "InitialInfo.Log".
std::string SessionHeaderText(const std::string& timeText);  // the rule and the time
std::string ConnectValuesText(int32_t lensType, uint32_t focalReference, uint32_t rawZ, int32_t manualFocusX,
                              int32_t manualFocusY, int32_t machineTweak);
std::string SerialNumberText(int32_t serialNumber);
std::string AutoFocusOffsetText(int32_t autoFocusOffset);

}  // namespace klv
