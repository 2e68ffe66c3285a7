// zrvcontrol.exe: the control panel, a tray program in the user's session.
#include <windows.h>

#include "Control/panel/win/PanelStartup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return klv::RunControlPanel(instance); }
