// Connecting to the engraver, its power-up, and the handling of every status
// report: reply dispatch, decoding, position watch.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/Reports.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/win/JobProgress.h"
#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

// Each connect and power-up pass waits this long for a report, then rests
// as long again (half of it alertable), ms.
constexpr DWORD kConnectPassMs = 500;
// Family 3 backs the head off this far after homing, mils.
constexpr int32_t kHomingBackOffMils = 200;
// Sub-codes of the home command while connecting family 3: the homing
// itself, then the finish after the back-off.
constexpr uint8_t kHomeStageConnect = 2;
constexpr uint8_t kHomeStageAfterBackOff = 3;
// How long the engraver is given to read its info bytes after a power-up, ms.
constexpr DWORD kInfoBytesSettleMs = 1000;
// Power-up polls the head's way to its park position every so often, ms.
constexpr DWORD kPowerUpPollMs = 50;

// Family 5 engravers send short status reports.
DWORD ReportLengthOf(int32_t modelCode) {
    return ModelFamily(modelCode) == 5 ? kShortStatusReportBytes : kStatusReportBytes;
}

// Mils below the focal reference: above it (a count past the reference)
// gives a small negative value rather than a wrapped one.
int32_t MilsBelowFocus(uint32_t focalReference, uint32_t zCount) {
    // Widening to 64 bits comes before the subtraction because both counts are unsigned: a
    // reference of 1000 and a count of 1200 give -200 here.
    const int64_t below = static_cast<int64_t>(focalReference) - static_cast<int64_t>(zCount);
    // Truncation goes toward zero, so a table less than one mil to either side of the reference
    // reads 0. With a scale of 40 counts per mil, -200 counts become -5. ZStepScale must be loaded
    // and nonzero before a report is decoded.
    return static_cast<int32_t>(std::trunc(static_cast<double>(below) / motion_parameters().ZStepScale));
}

}  // namespace

// An unknown code returns false and leaves the identity as it was. Otherwise the constants are
// replaced as a whole, while a negative family or activated value in the effects means the model
// does not settle it and the present one stays.
bool MachineSession::SetModelConstants(int32_t code) {
    ModelConstants constants;
    ModelEffects effects;
    if (!LookUpModel(code, constants, effects)) return false;
    state_.identity.model = constants;
    fieldHalved_ = false;
    if (effects.family >= 0) state_.identity.family = effects.family;
    if (effects.activated >= 0) state_.identity.activated = effects.activated != 0;
    return true;
}

