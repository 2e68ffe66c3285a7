#pragma once
// The session watcher's decisions, apart from the message loop that carries
// them out: when it starts waiting, which session events arm its timer, and
// where the control panel's program is.
#include <cstddef>
#include <cstdint>

namespace klv::watcher {

// The timer that starts the control panel, and its period: long enough for
// the user's desktop to settle after a return to the console.
constexpr uintptr_t kTimerId = 9;
constexpr uint32_t kPeriodMs = 7000;

// Session events (wParam of the session-change message) that mean the user is
// back at the console.
constexpr uint32_t kConsoleConnect = 1;
constexpr uint32_t kSessionUnlock = 8;

// Paths are limited to this many characters, the terminating zero apart.
constexpr size_t kPathChars = 260;

// A watcher started with an empty command line does not wait for an event.
bool StartsWithoutEvent(const char16_t* commandLine);

// Whether a session event arms (or re-arms) the timer: a connect or unlock,
// while the watcher's own session, when it can be read, is the console's.
bool EventArmsTimer(uint32_t event, bool ownSessionKnown, uint32_t ownSession, uint32_t consoleSession);

// The control panel's folder ("<ProgramFiles>\KLV") and program
// ("<folder>\ZRVCONTROL.EXE"); false when the environment value is missing
// or the program's path would not fit kPathChars.
struct PanelProgramPath {
    char16_t folder[kPathChars + 1] = {};
    char16_t program[kPathChars + 1] = {};
};
bool BuildPanelProgramPath(const char16_t* programFiles, PanelProgramPath& path);

}  // namespace klv::watcher
