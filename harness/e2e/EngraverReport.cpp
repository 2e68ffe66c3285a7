/*
 * Asks the engraver program for its state and turns the answer lines into figures. Report, IdleMs
 * and LastReport each send "report" anew, so two calls describe two different moments. A failed
 * exchange comes back as false, -1 or a fixed text, and the caller words the message.
 */
#include "harness/e2e/EngraverReport.h"

#include <cstdio>
#include <cstdlib>

namespace klv::e2e {

bool Report(EngraverProcess& engraver, EngraverReport& report) {
    std::string line;
    if (!engraver.Ask("report", line, kEngraverAnswerMs)) return false;
    int connected = 0, started = 0;
    unsigned long commands = 0, reports = 0;
    // All nine fields must be found, in this order. Some are read straight into `report`, so after
    // a failure it may be partly filled.
    if (std::sscanf(line.c_str(),
                    "report connected=%d started=%d queued=%lu steps=%lu laser=%lu halts=%lu commands=%lu "
                    "reports=%lu positionings=%lu",
                    &connected, &started, &report.queued, &report.steps, &report.laser, &report.halts,
                    &commands, &reports, &report.positionings) != 9)
        return false;
    report.connected = connected != 0;
    report.started = started != 0;
    return true;
}

// How long the started engraver's queue stood dry so far, ms of its own
// clock ("idle=" of its report); negative when it does not say.
double IdleMs(EngraverProcess& engraver) {
    std::string line;
    if (!engraver.Ask("report", line, kEngraverAnswerMs)) return -1;
    // The 6 skips " idle=" itself; its leading space keeps a longer field name with the same
    // ending from matching.
    const size_t at = line.find(" idle=");
    return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + 6, nullptr);
}

std::string LastReport(EngraverProcess& engraver) {
    std::string line;
    return engraver.Ask("report", line, kEngraverAnswerMs) ? line : "report is missing";
}

// Waits until the laser has neither gone on nor off for kStandStillMs.
bool WaitForStandStill(EngraverProcess& engraver, DWORD ms, EngraverReport& still) {
    const DWORD start = GetTickCount();
    EngraverReport before;
    if (!Report(engraver, before)) return false;
    // Compares the count of switchings, not whether the laser is on: counts of 5, 7, 7 return true
    // at the third report. The limit is tested before each sleep, so the wait can run somewhat
    // past `ms`.
    while (GetTickCount() - start < ms) {
        Sleep(kStandStillMs);
        if (!Report(engraver, still)) return false;
        if (still.laser == before.laser) return true;
        before = still;
    }
    return false;
}

bool HeadCounts(EngraverProcess& engraver, long& x, long& y) {
    std::string line;
    return engraver.Ask("head", line, kEngraverAnswerMs) &&
           std::sscanf(line.c_str(), "ok head x=%ld y=%ld", &x, &y) == 2;
}

bool Press(EngraverProcess& engraver, const char* key) {
    std::string answer;
    return engraver.Ask(std::string("key ") + key, answer, kEngraverAnswerMs) && answer == "ok key";
}

}  // namespace klv::e2e
