#pragma once
// Time as the link sees it. The link's limits run from seconds to minutes;
// tests put a fake clock in its place so that those limits pass in
// milliseconds.
#include <windows.h>

namespace klv {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual DWORD Ticks() = 0;                          // GetTickCount()
    virtual DWORD Sleep(DWORD ms, bool alertable) = 0;  // SleepEx()
};

// The system clock, used unless a test installs another.
LinkClock& SystemLinkClock();

}  // namespace klv
