#pragma once
// The tests' window onto the machine thread's side of a session: the
// operations they drive directly, the state they read, and the few values
// they arrange, each by name. Only tests use it.
#include <windows.h>

#include <functional>
#include <utility>

#include "Control/session/win/MachineSession.h"

namespace klv {

class SessionProbe {
public:
    explicit SessionProbe(MachineSession& session) : s_(session) {}

    // Reading.
    const SessionState& Read() const { return s_.state_; }
    int32_t State() const { return s_.State(); }
    LONG ExchangeFlag() const { return s_.exchangeFlag_; }
    DWORD ReportLength() const { return s_.statusReader_.readLength; }
    bool Quitting() const { return s_.quitting_; }
    LinkClock& Clock() { return s_.clock_; }

    // Driving the machine thread's operations from the test's thread.
    void HandleReport(const StatusPacket& report) {
        s_.statusReader_.status = report;
        s_.HandleStatusReport();
    }
    void OnDataExchange() { s_.OnDataExchange(); }
    bool SetModelConstants(int32_t modelCode) { return s_.SetModelConstants(modelCode); }
    bool JobWaitLoop() { return s_.JobWaitLoop(); }
    void PowerUpSequence() { s_.PowerUpSequence(); }
    bool StopJob(bool& flag) { return s_.StopJob(flag); }
    MoveDataPipe& MovePipe() { return s_.moveDataPipe_; }
    bool EncodeZPackets(const uint8_t* data, const uint32_t* dwells, uint32_t chunk, uint32_t end) {
        return s_.EncodeZPackets(data, dwells, chunk, end);
    }
    void EndStream() { s_.EndStream(); }
    void EstimateJob() { s_.EstimateJob(); }
    bool StartWithPen(uint8_t penByte) { return s_.StartWithPen(penByte); }
    void SetStreamMode(int32_t mode) { s_.SetStreamMode(mode); }
    bool SendCommandWith(CommandOpcode opcode, uint32_t value) { return s_.CommandWith(opcode, value); }
    // Sends a command with no data and waits for its echo, as the settings
    // pushes do.
    bool CommandAndWait(CommandOpcode opcode) { return s_.Command(opcode) && s_.WaitForReply(); }

    // The longest real wait on the command events; the rest of a wait's time
    // passes on the clock instead.
    void SetMaxRealWait(DWORD ms) { s_.maxRealWaitMs_ = ms; }

    // Arranging.
    // A stand-in for the job run: returns the state the run ends in.
    void FitJobRunner(std::function<int32_t(bool resume)> runner) { s_.jobRunner_ = std::move(runner); }
    void SetAirAssistOn(bool on) { s_.state_.air.airAssistOn = on; }
    void SetState(int32_t state) { s_.SetState(state); }
    void SetModelCode(int32_t code) { s_.state_.identity.modelCode = code; }
    void SetActivated(bool on) { s_.state_.identity.activated = on; }
    void SetPowerBusy(bool busy) { s_.state_.identity.powerBusy = busy; }
    void SetStepsQueued(uint32_t steps) { s_.state_.stream.stepsQueued = steps; }
    void SetReadyForMoves(bool ready) { s_.state_.stream.readyForMoves = ready; }
    void SetLastProgress(uint32_t value) { s_.state_.stream.lastProgress = value; }
    void SetMonitorStopped(bool stopped) { s_.state_.air.monitorStopped = stopped; }
    void SetParameterRead(ParameterRead next) { s_.state_.settings.paramReadState = next; }
    void SetFocusOffset(int32_t counts) { s_.state_.settings.focusOffset = counts; }
    void SetAutoFocusOffset(int32_t counts) { s_.state_.report.autoFocusOffset = counts; }
    void SetFocalReference(uint32_t count) { s_.state_.report.focalReference = count; }
    // Job mode and the last jog as if they began at `tick` (ms on the session's clock).
    void SetJobModeSince(uint32_t tick) {
        s_.state_.connect.jobModeOn = true;
        s_.state_.connect.jobStartTick = tick;
    }
    void SetManualMoveSince(uint32_t tick) {
        s_.state_.requests.manualMovePending = true;
        s_.state_.requests.manualMoveTick = tick;
    }

private:
    MachineSession& s_;
};

}  // namespace klv