// Steps through connect reports until the model is known and, for family 3, homing is over. Other
// families connect on the first nonzero model code; family 3 goes from homing to homed and then
// waits for ready. Only then are the ramps built for good, Z homed if needed and ordinary status
// reads begun. Returns false on quit or when the passes run out.
bool MachineSession::InitialConnect() {
    // The connect log goes to the shared data folder, or to the current
    // folder when that is unknown.
    infoLogPath_ = InitialInfoLogPath();
    // This family is only the first guess from the product id. SetModelConstants can replace it
    // once a report gives the model code, and the branches below use the result.
    state_.identity.family = FamilyFromProductId(reinterpret_cast<const char16_t*>(pipes_.productId));
    SetState(kStateConnecting);
    WakeParent();
    // Zero stands for a model not yet known, so the branch that loads the model's constants and
    // parameters is taken once.
    state_.identity.modelCode = 0;
    state_.connect.connectStep = kConnectStepStart;
    statusReader_.RequestConnectRead();
    bool connected = false;
    for (DWORD pass = 0; pass < kConnectPasses && !connected; ++pass) {
        const DWORD r = WaitEvents(kConnectPassMs);
        if (r == kCmdEvQuit) {
            Quit();
            return false;
        }
        if (r == kCmdEvDataExchange) OnDataExchange();
        if (statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            // Decoding comes before the step is tested because it can itself move connectStep to
            // ready.
            DecodeConnectReport();
            const uint8_t reported = statusReader_.connect.modelCode;
            if (state_.identity.modelCode == 0 && reported != 0) {
                state_.identity.modelCode = reported;
                // From here on reads must ask for the length this model sends, so the length is
                // set as soon as the code is known.
                statusReader_.readLength = ReportLengthOf(state_.identity.modelCode);
                SetModelConstants(state_.identity.modelCode);
                load_motion_parameters(motion_parameters(), *registry_, state_.identity.modelCode);
                if (state_.identity.family != 3) {
                    connected = true;
                } else {
                    // This also overrides a ready step set by the same report. If the next report
                    // still asks to skip homing, DecodeConnectReport sets ready again before the
                    // tests, and the homing branch is passed over.
                    state_.connect.connectStep = kConnectStepHoming;
                }
            } else if (state_.identity.family == 3 && state_.connect.connectStep == kConnectStepHoming) {
                build_all_ramps(ramp_table(), motion_parameters());
                BuildJogRamps(motion_parameters().ManualSpeed, motion_parameters().ZSpeed, 2);
                if (state_.connect.fullHomingAsked) {
                    HomeAll();
                } else {
                    commandPipe_.HomeStage(kHomeStageConnect);
                    Sleep(kCommandGapMs);
                }
                // No branch matches the homed step, so homing is ordered once and the loop just
                // keeps reading until a report that skips homing turns the step to ready.
                state_.connect.connectStep = kConnectStepHomed;
            } else if (state_.connect.connectStep == kConnectStepReady) {
                if (state_.identity.family != 3) {
                    build_all_ramps(ramp_table(), motion_parameters());
                    BuildJogRamps(motion_parameters().ManualSpeed, motion_parameters().ZSpeed, 2);
                }
                connected = true;
            }
            // Once connected no further connect read is opened, since the reads that follow are
            // for status reports.
            if (!connected) statusReader_.RequestConnectRead();
        } else if (!statusReader_.IsPending()) {
            statusReader_.RequestConnectRead();  // the last request was refused
        }
        if (connected) break;
        Sleep(kConnectPassMs, true);
        Sleep(kConnectPassMs);
    }
    if (!connected) return false;

    Command(kCmdIdle);
    Sleep(kCommandGapMs);
    state_.connect.jobModeOn = false;
    MotionParameters& params = motion_parameters();
    build_all_ramps(ramp_table(), params);
    BuildJogRamps(params.ManualSpeed, params.ZSpeed, 0);
    SetTravelExhaust(state_.choices.travelExhaust);  // the reload above forgot it

    if (MayAct()) {
        if (state_.connect.zNeedsHoming) {
            // The connect loop ends with no read outstanding, so a status read is opened before
            // the table moves.
            statusReader_.RequestRead();
            state_.requests.zBackOffMark = false;
            HomeZ(params.ZSpeed, 0);
            state_.connect.zNeedsHoming = false;
            Command(kCmdHomeZ);
            Sleep(kCommandGapMs);
        }
        state_.connect.homed = true;
    }
    if (state_.identity.family == 3) {
        const int32_t x = GetAxisPosition(0);
        // The target lies 200 mils toward lower X from the homed position: at 4 steps per mil that
        // is 800 steps. The finishing home stage goes out only after this move and a rest.
        MoveAxis(x - params.StepsPerMil * kHomingBackOffMils, x, params.ManualSpeed, params.ZSpeed, 0,
                 machineState_);
        Sleep(kConnectPassMs);
        commandPipe_.HomeStage(kHomeStageAfterBackOff);
        Sleep(kConnectPassMs, true);
    }
    if (!HasPowerButton(state_.identity.family)) {
        // The reply is dispatched by HandleStatusReport, which logs the number and then starts the
        // chain of parameter reads: manual focus X, manual focus Y, focus offset.
        commandPipe_.ReadSerialNumber();
        WaitForReply();
        autoPort_.SetOutputs(0);
    }
    SetState(kStateConnecting);  // the main loop makes it idle
    // Makes the next JogMove rebuild both jog ramps before it runs.
    params.JogRampsStale = true;
    statusReader_.RequestRead();
    WakeParent();
    // A quit can come during the waits after the loop, so being connected is not enough for
    // success.
    return !quitting_;
}

// Connect and status reports both carry this word, and both go through here so that the values
// taken from it cannot differ between them.
void MachineSession::TakeStatusWord(const StatusWord& word) {
    EngraverReport& rep = state_.report;
    rep.statusWord = word.raw;
    rep.exhaustPresent = word.exhaustPresent;
    rep.airAssistInstalled = word.airAssistInstalled;
    state_.densityFocusTable.present = word.densityFocusPresent;
    autoPort_.present = word.autoPortPresent;
}

