#pragma once
// The families' system pages' decisions: the manual focus position's edits,
// the automation port's delay edits, and which option groups an engraver's
// status shows. Lengths are whole mils; the texts are computed in integers.
// Portable.
#include <cstdint>
#include <string>

namespace klv {

// The manual focus position as an edit shows it: "%0.2f mm" or "%u.%03u\""
// (inches); empty while the edit is disabled.
std::u16string FocusPositionText(int32_t mils, bool metric, bool enabled);
// An edit's text back in mils: a decimal number in the units shown, rounded
// half away from zero; 0 becomes 1, anything above the limit the limit. A
// text that is not a number gives `current`.
int32_t ReadFocusPosition(const std::u16string& text, bool metric, int32_t limit, int32_t current);
// A spinner step of one mil, kept within 0..limit.
int32_t SpinFocusPosition(int32_t mils, bool up, int32_t limit);

// The delay edits: whole seconds "%u sec" (the unit's word given).
std::u16string DelayText(uint32_t delayMs, const std::u16string& secondsWord);
// The edit's leading whole number of seconds as milliseconds, above 5000 s
// cut to 5000 s; a text without a number gives `currentMs`.
uint32_t ReadDelay(const std::u16string& text, uint32_t currentMs);
// A spinner step of one second from the delay, kept within 0..5000 s.
uint32_t SpinDelay(uint32_t delayMs, bool up);

// The exhaust airflow option is shown for an engraver with an exhaust
// sensor; the automation port section for one with the port.
bool ShowsExhaustAirflow(int32_t family, uint16_t presence);
bool ShowsAutomationPort(uint16_t presence);

}  // namespace klv
