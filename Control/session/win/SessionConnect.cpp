// Connecting to the engraver, its power-up, and the handling of every status
// report: reply dispatch, decoding, position watch.
#include <cmath>
#include <cstdio>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }

// Mils below the focal reference: above it (a count past the reference)
// gives a small negative value rather than a wrapped one.
int32_t MilsBelowFocus(uint32_t focalReference, uint32_t zCount) {
    const int64_t below = static_cast<int64_t>(focalReference) - static_cast<int64_t>(zCount);
    return static_cast<int32_t>(std::trunc(static_cast<double>(below) / motion_parameters().ZStepScale));
}

}  // namespace

bool MachineSession::SetModelConstants(int32_t code) {
    ModelConstants constants;
    ModelEffects effects;
    if (!LookUpModel(code, constants, effects)) return false;
    model = constants;
    fieldHalved_ = false;
    if (effects.family >= 0) family = effects.family;
    if (effects.activated >= 0) activated = static_cast<uint8_t>(effects.activated);
    return true;
}

bool MachineSession::InitialConnect() {
    // The log folder is chosen by the machine log; until then the log goes
    // beside the program ("InitialInfo.Log").
    family = FamilyFromProductId(reinterpret_cast<const char16_t*>(pipes.productId));
    InterlockedExchange(&state, kStateConnecting);
    WakeParent();
    modelCode = 0;
    connectStep = 0;
    statusReader.RequestConnectRead();
    bool connected = false;
    for (DWORD pass = 0; pass < kConnectPasses && !connected; ++pass) {
        const DWORD r = WaitEvents(500);
        if (r == kCmdEvQuit) {
            Quit();
            return false;
        }
        if (r == kCmdEvDataExchange) OnDataExchange();
        if (statusReader.IsComplete()) {
            statusReader.SetIdle();
            DecodeConnectReport();
            const uint8_t reported = statusReader.connect.modelCode;
            if (modelCode == 0 && reported != 0) {
                modelCode = reported;
                statusReader.readLength =
                    ModelFamily(modelCode) == 5 ? kShortStatusReportBytes : kStatusReportBytes;
                SetModelConstants(modelCode);
                load_motion_parameters(motion_parameters(), *registry_, modelCode);
                if (family != 3) {
                    connected = true;
                } else {
                    connectStep = 1;
                }
            } else if (family == 3 && connectStep == 1) {
                build_all_ramps(ramp_table(), motion_parameters());
                BuildJogRamps(motion_parameters().ManualSpeed, motion_parameters().ZSpeed, 2);
                if (fullHomingAsked) {
                    HomeAll();
                } else {
                    commandPipe.HomeStage(2);
                    Sleep(10);
                }
                connectStep = 2;
            } else if (connectStep == 3) {
                if (family != 3) {
                    build_all_ramps(ramp_table(), motion_parameters());
                    BuildJogRamps(motion_parameters().ManualSpeed, motion_parameters().ZSpeed, 2);
                }
                connected = true;
            }
            if (!connected) statusReader.RequestConnectRead();
        } else if (!statusReader.IsPending()) {
            statusReader.RequestConnectRead();  // the last request was refused
        }
        if (connected) break;
        Sleep(500, true);
        Sleep(500);
    }
    if (!connected) return false;

    Command(kCmdIdle);
    Sleep(10);
    jobModeOn = 0;
    MotionParameters& params = motion_parameters();
    build_all_ramps(ramp_table(), params);
    BuildJogRamps(params.ManualSpeed, params.ZSpeed, 0);
    params.VectorRampSlot = 0;

    if (!HasPowerButton(family) || activated) {
        if (zNeedsHoming) {
            statusReader.RequestRead();
            zBackOffMark = 0;
            HomeZ(params.ZSpeed);
            zNeedsHoming = 0;
            Command(kCmdHomeZ);
            Sleep(10);
        }
        homed = 1;
    }
    if (family == 3) {
        const int32_t x = GetAxisPosition(0);
        MoveAxis(x - params.StepsPerMil * 200, x, params.ManualSpeed, params.ZSpeed);
        Sleep(500);
        commandPipe.HomeStage(3);
        Sleep(500, true);
    }
    if (!HasPowerButton(family)) {
        commandPipe.ReadSerialNumber();
        WaitForReply();
        autoPort.SetOutputs(0);
    }
    InterlockedExchange(&state, kStateConnecting);  // the main loop makes it idle
    params.JogRampsStale = true;
    statusReader.RequestRead();
    WakeParent();
    return !quitting_;
}