// Copies a connect report into the session state and, when the report says homing can be skipped,
// also moves the connect step to ready. Lens type and Z position depend on values stored earlier
// in the same call, so the order of those lines matters.
void MachineSession::DecodeConnectReport() {
    const ConnectInfo r = ReadConnectReport(statusReader_.connect);
    EngraverReport& rep = state_.report;
    HeadPosition& at = state_.position;
    EngraverSettings& settings = state_.settings;
    settings.metric = r.metric;
    state_.connect.fullHomingAsked = r.fullHoming;
    // The user's choice to disable Z homing wins over the engraver's request, here for both
    // InitialConnect and PowerUpSequence.
    state_.connect.zNeedsHoming = r.zMustHome && !state_.choices.disableZHoming;
    rep.report33Flags[0] = r.displayFlags[0];
    rep.report33Flags[1] = r.displayFlags[1];
    rep.lowBattery = r.lowBattery;
    rep.overTemperature = r.overTemperature;
    if (r.skipHoming) state_.connect.connectStep = kConnectStepReady;
    rep.display.c = r.displayC;
    rep.infoByte1 = r.infoByte1;
    rep.display.d = r.displayD;
    rep.infoByte2 = r.infoByte2;
    rep.display.e = r.displayE;
    rep.display.panelType = r.panelType;
    rep.display.f = r.displayF;
    for (size_t i = 0; i < std::size(rep.display.g); ++i) rep.display.g[i] = r.displayGK[i];
    rep.display.l = r.displayL;
    rep.display.m = r.displayM;
    rep.display.b = r.displayB;
    rep.display.a = r.displayA;
    rep.display.n = r.displayN;
    rep.infoByte4 = r.infoByte4;
    rep.display.o = r.displayO;
    TakeStatusWord(r.word);
    settings.rotaryYOffset = static_cast<int32_t>(r.rotaryYOffset / kStepFactor);
    settings.machineTweak = r.machineTweak;
    settings.manualFocusX = r.manualFocusX;
    settings.manualFocusY = r.manualFocusY;
    TakeAutoFocusOffset(r.autoFocusOffset);
    // A lens type already set is kept; only 0 is filled from the high byte of the status word, so
    // a word of 0x0300 passes 3. TakeStatusWord must have stored the word first.
    if (settings.lensType == 0) {
        settings.lensType =
            LensTypeFromStatus(state_.identity.family, static_cast<uint8_t>(rep.statusWord >> 8));
    }
    // Has to be stored before posZ is worked out below, which measures from it.
    rep.focalReference = r.focalReference;
    rep.engraverInfoWord = r.infoWord;
    at.rawX = r.posX;
    at.rawY = r.posY;
    at.rawZ = r.posZ;
    at.posZ = MilsBelowFocus(rep.focalReference, r.posZ);
    at.posX = static_cast<int32_t>(r.posX / kStepFactor);
    at.posY = static_cast<int32_t>(r.posY / kStepFactor);
    at.posR = at.posR / static_cast<int32_t>(kStepFactor);
}

// A value outside the range is dropped and the last accepted offset stays in force; both ends of
// the range are accepted.
void MachineSession::TakeAutoFocusOffset(int32_t offset) {
    if (offset >= kLowestAutoFocusOffset && offset <= kHighestAutoFocusOffset)
        state_.report.autoFocusOffset = offset;
}

