#pragma once
// The session watcher: a message-only window that waits for the user to come
// back to the console and then starts the control panel once.
#include <windows.h>

#include "zrvtsr/WatcherRules.h"

namespace klv::watcher {

// What tests replace; the program runs with the defaults.
struct WatcherSeams {
    UINT periodMs = kPeriodMs;
    // Whether the watcher's own session is the active console session; the
    // system is asked when this is null.
    bool (*ownSessionIsConsole)() = nullptr;
};

// The watcher's class name, also the way to find its window.
constexpr wchar_t kWatcherClass[] = L"ZRVTSR";
// Exit code when the window class cannot be registered.
constexpr int kExitNoClass = -1;

// The whole program; its exit code (0, or kExitNoClass).
int RunSessionWatcher(HINSTANCE instance, const wchar_t* commandLine, const WatcherSeams& seams);

// Starts "<ProgramFiles>\KLV\ZRVCONTROL.EXE" without arguments in its own
// folder; whether the process was created.
bool StartControlPanel();

}  // namespace klv::watcher
