// A wait of the machine thread that does not act on a command event keeps
// it for the loop that waits next.
#pragma once

#include <cstdint>

#include "Control/link/win/EventSets.h"

namespace klv {

// Command events a wait does not act on are raised again when it ends, so
// that the loop that waits next sees them: a click during a reply wait is
// kept, not lost. The timer is not kept; it comes again by itself, and
// nothing is kept once the session quits.
class DeferredCommandEvents {
public:
    explicit DeferredCommandEvents(const bool& quitting) : quitting_(quitting) {}
    DeferredCommandEvents(const DeferredCommandEvents&) = delete;
    DeferredCommandEvents& operator=(const DeferredCommandEvents&) = delete;
    ~DeferredCommandEvents() {
        if (quitting_) return;
        for (int event = 0; event < kCommandEventCount; ++event)
            if (raised_ & (uint64_t{1} << event)) SignalCommandEvent(event);
    }
    void Keep(DWORD event) {
        if (event < kCommandEventCount && event != kCmdEvTimer) raised_ |= uint64_t{1} << event;
    }

private:
    static_assert(kCommandEventCount <= 64, "one bit per command event");
    const bool& quitting_;
    uint64_t raised_ = 0;
};

// The job loops act on STOP themselves; a START or RESUME pressed meanwhile
// (the panel's next start after a pause) is kept for the main loop. The
// other keys (jogs, homing) are not run after a job they came during.
inline void KeepJobControl(DWORD event, DeferredCommandEvents& kept) {
    if (event == kCmdEvStart || event == kCmdEvResume) kept.Keep(event);
}

}  // namespace klv
