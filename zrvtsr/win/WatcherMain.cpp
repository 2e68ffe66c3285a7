// zrvtsr: brings the control panel back when the user returns to the console.
// Windowless and silent; the exit code is 0, or -1 when its window class
// cannot be registered.
#include <windows.h>

#include "zrvtsr/win/SessionWatcher.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    return klv::watcher::RunSessionWatcher(instance, commandLine, klv::watcher::WatcherSeams{});
}