// Works in a fixed order: the reply is noted and dispatched, then flags are stored, then the
// position is checked against the previous report and only afterwards overwritten. Several replies
// return early, leaving the remaining fields as they were until the next report. It can be entered
// again from within itself, because PowerUpSequence handles reports too.
void MachineSession::HandleStatusReport() {
    const StatusReport s = ReadStatusReport(statusReader_.status);
    const uint8_t c = s.replyCode;
    const uint32_t v = s.replyValue;
    PJP* job = Job();
    EngraverReport& rep = state_.report;
    HeadPosition& at = state_.position;
    EngraverIdentity& id = state_.identity;
    StreamCounters& stream = state_.stream;

    // Every echo counts for the waits that are open, however deeply nested.
    NoteReply(state_.replies, c);
    // Marks a reply whose value may be job progress: a code with no case below, or an echo of the
    // stream stop or after-job command that nobody is waiting for because its flag is already set.
    bool unlisted = false;
    switch (c) {
    case kCmdReadSerialNumber:
        id.serialNumber = static_cast<uint16_t>(v);
        LogSerialNumber();
        ReadParam(kReadingManualFocusX, kParamManualFocusX);
        return;
    case kCmdLensFocusValue:
        // The Z position is taken as the focal reference only with neither cutting table nor
        // rotary reported.
        if (!s.cuttingTable && !s.rotaryAttached) rep.focalReference = s.posZ;
        break;
    case kCmdSetLensType:
        rep.focalReference = v;
        if (!HasPowerButton(id.family)) {
            RequestLensParameter();
            return;
        }
        break;
    case kCmdReadParameter: HandleParamReply(static_cast<int32_t>(v)); return;
    case kCmdStopMoveStream:
        // Callers clear this flag before sending the stream stop, as JogMove does, so the first
        // echo after that means the engraver is ready for moves.
        if (!stream.readyForMoves)
            stream.readyForMoves = true;
        else
            unlisted = true;
        break;
    case kCmdAfterJobRun:
        if (!state_.connect.readyAnswered)
            state_.connect.readyAnswered = true;
        else
            unlisted = true;
        break;
    case kCmdActivate:
        // Cleared first because PowerUpSequence runs this same handler on later reports, and the
        // activation must not be found again in the buffer.
        statusReader_.status.replyCode = 0;
        PowerUpSequence();
        return;
    case kCmdSetModelCode:
        id.modelCode = static_cast<int32_t>(v);
        std::printf("Model Type Changed: %d\n", id.modelCode);
        SetModelConstants(id.modelCode);
        // A new model also reads reports of its own length and moves by its
        // own parameters.
        statusReader_.readLength = ReportLengthOf(id.modelCode);
        load_motion_parameters(motion_parameters(), *registry_, id.modelCode);
        SetTravelExhaust(state_.choices.travelExhaust);
        NotificationEvents::Signal(kNoteModelChanged);
        break;
    case kCmdStartExhaustMonitoring: state_.air.flowStatus = true; break;
    case kCmdStopExhaustMonitoring: state_.air.monitorStopped = true; break;
    case kCmdReadInfoBytes:
        rep.infoByte0 = s.replyBytes[0];
        rep.infoByte2 = s.replyBytes[1];
        rep.infoByte1 = s.replyBytes[2];
        rep.infoByte4 = s.replyBytes[3];
        id.activated = true;
        break;
    case kCmdEndMoveStream: stream.lastReplyValue = v; break;
    case kCmdProgressCounter1:
    case kCmdProgressCounter2:
        // The two codes must be consecutive: the difference picks slot 0 for the first counter and
        // slot 1 for the second.
        stream.progressCounters[c - kCmdProgressCounter1] = v / kStepFactor;
        // The job keeps them as where a resumed run picks up.
        if (job != nullptr) {
            job->SetResume(static_cast<int32_t>(stream.progressCounters[0]),
                           static_cast<int32_t>(stream.progressCounters[1]));
        }
        break;
    case kCmdReadLensReference:
        state_.settings.lensValueArrived = true;
        state_.settings.lensValue = v;
        break;
    default: unlisted = true; break;
    }
    // Zero and a repeat of the last value are ignored, so progress is stored once for each change.
    // Raster jobs are left out of the path position here; their finished lines are dropped further
    // down from lastProgress.
    if (unlisted && v != 0 && v != stream.lastProgress) {
        stream.lastReplyValue = v;
        const LONG now = machineState_;
        if (job != nullptr && job->LastRecordKind() != kRecordRaster &&
            (now == kStateJobRunning || now == kStateStopped || now == kStateJobRun10)) {
            JobProgress().Store(job->PathPosition(v));
        }
        stream.lastProgress = v;
    }

    const uint16_t w = s.word.raw;
    rep.lowBattery = s.lowBattery;
    rep.overTemperature = s.overTemperature;
    rep.doors.Decode(s.doorByte, w);
    rep.sideDoor1Fitted = s.word.sideDoor1Fitted;
    rep.sideDoor1Open = s.sideDoor1Open;
    rep.sideDoor2Fitted = s.word.sideDoor2Fitted;
    rep.sideDoor2Open = s.sideDoor2Open;
    TakeStatusWord(s.word);
    rep.rotaryAttached = s.rotaryAttached;
    rep.cuttingTable = s.cuttingTable;
    rep.engravingTable = s.engravingTable;
    rep.statusB5 = s.statusB5;
    rep.motionIdle = s.motionIdle;
    rep.exhaustSensorA = s.exhaustSensorA;
    rep.exhaustSensorB = s.exhaustSensorB;
    rep.pressureOk = s.pressureOk;
    rep.sensor1 = s.sensor1;
    rep.sensor2 = s.sensor2;

    // A difference between the reported and the known activation is taken as the power key. While
    // powerBusy is set the difference is expected and raises no further signal.
    if (HasPowerButton(id.family) && !id.powerBusy && s.activated != id.activated) {
        NotificationEvents::Signal(kNoteKeyPower);
    }
    rep.zUpperLimit = s.zUpperLimit;
    rep.zLowerLimit = s.zLowerLimit;
    rep.tableProbe = s.tableProbe;
    rep.report33Flags[0] = s.displayFlags[0];
    rep.report33Flags[1] = s.displayFlags[1];
    rep.requestCode = s.requestCode;

    if (id.family == 3) {
        const int32_t t = LensTypeFromStatus(id.family, static_cast<uint8_t>(w >> 8));
        // Type 0 means the byte gave no lens and changes nothing. On a real change the handler
        // stops here, so the positions are updated by the next report instead.
        if (t != 0 && t != state_.settings.lensType) {
            SetLensType(t, false);
            return;
        }
    }
    rep.display.a = s.displayA;
    rep.display.b = s.displayB;

    const uint32_t z = s.posZ, r = s.posR;
    const bool running = machineState_ == kStateJobRunning;
    // An idle engraver in a running vector job has finished its chunk. The watch is switched off
    // before the test below, so this same report cannot count as a lost position.
    if (job != nullptr && running && job->LastRecordKind() == kRecordVector && s.motionIdle) {
        state_.watch.watchPosition = false;
        state_.run.startSent = false;  // the chunk has run: the next one is started anew
    }
    if (job != nullptr && (running || machineState_ == kStateStopped) && state_.watch.watchPosition) {
        // Compares with the values of the previous report, so it must run before they are
        // overwritten. Z is exempt when the job moves Z itself, and R when a rotary is attached; X
        // and Y are not compared.
        if ((!job->Settings().useZPos && z != at.rawZ) || (!rep.rotaryAttached && r != at.rawR)) {
            StopOnPositionLoss();
            return;
        }
    }
    at.rawZ = z;
    at.rawR = r;
    at.rawX = s.posX;
    at.rawY = s.posY;
    // Only a report without a reply code carries the count of executed steps in its value; with a
    // code the same field belongs to that reply. The auto-focus uses this count to notice a stall.
    if (c == 0) stream.executedSteps = v;
    at.posX = static_cast<int32_t>(s.posX / kStepFactor);
    at.posY = static_cast<int32_t>(s.posY / kStepFactor);
    at.posZ = MilsBelowFocus(rep.focalReference, at.rawZ);
    at.posR = static_cast<int32_t>(at.rawR / kStepFactor);
    if (job != nullptr && job->LastRecordKind() == kRecordRaster && running)
        job->DropDonePaths(stream.lastProgress, at.posX, at.posY, false);
    at.headX = s.headX;
    at.headY = s.headY;
    at.headZ = s.headZ;

    if (c == kCmdHalt) {
        // RunFocusPass clears this flag at its start and waits on it after its halt, so it is set
        // in every machine state, not just during a job.
        state_.watch.haltAnswered = true;
        if (running || machineState_ == kStateStopped) {
            state_.watch.runTick = Now() - state_.watch.runTick;
            // The lines done up to where the head stopped are over for good.
            if (job != nullptr && job->LastRecordKind() == kRecordRaster)
                job->DropDonePaths(stream.lastProgress, at.posX, at.posY, true);
        }
        return;
    }
    if (machineState_ != kStateConnecting && autoPort_.OnInputBits(s.autoInputs)) return;
    if (MayAct()) HandleDeviceMessage();
    // Readiness is checked only while no error is set, so the first error is not replaced by a
    // later one.
    if (machineState_ == kStateJobRunning && errorCode_ == 0) SetErrorCode(CheckReady());
}

