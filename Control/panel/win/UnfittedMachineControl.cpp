/*
 * Implements machine control without an engraver: connecting only writes a debug line, and the
 * start, pause, power and estimate requests end in RefuseJobRun, which shows an error. Command
 * signals are still passed on to SignalCommandEvent.
 */
#include <string>

#include "Control/link/win/EventSets.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/win/MachineControl.h"

namespace klv {
namespace {

std::wstring Text(uint32_t id) {
    // Copying unit by unit keeps surrogate pairs intact, since wchar_t is also 16 bits wide on
    // Windows.
    const std::u16string text = LoadLocalizedWString(id);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

void UnfittedMachineControl::ConnectEngraver() {
    OutputDebugStringA("ControlPanel::ConnectEngraver:  this build has no engraver connection.\n");
}

bool UnfittedMachineControl::SignalCommand(int index) { return SignalCommandEvent(index) != FALSE; }

void UnfittedMachineControl::RefuseJobRun(const char* what) {
    // The debug line names the refused request; the user sees the same message for each.
    OutputDebugStringA((std::string("ControlPanel::") + what + ":  this build cannot run jobs.\n").c_str());
    messages_.ShowError(Text(kStrJobRunUnavailable), Text(kStrJobRunCaption));
}

void UnfittedMachineControl::OnStartKey() { RefuseJobRun("OnStartKey"); }
void UnfittedMachineControl::PauseOrResume(int32_t) { RefuseJobRun("PauseOrResume"); }
void UnfittedMachineControl::OnPowerKey() { RefuseJobRun("OnPowerKey"); }
void UnfittedMachineControl::OnPowerButton() { RefuseJobRun("OnPowerButton"); }
void UnfittedMachineControl::StartEstimate() { RefuseJobRun("StartEstimate"); }

}  // namespace klv