void MachineSession::DecodeConnectReport() {
    const ConnectReport& r = statusReader.connect;
    metric = Bit(r.flags, 4);
    fullHomingAsked = Bit(r.flags, 3);
    zNeedsHoming = Bit(r.flags, 2) && !disableZHoming;
    report33Flags[0] = Bit(r.flags, 6);
    report33Flags[1] = Bit(r.flags, 7);
    lowBattery = Bit(r.flags, 0);
    overTemperature = Bit(r.flags, 1);
    if (Bit(r.flags, 5)) connectStep = 3;
    const uint32_t x = GetLe32(r.posX), y = GetLe32(r.posY), z = GetLe32(r.posZ);
    display.c = r.displayC;
    infoByte1 = r.info1;
    display.d = r.displayD;
    infoByte2 = r.info2;
    display.e = r.displayE;
    display.panelType = r.panelType;
    display.f = r.displayF;
    for (int i = 0; i < 5; ++i) display.g[i] = r.displayGK[i];
    display.l = r.displayL;
    display.m = r.displayM;
    display.b = r.displayB;
    display.a = r.displayA;
    display.n = r.displayN;
    infoByte4 = r.info4;
    display.o = r.displayO;
    statusWord = GetLe16(r.statusWord);
    exhaustPresent = Bit(statusWord, 3);
    airAssistInstalled = Bit(statusWord, 4);
    densityFocusTable.present = Bit(statusWord, 8);
    autoPort.present = Bit(statusWord, 9);
    rotaryYOffset = static_cast<int32_t>(GetLe32(r.rotaryYOffset) / stepFactor);
    machineTweak = static_cast<int32_t>(GetLe32(r.machineTweak));
    manualFocusX = static_cast<int32_t>(GetLe32(r.manualFocusX));
    manualFocusY = static_cast<int32_t>(GetLe32(r.manualFocusY));
    const int32_t offset = static_cast<int32_t>(GetLe32(r.autofocusOffset));
    if (offset >= -2560000 && offset <= 256000) autoFocusOffset = offset;
    if (lensType == 0) lensType = LensTypeFromStatus(family, static_cast<uint8_t>(statusWord >> 8));
    focalReference = GetLe32(r.focalReference);
    engraverInfoWord = GetLe32(r.infoWord);
    rawZ = z;
    posZ = MilsBelowFocus(focalReference, z);
    posX = static_cast<int32_t>(x / stepFactor);
    posY = static_cast<int32_t>(y / stepFactor);
    posR = posR / static_cast<int32_t>(stepFactor);
}

