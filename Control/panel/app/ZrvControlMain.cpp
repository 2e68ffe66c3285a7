// zrvcontrol.exe: the control panel, a tray program in the user's session.
// "zrvcontrol /servicecode CODE", run by an administrator, sets the service
// access code (without a code it removes it) and ends.
#include <windows.h>

#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/win/PanelStartup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    int exitCode = 0;
    if (klv::RunServiceCodeCommand(commandLine, &exitCode)) return exitCode;
    return klv::RunControlPanel(instance);
}
