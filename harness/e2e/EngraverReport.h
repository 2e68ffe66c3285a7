#pragma once
// The stand-in engraver program's account of itself, as the end-to-end runs
// read it: its report line taken apart, waits on it within a time limit,
// and its front panel's keys.
#include <windows.h>

#include <string>

#include "harness/e2e/EngraverProcess.h"

namespace klv::e2e {

// One answer of the engraver program, ms.
constexpr DWORD kEngraverAnswerMs = 20000;
// How often a wait asks the engraver again, ms.
constexpr DWORD kEngraverPollMs = 200;
// A laser that went neither on nor off for this long stands still, ms.
constexpr DWORD kStandStillMs = 1000;

// The engraver's own account: "report connected=1 started=0 queued=0 steps=0 laser=0 ...".
struct EngraverReport {
    bool connected = false;
    bool started = false;            // moves run: START given, no halt since
    unsigned long queued = 0;        // moves waiting to run
    unsigned long steps = 0;         // steps run in this stream
    unsigned long laser = 0;         // times the laser went on or off
    unsigned long halts = 0;         // halt commands the link sent
    unsigned long positionings = 0;  // commands 202: before and after each positioning move
};

bool Report(EngraverProcess& engraver, EngraverReport& report);

// Polls the engraver until `done` holds or `ms` passed.
template <typename Done>
bool WaitForEngraver(EngraverProcess& engraver, DWORD ms, Done done) {
    const DWORD start = GetTickCount();
    EngraverReport report;
    while (GetTickCount() - start < ms) {
        if (Report(engraver, report) && done(report)) return true;
        Sleep(kEngraverPollMs);
    }
    return false;
}

// How long the started engraver's queue stood dry so far, ms of its own
// clock ("idle=" of its report); negative when it does not say.
double IdleMs(EngraverProcess& engraver);
// The report line as it is, for a failure's message.
std::string LastReport(EngraverProcess& engraver);
// Waits until the laser has neither gone on nor off for kStandStillMs.
bool WaitForStandStill(EngraverProcess& engraver, DWORD ms, EngraverReport& still);
// Where the head stands (position counts, 8 a mil); false when the
// engraver program does not say.
bool HeadCounts(EngraverProcess& engraver, long& x, long& y);
// Presses a key of the engraver's front panel ("start", "pause") once.
bool Press(EngraverProcess& engraver, const char* key);

}  // namespace klv::e2e