void MachineSession::HandleStatusReport() {
    StatusPacket& s = statusReader.status;
    const uint8_t c = s.replyCode;
    const uint32_t v = GetLe32(s.replyValue);
    PJP* job = Job();

    bool unlisted = false;
    switch (c) {
    case kCmdReadSerialNumber:
        serialNumber = static_cast<uint16_t>(v);
        ReadParam(2, 122);
        return;
    case kCmdLensFocusValue:
        if (Bit(s.statusA, 7) && Bit(s.statusC, 3)) focalReference = GetLe32(s.posZ);
        break;
    case kCmdSetLensType:
        focalReference = v;
        if (!HasPowerButton(family)) {
            AskLensParameter();
            return;
        }
        break;
    case kCmdReadParameter: HandleParamReply(static_cast<int32_t>(v)); return;
    case kCmdStopMoveStream:
        if (!readyForMoves)
            readyForMoves = 1;
        else
            unlisted = true;
        break;
    case kCmdAfterJobRun:
        if (!readyAnswered)
            readyAnswered = 1;
        else
            unlisted = true;
        break;
    case kCmdActivate:
        s.replyCode = 0;
        PowerUpSequence();
        return;
    case kCmdSetModelCode:
        modelCode = static_cast<int32_t>(v);
        std::printf("Model Type Changed: %d\n", modelCode);
        SetModelConstants(modelCode);
        // A new model also reads reports of its own length and moves by its
        // own parameters.
        statusReader.readLength = ModelFamily(modelCode) == 5 ? kShortStatusReportBytes : kStatusReportBytes;
        load_motion_parameters(motion_parameters(), *registry_, modelCode);
        NotificationEvents::Signal(kNoteModelChanged);
        break;
    case kCmdStartExhaustMonitoring: flowStatus = 1; break;
    case kCmdStopExhaustMonitoring: monitorStopped = 1; break;
    case kCmdReadInfoBytes:
        infoByte0 = s.replyValue[0];
        infoByte2 = s.replyValue[1];
        infoByte1 = s.replyValue[2];
        infoByte4 = s.replyValue[3];
        activated = 1;
        break;
    case kCmdEndMoveStream: lastReplyValue = v; break;
    case kCmdProgressCounter1:
    case kCmdProgressCounter2: progressCounters[c - kCmdProgressCounter1] = v / stepFactor; break;
    case kCmdReadLensReference:
        lensValueArrived = 1;
        lensValue = v;
        break;
    default: unlisted = true; break;
    }
    if (unlisted && v != 0 && v != lastProgress) {
        lastReplyValue = v;
        lastProgress = v;
    }

    const uint16_t w = GetLe16(s.statusWord);
    lowBattery = Bit(s.statusA, 1);
    overTemperature = Bit(s.statusA, 0);
    doors.Decode(s.doors, w);
    sideDoor1Fitted = Bit(w, 13);
    sideDoor1Open = Bit(s.statusB, 4);
    sideDoor2Fitted = Bit(w, 7);
    sideDoor2Open = Bit(s.statusB, 7);
    statusWord = w;
    exhaustPresent = Bit(w, 3);
    airAssistInstalled = Bit(w, 4);
    densityFocusTable.present = Bit(w, 8);
    autoPort.present = Bit(w, 9);
    rotaryAttached = !Bit(s.statusC, 3);
    cuttingTable = !Bit(s.statusA, 7);
    engravingTable = !Bit(s.statusC, 7);
    statusB5 = Bit(s.statusB, 5);
    motionIdle = Bit(s.statusB, 2);
    exhaustSensorA = !Bit(s.statusA, 5);
    exhaustSensorB = !Bit(s.statusA, 6);
    pressureOk = !Bit(s.statusA, 2);
    sensor1 = s.sensor1;
    sensor2 = s.sensor2;

    if (HasPowerButton(family) && !powerBusy && Bit(s.statusC, 6) != (activated != 0)) {
        NotificationEvents::Signal(kNoteKeyPower);
    }
    zUpperLimit = Bit(s.statusC, 0);
    zLowerLimit = Bit(s.statusC, 1);
    tableProbe = Bit(s.statusC, 2);
    report33Flags[0] = Bit(s.displayFlags, 0);
    report33Flags[1] = Bit(s.displayFlags, 1);

    if (family == 3) {
        const int32_t t = LensTypeFromStatus(family, static_cast<uint8_t>(w >> 8));
        if (t != 0 && t != lensType) {
            SetLensType(t, false);
            return;
        }
    }
    display.a = s.displayA;
    display.b = s.displayB;

    const uint32_t z = GetLe32(s.posZ), r = GetLe32(s.posR);
    if (job != nullptr && state == kStateJobRunning && job->LastRecordKind() == 2 && Bit(s.statusB, 2)) {
        watchPosition = 0;
    }
    if (job != nullptr && (state == kStateJobRunning || state == kStateStopped) && watchPosition) {
        if ((!job->Settings().useZPos && z != rawZ) || (!rotaryAttached && r != rawR)) {
            StopOnPositionLoss();
            return;
        }
    }
    rawZ = z;
    rawR = r;
    posX = static_cast<int32_t>(GetLe32(s.posX) / stepFactor);
    posY = static_cast<int32_t>(GetLe32(s.posY) / stepFactor);
    posZ = MilsBelowFocus(focalReference, rawZ);
    posR = static_cast<int32_t>(rawR / stepFactor);
    headX = static_cast<int32_t>(GetLe32(s.headX));
    headY = static_cast<int32_t>(GetLe32(s.headY));
    headZ = static_cast<int32_t>(GetLe32(s.headZ));

    if (c == kCmdHalt) {
        haltAnswered = 1;
        if (state == kStateJobRunning || state == kStateStopped) runTick = Now() - runTick;
        return;
    }
    if (state != kStateConnecting && autoPort.OnInputBits(s.autoInputs)) return;
    if (!HasPowerButton(family) || activated) HandleDeviceMessage();
    if (state == kStateJobRunning && errorCode == 0) {
        InterlockedExchange(&errorCode, CheckReady());
    }
}

