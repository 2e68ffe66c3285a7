#pragma once
// The one wait of the moves outside jobs (go-to, one-axis, Z, jog, homing,
// auto-focus, fire test, lens value): QUIT unwinds, the nested commands
// (DATAEXCHANGE, UPDATELCDMENU, UPDATEPRINTJOB) run their handlers, status
// reports are decoded, the commands the move acts on are handed to it, and
// every other command is kept for the loop that waits next, so that no
// click is lost while the head moves.
#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "Control/link/win/EventSets.h"
#include "Control/session/win/DeferredCommandEvents.h"

namespace klv {

// A set of command events, one bit each.
using CommandSet = uint64_t;
inline CommandSet Commands(std::initializer_list<int> events) {
    CommandSet set = 0;
    for (int event : events) set |= CommandSet{1} << event;
    return set;
}
inline CommandSet CommandRange(int first, int last) {
    CommandSet set = 0;
    for (int event = first; event <= last; ++event) set |= CommandSet{1} << event;
    return set;
}
inline bool InSet(CommandSet set, DWORD event) { return event < kCommandEventCount && (set >> event) & 1; }
constexpr CommandSet kEveryCommand = (CommandSet{1} << kCommandEventCount) - 1;

// What one turn of a move's wait brought.
enum class MoveEventKind {
    kQuit,     // QUIT, a report seen while quitting: the move unwinds
    kFailed,   // the wait itself failed: the move ends
    kCommand,  // a command the move acts on: `event`
    kEnds,     // a command that ends the move; kept for the main loop
    kReport,   // a status report was decoded
    kTick,     // a time-out or the job timer: time for a status request
    kOther,    // handled or kept here: nothing for the move
};
struct MoveEvent {
    MoveEventKind kind = MoveEventKind::kOther;
    DWORD event = WAIT_TIMEOUT;  // what the wait returned
    bool moveWritten = false;    // a move write had completed (marked idle now)
};

// One move's wait: which commands the move acts on and which end it. The
// commands kept are raised again when the move's wait goes out of scope.
class MoveWait {
public:
    MoveWait(const bool& quitting, CommandSet acts, CommandSet ends = 0)
        : kept(quitting)
        , acts_(acts)
        , ends_(ends & ~acts) {}
    // While connecting the engraver sends connect reports instead of status reports.
    MoveWait& WithConnectReports(bool connecting) {
        connectReports_ = connecting;
        return *this;
    }
    bool Acts(DWORD event) const { return InSet(acts_, event); }
    bool Ends(DWORD event) const { return InSet(ends_, event); }
    bool ConnectReports() const { return connectReports_; }

    DeferredCommandEvents kept;

private:
    CommandSet acts_;
    CommandSet ends_;
    bool connectReports_ = false;
};

}  // namespace klv
