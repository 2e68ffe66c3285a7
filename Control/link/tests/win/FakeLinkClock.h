#pragma once
#include <functional>

#include "Control/link/win/LinkClock.h"

namespace klv {

// A clock that moves only when told: by `Advance`, by each sleep, and by
// `autoStep` on every reading (for loops that read time without sleeping).
class FakeLinkClock final : public LinkClock {
public:
    DWORD Ticks() override {
        now += autoStep;
        return now;
    }
    DWORD Sleep(DWORD ms, bool alertable) override {
        now += ms;
        if (onSleep) onSleep();
        return SleepEx(0, alertable ? TRUE : FALSE);
    }
    void Advance(DWORD ms) { now += ms; }

    DWORD now = 1000;
    DWORD autoStep = 0;
    std::function<void()> onSleep;  // runs on every sleep, e.g. to let the engraver go on
};

}  // namespace klv
