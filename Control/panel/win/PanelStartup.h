#pragma once
// The control panel program's start and end: one control panel per session,
// an older control panel closed, the object built and its loop run; the
// version text of a program file; the session watcher started when the
// console session goes away.
#include <windows.h>

#include <string>

#include "Control/panel/VersionText.h"
#include "Control/panel/win/PanelServices.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

// The single-instance mutex's name and the task-bar window's class.
constexpr wchar_t kPanelName[] = L"ZRVPANEL";
// The older control panel generation: its window class and program file
// under the program files folder.
constexpr wchar_t kOlderPanelClass[] = L"NRQPANEL";
constexpr wchar_t kOlderPanelProgram[] = L"\\KLV\\NRQCONTROL.EXE";
// An older control panel below this version is closed at start-up.
constexpr VersionQuad kOlderPanelLimit = {2, 16, 20, 0};

// Creates the named mutex (kept in `mutex`); true when a control panel runs
// already: its window, when found, is sent a tray click (WM_APP+2,
// WM_LBUTTONDOWN) so that it comes forward.
bool CheckSingleInstance(const wchar_t* name, UniqueHandle& mutex);

// Closes a running older control panel whose program is older than the limit.
void CloseOlderPanel(PanelServices& services);

// The product version's triple of a program file (the running program's
// without a path); false when it has no version resource or any step fails.
bool ReadFileVersion(const wchar_t* path, VersionQuad& version);
// "2.3.4" or "2.3.4.1"; empty when the version cannot be read.
std::wstring GetFileVersionText(const wchar_t* path = nullptr);

// Starts "%ProgramFiles%\KLV\ZRVTSR.EXE x"; a failure is ignored.
void StartSessionWatcher();

// The program's body: -1 when another control panel runs or the control
// panel cannot start, else the event loop's result.
int RunControlPanel(HINSTANCE instance);

}  // namespace klv
