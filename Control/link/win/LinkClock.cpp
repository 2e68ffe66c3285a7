/*
 * Forwards the link's time calls to GetTickCount and SleepEx through one shared object, built on
 * first use.
 */
#include "Control/link/win/LinkClock.h"

namespace klv {

namespace {

class SystemClock final : public LinkClock {
public:
    DWORD Ticks() override { return GetTickCount(); }
    DWORD Sleep(DWORD ms, bool alertable) override { return SleepEx(ms, alertable ? TRUE : FALSE); }
};

}  // namespace

LinkClock& SystemLinkClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace klv
