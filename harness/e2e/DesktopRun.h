#pragma once
// How the runs on the task-bar desktop start: their options ("--speed
// factor", "--summary file") and, outside the desktop, the same program
// started again inside it, where it does its work.
#include <windows.h>

#include <string>

namespace klv::e2e {

struct DesktopRun {
    const char* usage;       // the line a wrong option prints
    double defaultSpeed;     // the engraver's pace without "--speed"
    const wchar_t* desktop;  // the desktop's size, "WIDTHxHEIGHT"
    DWORD wholeRunMs;        // the run inside the desktop ends within this
    int (*fail)(const std::string& message);
    int (*run)(double speed);  // the work, inside the desktop
};

// The program's exit code: the run's inside the desktop, or the failure's.
int RunOnTaskBarDesktop(int argc, wchar_t** argv, const DesktopRun& run);

}  // namespace klv::e2e