void MachineSession::PowerUpSequence() {
    InterlockedExchange(&state, kStateConnecting);
    WakeParent();
    Command(kCmdHomeXY);
    statusReader.RequestRead();
    for (DWORD pass = 0; pass < kConnectPasses; ++pass) {
        const DWORD r = WaitEvents(500);
        if (r == kCmdEvQuit) {
            Quit();
            return;
        }
        if (r == kCmdEvDataExchange) OnDataExchange();
        if (statusReader.IsComplete()) {
            statusReader.SetIdle();
            HandleStatusReport();
            if (quitting_) return;
        }
        MarkWritesIdle();
        if (posX == model.parkX / 16 && posY == model.parkY / 16) {
            WakeParent();
            MotionParameters& params = motion_parameters();
            build_all_ramps(ramp_table(), params);
            BuildJogRamps(params.ManualSpeed, params.ZSpeed, 0);
            if (zNeedsHoming) {
                zBackOffMark = 0;
                HomeZ(params.ZSpeed);
                Command(kCmdHomeZ);
                WaitForReply();
                zNeedsHoming = 0;
            }
            homed = 1;
            Command(kCmdReadInfoBytes);
            Sleep(1000, true);
            InterlockedExchange(&state, kStateIdle);
            WakeParent();
            activated = 1;
            powerBusy = 0;
            return;
        }
        if (!statusReader.IsPending()) statusReader.RequestRead();
        Sleep(50, true);
        Sleep(500);
    }
    // The head never reached its park position: this session ends with the
    // reason shown to the user; the program itself goes on.
    InterlockedExchange(&errorCode, kErrPowerUpFailed);
    InterlockedExchange(&state, kStateStopped);
    powerBusy = 0;
    WakeParent();
    Quit();
}

void MachineSession::ReadParam(int32_t pendingState, uint32_t parameter) {
    paramReadState = pendingState;
    commandPipe.ReadParameter(parameter);
    Sleep(10);
}

void MachineSession::HandleParamReply(int32_t value) {
    switch (paramReadState) {
    case 1:
        if (value >= -2560000 && value <= 256000) autoFocusOffset = value;
        break;
    case 2:
        manualFocusX = value;
        ReadParam(3, 126);
        break;
    case 3:
        manualFocusY = value;
        ReadParam(4, 64);
        break;
    case 4: focusOffset = (value > 1000 || value < -1000) ? 0 : value; break;
    default: break;
    }
}

void MachineSession::StopOnPositionLoss() {
    watchPosition = 0;
    InterlockedExchange(&errorCode, kErrPositionLost);
    SignalCommandEventByName(L"ZRV.STOP");
    InterlockedExchange(&state, kStateStopped);
    WakeParent();
    Sleep(0);
}

}  // namespace klv
