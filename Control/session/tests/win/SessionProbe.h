#pragma once
// The tests' window onto the machine thread's side of a session: the
// operations they drive directly, the state they read, and the few values
// they arrange, each by name. Only tests use it.
#include <windows.h>

#include <functional>
#include <utility>

#include "Control/motion/MotionParameters.h"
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
    // The lock the running job's front-panel sender takes.
    CriticalSection& PanelLock() { return s_.lock_; }
    // The job processor the machine thread reads now (null: none).
    PJP* Job() const { return s_.Job(); }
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
    bool StepXY(int32_t x, int32_t y) { return s_.StepXY(x, y); }
    bool HomeAll() { return s_.HomeAll(); }
    uint32_t GoToZ(int32_t depthMils) { return s_.GoToZ(depthMils); }
    bool StepZ(int32_t direction) { return s_.StepZ(direction); }
    bool LensCalibration() { return s_.LensCalibration(); }
    bool AutoFocusCalibration() { return s_.AutoFocusCalibration(); }
    bool RequestLensParameter() { return s_.RequestLensParameter(); }
    int32_t GetAxisPosition(int32_t axis) { return s_.GetAxisPosition(axis); }
    void FireTest() { s_.FireTest(); }
    bool JogMove(int32_t x, int32_t y, int32_t z) { return s_.JogMove(x, y, z); }
    bool HomeZ(int32_t speed) {
        s_.state_.requests.zBackOffMark = false;  // as the callers do before every Z homing
        return s_.HomeZ(speed, 0);
    }
    bool GoToXY(int32_t x, int32_t y) { return s_.GoToXY(x, y); }
    bool MoveY(int32_t y) { return s_.MoveY(y); }
    int32_t MoveAxis(int32_t target, int32_t current, int32_t axis) {
        const MotionParameters& params = motion_parameters();
        return s_.MoveAxis(target, current, params.ManualSpeed, params.ZSpeed, axis, s_.machineState_);
    }
    // The main loop's auto-focus: the descent, the started-on flag, the passes.
    bool RunAutoFocus() {
        s_.AutoFocusDescend();
        s_.state_.focus.startedOn = s_.state_.report.tableProbe;
        return s_.AutoFocus();
    }
    bool SendContinuousMove(uint8_t x, uint8_t y, uint8_t z, const DwellArray& ramp, uint32_t& index) {
        return s_.SendContinuousMove(x, y, z, ramp, index);
    }

    // The job run, driven from the test's thread.
    int32_t RunJob() { return s_.RunJob(false); }
    int32_t SendJob(int32_t kind) { return s_.SendJob(kind); }
    int32_t MoveHomeAndStart(int32_t retry) { return s_.MoveHomeAndStart(retry); }
    // The running job's front-panel sender, started as a streaming loop does.
    void StartPanelSender() { s_.StartPanelSender(); }
    bool PanelSenderBusy() const { return s_.panelSenderBusy_ != 0; }
    void JoinPanelSender() { s_.panelSender_.Join(); }
    // Waits (bounded) for the next status report and decodes it.
    void TakeReport() {
        if (s_.WaitFirstStatus()) {
            s_.statusReader_.SetIdle();
            s_.HandleStatusReport();
        }
    }
    // The move pipe goes away: every move write is refused from now on.
    void BreakMovePipe() {
        CloseHandle(s_.pipes_.movePipe);
        s_.pipes_.movePipe = INVALID_HANDLE_VALUE;
    }
    void SetPosition(int32_t xMils, int32_t yMils) {
        s_.state_.position.posX = xMils;
        s_.state_.position.posY = yMils;
    }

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
    void SetLensType(int32_t lensType) { s_.state_.settings.lensType = lensType; }
    void SetCuttingTable(bool in) { s_.state_.report.cuttingTable = in; }
    void SetAutoFocusReference(int32_t count) { s_.state_.connect.afzCount1 = count; }
    void SetFamily(int32_t family) { s_.state_.identity.family = family; }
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
