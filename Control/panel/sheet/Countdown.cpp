/*
 * Works out the time left from a duration and an elapsed time, and turns milliseconds into
 * whole-second digits.
 */
#include "Control/panel/sheet/Countdown.h"

namespace klv {

constexpr uint32_t kMsPerSecond = 1000;

std::u16string CountdownText(uint32_t remainingMs) {
    if (remainingMs == kNoCountdown) return {};
    uint32_t seconds = remainingMs / kMsPerSecond;
    std::u16string reversed;
    // Digits come lowest first: 10000 ms collects "01", reversed below to "10". The loop body runs
    // once even for 0, which gives "0".
    do {
        reversed.push_back(static_cast<char16_t>(u'0' + seconds % 10));
        seconds /= 10;
    } while (seconds != 0);
    return std::u16string(reversed.rbegin(), reversed.rend());
}

bool CountdownRunning(uint32_t durationMs, uint32_t elapsedMs, uint32_t& remainingMs) {
    // The elapsed test also keeps the subtraction from wrapping; on false remainingMs is left as
    // it was.
    if (durationMs == kNoCountdown || elapsedMs >= durationMs) return false;
    remainingMs = durationMs - elapsedMs;
    return true;
}

}  // namespace klv
