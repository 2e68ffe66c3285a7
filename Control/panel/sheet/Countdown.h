#pragma once
// The please-wait screen's countdown: the whole seconds left, as the screen
// shows them. Portable.
#include <cstdint>
#include <string>

namespace klv {

// The duration that means "no countdown": the screen shows no number.
inline constexpr uint32_t kNoCountdown = 0xFFFFFFFF;

// The countdown text for `remainingMs` ("%u" of whole seconds, truncated);
// empty for kNoCountdown.
std::u16string CountdownText(uint32_t remainingMs);

// What the screen's timer does at `elapsedMs` after it opened: true with the
// milliseconds left while the time runs; false once it is up (or for no
// countdown), when the timer stops and the text stays.
bool CountdownRunning(uint32_t durationMs, uint32_t elapsedMs, uint32_t& remainingMs);

}  // namespace klv