// Homes X/Y after an activation and polls reports until the head stands at its park position, then
// rebuilds the ramps, homes Z if still due and goes idle. It runs inside HandleStatusReport and
// calls it for each new report, so it has to watch for a quit raised in there.
void MachineSession::PowerUpSequence() {
    SetState(kStateConnecting);
    WakeParent();
    Command(kCmdHomeXY);
    statusReader_.RequestRead();
    for (DWORD pass = 0; pass < kConnectPasses; ++pass) {
        const DWORD r = WaitEvents(kConnectPassMs);
        if (r == kCmdEvQuit) {
            Quit();
            return;
        }
        if (r == kCmdEvDataExchange) OnDataExchange();
        if (statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            HandleStatusReport();
            if (quitting_) return;
        }
        MarkWritesIdle();
        const ModelConstants& model = state_.identity.model;
        // Both sides are whole mils and must match exactly on both axes: a park value of 1600
        // sixteenths is met at posX 100.
        if (state_.position.posX == model.parkX / kSixteenthsPerMil &&
            state_.position.posY == model.parkY / kSixteenthsPerMil) {
            WakeParent();
            MotionParameters& params = motion_parameters();
            build_all_ramps(ramp_table(), params);
            BuildJogRamps(params.ManualSpeed, params.ZSpeed, 0);
            if (state_.connect.zNeedsHoming) {
                state_.requests.zBackOffMark = false;
                HomeZ(params.ZSpeed, 0);
                Command(kCmdHomeZ);
                WaitForReply();
                state_.connect.zNeedsHoming = false;
            }
            state_.connect.homed = true;
            Command(kCmdReadInfoBytes);
            Sleep(kInfoBytesSettleMs, true);
            SetState(kStateIdle);
            WakeParent();
            // Set before powerBusy is cleared, because from then on HandleStatusReport signals the
            // power key whenever the reported activation differs from this one.
            state_.identity.activated = true;
            state_.identity.powerBusy = false;
            return;
        }
        // A read is opened again after a finished or refused one, but never a second beside one
        // still pending.
        if (!statusReader_.IsPending()) statusReader_.RequestRead();
        Sleep(kPowerUpPollMs, true);
        Sleep(kConnectPassMs);
    }
    // The head never reached its park position: this session ends with the
    // reason shown to the user; the program itself goes on.
    SetErrorCode(kErrPowerUpFailed);
    SetState(kStateStopped);
    state_.identity.powerBusy = false;
    WakeParent();
    Quit();
}

void MachineSession::ReadParam(int32_t pendingState, uint32_t parameter) {
    // The reply brings only a value, not which parameter it belongs to. The state therefore has to
    // be set before the request goes out, and one read must be answered before the next begins.
    state_.settings.paramReadState = pendingState;
    commandPipe_.ReadParameter(parameter);
    Sleep(kCommandGapMs);
}

// Stores the value under the state left by ReadParam and starts the next read of the chain: manual
// focus X leads to Y, and Y to the focus offset, which ends it. The auto-focus offset is read on
// its own.
void MachineSession::HandleParamReply(int32_t value) {
    EngraverSettings& settings = state_.settings;
    switch (settings.paramReadState) {
    case kReadingAutoFocusOffset:
        TakeAutoFocusOffset(value);
        LogAutoFocusOffset(state_.report.autoFocusOffset);
        break;
    case kReadingManualFocusX:
        settings.manualFocusX = value;
        ReadParam(kReadingManualFocusY, kParamManualFocusY);
        break;
    case kReadingManualFocusY:
        settings.manualFocusY = value;
        ReadParam(kReadingFocusOffset, kParamFocusOffset);
        break;
    case kReadingFocusOffset:
        // Unlike the auto-focus offset, a value beyond the limit in either direction is replaced
        // by 0 instead of keeping the old one; the limit itself is still accepted.
        settings.focusOffset = (value > kFocusOffsetLimit || value < -kFocusOffsetLimit) ? 0 : value;
        break;
    default: break;
    }
}

void MachineSession::StopOnPositionLoss() {
    // Switched off first because the watch also applies in the stopped state, where the next
    // report would otherwise raise the same loss again.
    state_.watch.watchPosition = false;
    SetErrorCode(kErrPositionLost);
    SignalCommandEventByName(L"ZRV.STOP");
    SetState(kStateStopped);
    WakeParent();
    Sleep(0);
}

}  // namespace klv
