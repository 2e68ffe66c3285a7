#include "Control/session/win/MachineSession.h"

#include <process.h>

#include <cmath>
#include <cstring>
#include <new>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/MovePackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/MotionRegistry.h"
#include "Control/motion/PlanTypes.h"
#include "Control/session/win/DeferredCommandEvents.h"

namespace klv {

namespace {

// DisplayStatus carries the autofocus offset and the focal reference in units
// of 128 Z counts.
constexpr int32_t kDisplayZCountsPerUnit = 128;
// How long the engraver is given after a push whose reply is not awaited, ms:
// a lens change, the units change, the red pointer.
constexpr DWORD kLensSettleMs = 50;
constexpr DWORD kUnitsSettleMs = 1000;
constexpr DWORD kPointerSettleMs = 100;
// The dual head command's codes.
constexpr uint32_t kDualHeadOn = 1;
constexpr uint32_t kDualHeadOff = 2;
// A status report answers a reply wait only so long while a job runs, ms.
constexpr DWORD kJobReplyWaitMs = 501;
// Outside a job a reply wait gives up after this, ms. The echo comes with
// the engraver's next report, tens of ms after the command; a minute also
// covers the commands the engraver carries out before it answers (its own
// homing), and an engraver silent for that long is reported, not waited for.
constexpr DWORD kReplyWaitLimitMs = 60000;
// A refused Z step write is tried once more after this, ms.
constexpr DWORD kZWriteRetryMs = 500;
// The ramp slots of job vectors: single-beam and two-beam.
constexpr int32_t kSingleBeamVectorSlot = 0;
constexpr int32_t kTwoBeamVectorSlot = 8;
// How long the last commands of a session going away are given to leave, ms.
constexpr DWORD kLastCommandsLeaveMs = 500;
// How long the engraver is given to answer the after-job command, ms.
constexpr DWORD kReadyAnswerLimitMs = 5000;
// A running job's panel record waits this long for the user interface to
// hand the exchange back; later it is stale (the job's progress sends a new
// one every second), ms.
constexpr DWORD kPanelRecordLifeMs = 2000;
// How often the waiting panel sender looks at the exchange again, ms.
constexpr DWORD kPanelExchangePollMs = 1;

}  // namespace

MachineSession::MachineSession(PJP** job, LinkClock& clock, MotionRegistry* registry, JobQueue* queue)
    : currentJob_(job)
    , statusReader_(pipes_, commandEvents_, clock)
    , commandPipe_(pipes_, commandEvents_, clock)
    , moveDataPipe_(pipes_, commandEvents_, clock)
    , autoPortLink_(commandPipe_)
    , autoPort_(autoPortLink_)
    , queue_(queue != nullptr ? *queue : JobQueue::Instance())
    , panel_(queue_)
    , clock_(clock)
    , registry_(registry) {
    if (registry_ == nullptr) {
        ownRegistry_ = make_machine_motion_registry();
        registry_ = ownRegistry_.get();
    }
    commandEvents_.Create();

    moveBuffer_.reset(new (std::nothrow) MovePacket[kMoveBufferPackets]());
    transferBufferSize_ = kTransferBufferBytes;
    transferBuffer_.reset(new (std::nothrow) uint8_t[kTransferBufferBytes]);
    secondBuffer_.reset(new (std::nothrow) uint8_t[kTransferBufferBytes]);
    // A session without its buffers is of no use: it reports itself unopened.
    const bool buffers = moveBuffer_ && transferBuffer_ && secondBuffer_;
    pipesOpen_ = buffers && pipes_.Open();

    commandPipe_.SetTimeoutCallback(&MachineSession::TimeoutThunk, this);
    commandPipe_.SetDataExchangeCallback(&MachineSession::ExchangeThunk, this);
    commandPipe_.SetQuitCallback(&MachineSession::QuitThunk, this);
    autoPort_.SetOutputCallback(&MachineSession::OutputThunk, this);
    UseSingleBeamVectorRamp();
}

MachineSession::~MachineSession() {
    panelSender_.Join();  // it sends through the pipes closed below
    FreeFireArrays();
    if (state_.air.airAssistOn && pipesOpen_) {
        // Without waiting: the machine thread is gone, a QUIT may still be
        // raised, and this runs on the user interface's thread.
        state_.air.airAssistOn = false;
        commandPipe_.SendWithoutWaiting(kCmdAirAssistOff);
        commandPipe_.SendWithoutWaiting(kCmdStopExhaustMonitoring);
        state_.air.monitorAirflow = false;
        commandPipe_.LetLastCommandsLeave(kLastCommandsLeaveMs);
    }
    pipes_.Close();
    SleepEx(0, TRUE);  // cancelled completions run before the buffers go
    commandEvents_.Close();
}

unsigned __stdcall MachineSession::ThreadEntry(void* session) {
    static_cast<MachineSession*>(session)->ThreadMain();
    return 0;
}

void MachineSession::ThreadMain() {
    if (!InitialConnect()) return;
    WriteSessionHeader();
    LogConnectValues();
    if (Command(kCmdIdle)) {
        WaitForReply();
        state_.connect.jobModeOn = false;
        if (!quitting_) MainLoop();
    }
}

void MachineSession::TimeoutThunk(void* self) {
    // A command that cannot leave for 10 s: nothing on the link is waited for
    // any more, and a running job stops.
    MachineSession* session = static_cast<MachineSession*>(self);
    CancelAllPipeIo(session->pipes_);
    session->SetErrorCode(kErrCommandTimeout);
    if (session->machineState_ == kStateJobRunning) {
        session->SetState(kStateStopped);
        SignalCommandEventByName(L"ZRV.STOP");
    }
    session->WakeParent();
}

void MachineSession::QuitThunk(void* self) { static_cast<MachineSession*>(self)->Quit(); }

void MachineSession::ExchangeThunk(void* self) { static_cast<MachineSession*>(self)->OnDataExchange(); }

void MachineSession::OutputThunk(void* self) { static_cast<MachineSession*>(self)->WaitForReply(); }

DWORD MachineSession::WaitEvents(DWORD ms) {
    const DWORD real = ms < maxRealWaitMs_ ? ms : maxRealWaitMs_;
    const DWORD result = commandEvents_.Wait(real);
    if (result != WAIT_TIMEOUT) return result;
    // A completion that ran inside an earlier alertable wait (a command
    // write's, say) woke nobody: it is reported now instead of as a time-out.
    if (statusReader_.IsComplete() || commandPipe_.IsComplete() || moveDataPipe_.IsComplete()) {
        return WAIT_IO_COMPLETION;
    }
    if (real < ms) clock_.Sleep(ms - real, false);
    return result;
}

void MachineSession::Quit() {
    // Every loop unwinds to ThreadMain; QUIT is raised again so that a loop
    // that waits once more still sees it.
    if (!quitting_) SignalCommandEventByName(L"ZRV.QUIT");
    quitting_ = true;
}

void MachineSession::RequestStatus() {
    lastStatusRequest_ = Now();
    if (!statusReader_.IsComplete()) statusReader_.RequestRead();
}

void MachineSession::MarkWritesIdle() {
    if (commandPipe_.IsComplete()) commandPipe_.SetIdle();
    if (moveDataPipe_.IsComplete()) moveDataPipe_.SetIdle();
}

bool MachineSession::WaitForReply() {
    if (machineState_ == kStateConnecting) {
        Sleep(kCommandGapMs);
        return true;
    }
    if (quitting_) return false;
    // The opcode is kept now: a status report handled during the wait may
    // send a command of its own (the front panel's record) and wait for it.
    const int32_t opcode = commandPipe_.LastOpcode();
    const int32_t wait = BeginReplyWait(state_.replies, opcode);
    const bool answered = AwaitReply(wait, opcode);
    EndReplyWait(state_.replies, wait);
    return answered;
}

bool MachineSession::AwaitReply(int32_t wait, int32_t opcode) {
    DeferredCommandEvents deferred(quitting_);
    const auto handleReport = [&] {
        statusReader_.SetIdle();
        HandleStatusReport();
        return !quitting_ &&
               (wait >= 0 ? ReplyArrived(state_.replies, wait) : statusReader_.status.replyCode == opcode);
    };
    // A report that came in while the command was leaving is handled first:
    // the read the wait asks for must be one the engraver answers after it.
    if (statusReader_.IsComplete() && handleReport()) {
        MarkWritesIdle();
        return true;
    }
    if (quitting_) return false;
    RequestStatus();
    const DWORD began = Now();
    DWORD checked = began;
    for (;;) {
        if (Now() - began >= kReplyWaitLimitMs) {
            // No answer: the user interface hears of it, and the caller goes on.
            SetErrorCode(kErrCommandTimeout);
            WakeParent();
            return false;
        }
        const DWORD r = WaitEvents(kMainLoopTickMs);
        switch (r) {
        case kCmdEvQuit: Quit(); return false;
        case kCmdEvStart:
            if (machineState_ == kStateIdle || machineState_ == kStateStopped) {
                SignalCommandEventByName(L"ZRV.START");
                return false;
            }
            deferred.Keep(r);  // carried out once the machine is idle or stopped again
            break;
        case kCmdEvStop:
            if (machineState_ == kStateJobRunning || machineState_ == kStateJobRun10) {
                SignalCommandEvent(kCmdEvStop);
                return true;
            }
            deferred.Keep(r);
            break;
        case kCmdEvHomeXY:
            if (machineState_ == kStateJobResult12 || machineState_ == kStateStopped) {
                SignalCommandEventByName(L"ZRV.HOMEXY");
                return false;
            }
            deferred.Keep(r);
            break;
        case kCmdEvHaltX:
        case kCmdEvHaltY:
        case kCmdEvHalt:
        case kCmdEvAlignmentModeOn: SignalCommandEvent(static_cast<int>(r)); return false;
        case kCmdEvGotoXY:
        case kCmdEvGotoZ:
        case kCmdEvAlignmentModeOff:
            SignalCommandEvent(static_cast<int>(r));
            Sleep(kCommandGapMs);
            return false;
        case kCmdEvDataExchange: OnDataExchange(); break;
        case WAIT_IO_COMPLETION: {
            bool answered = false;
            if (statusReader_.IsComplete()) {
                answered = handleReport();
                if (quitting_) return false;
            }
            MarkWritesIdle();
            if (answered) return true;
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            if (Now() - checked >= kJobReplyWaitMs) {
                if (machineState_ == kStateJobRunning) return false;  // a job waits no longer
                checked = Now();
            }
            break;
        }
        case WAIT_TIMEOUT: RequestStatus(); break;
        default:
            if (r > WAIT_IO_COMPLETION) return false;  // failed wait
            deferred.Keep(r);
            break;
        }
    }
}

bool MachineSession::WaitForStatus() {
    if (quitting_) return false;
    const DWORD start = Now();
    DeferredCommandEvents deferred(quitting_);
    RequestStatus();
    while (!state_.connect.readyAnswered && Now() - start < kReadyAnswerLimitMs) {
        const DWORD r = WaitEvents(kMainLoopTickMs);
        if (r == kCmdEvQuit) {
            Quit();
            return false;
        }
        if (r == kCmdEvDataExchange)
            OnDataExchange();
        else
            deferred.Keep(r);
        if (r == WAIT_IO_COMPLETION && statusReader_.IsComplete()) {
            statusReader_.SetIdle();
            HandleStatusReport();
            if (quitting_) return false;
        }
        MarkWritesIdle();
        if (r == WAIT_TIMEOUT || Now() - lastStatusRequest_ > kMainLoopTickMs + 1) RequestStatus();
    }
    return state_.connect.readyAnswered;
}

void MachineSession::OnDataExchange() {
    InterlockedExchange(&exchangeFlag_, kExchangeOffered);
    const DWORD start = Now();
    for (;;) {
        const LONG flag = exchangeFlag_;
        if (flag == kExchangeNone) return;
        // Only an offer nobody took runs out; once the user interface holds
        // the exchange this thread stays parked until it is handed back, so
        // the two never drive the pipes at once.
        if (flag == kExchangeOffered && Now() - start >= kExchangeOfferMs &&
            InterlockedCompareExchange(&exchangeFlag_, kExchangeNone, kExchangeOffered) == kExchangeOffered) {
            return;
        }
        // Alertable: a command this thread wrote before it parked completes
        // here, so that a push from the user interface finds the pipe free.
        // While held, the time is the user interface's: it is not counted.
        if (flag == kExchangeHeld) {
            SleepEx(1, TRUE);
        } else {
            Sleep(1, true);
        }
    }
}

bool MachineSession::TakeExchange() {
    if (InterlockedCompareExchange(&exchangeFlag_, kExchangeHeld, kExchangeOffered) != kExchangeOffered)
        return false;
    // The panel sender writes the command pipe and reads the job: the offer
    // stands again, and is taken once its write is done.
    if (panelWriting_ != 0) {
        InterlockedCompareExchange(&exchangeFlag_, kExchangeOffered, kExchangeHeld);
        return false;
    }
    return true;
}

bool MachineSession::EnterPanelWrite() {
    // Real time: the sender waits for the user interface, not for the link.
    const DWORD start = GetTickCount();
    for (;;) {
        // Announced before the exchange is looked at, and TakeExchange looks
        // at the announcement after taking: one of the two always yields.
        InterlockedExchange(&panelWriting_, 1);
        if (exchangeFlag_ != kExchangeHeld) return true;
        InterlockedExchange(&panelWriting_, 0);
        if (GetTickCount() - start >= kPanelRecordLifeMs) return false;
        ::Sleep(kPanelExchangePollMs);
    }
}

void MachineSession::EndExchange() { InterlockedExchange(&exchangeFlag_, kExchangeNone); }

void MachineSession::WithdrawExchangeOffer() {
    InterlockedCompareExchange(&exchangeFlag_, kExchangeNone, kExchangeOffered);
}

// --- Settings pushes -------------------------------------------------------

bool MachineSession::SetModelCode(int32_t code) {
    if (!CommandWith(kCmdSetModelCode, static_cast<uint32_t>(code))) return false;
    state_.identity.modelCode = code;
    WaitForReply();
    return true;
}

bool MachineSession::SetMachineTweak(int32_t mils) {
    if (!WriteParam(static_cast<uint32_t>(mils), kParamMachineTweak)) return false;
    state_.settings.machineTweak = mils;
    WaitForReply();
    return true;
}

bool MachineSession::SetManualFocus(int32_t x, int32_t y) {
    if (!WriteParam(static_cast<uint32_t>(x), kParamManualFocusX)) return false;
    state_.settings.manualFocusX = x;
    if (!WaitForReply()) return false;
    if (!WriteParam(static_cast<uint32_t>(y), kParamManualFocusY)) return false;
    state_.settings.manualFocusY = y;
    WaitForReply();
    return true;
}

bool MachineSession::SetLensType(int32_t type, bool wait) {
    if (machineState_ != kStateIdle && machineState_ != kStateStopped) return false;
    if (!CommandWith(kCmdSetLensType, LensCodeForType(type))) return false;
    state_.settings.lensType = type;
    if (wait && !HasPowerButton(ModelFamily(state_.identity.modelCode))) {
        WaitForReply();
    } else {
        Sleep(kLensSettleMs);
    }
    return true;
}

bool MachineSession::SetMetricUnits(bool metricUnits) {
    if (!CommandWith(kCmdMetricUnits, metricUnits ? 1 : 0)) return false;
    state_.settings.metric = metricUnits;
    Sleep(kUnitsSettleMs, true);
    return true;
}

bool MachineSession::ColdStartEeprom() {
    if (!Command(kCmdResetEeprom)) return false;
    WaitForReply();
    return true;
}

bool MachineSession::SetDualHead(bool on) {
    uint32_t code = kDualHeadOff;
    if (on) {
        if (!fieldHalved_) {
            state_.identity.model.parkX /= 2;
            state_.identity.model.fieldWidth /= 2;
            fieldHalved_ = true;
        }
        code = kDualHeadOn;
    } else {
        SetModelConstants(state_.identity.modelCode);
    }
    state_.settings.dualHead = on;
    if (!CommandWith(kCmdDualHead, code)) return false;
    WaitForReply();
    return true;
}

bool MachineSession::SetFocusOffset(int32_t value) {
    if (!WriteParam(static_cast<uint32_t>(value), kParamFocusOffset)) return false;
    state_.settings.focusOffset = value;
    CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(value));
    WaitForReply();
    return true;
}

bool MachineSession::SetPanelLanguage(int32_t index) {
    if (!CommandWith(kCmdPanelLanguage, static_cast<uint32_t>(index))) return false;
    WaitForReply();
    return true;
}

bool MachineSession::WriteRotaryOffset() {
    if (!WriteParam(kStepFactor * static_cast<uint32_t>(state_.position.posY), kParamRotaryYOffset))
        return false;
    state_.settings.rotaryYOffset = state_.position.posY;
    WaitForReply();
    return true;
}

bool MachineSession::WriteSerialNumber(uint16_t number) {
    if (!WriteParam(number, kParamSerialNumber)) return false;
    state_.identity.serialNumber = number;
    WaitForReply();
    return true;
}

bool MachineSession::WriteFocalScale(double value) {
    const double scaled = std::trunc(motion_parameters().ZStepScale * value);
    if (!WriteParam(static_cast<uint32_t>(static_cast<int32_t>(scaled)), kParamFocalScale)) return false;
    state_.settings.focalScale = value;  // remembered only: Z steps per mil stay as they are
    WaitForReply();
    return true;
}

bool MachineSession::PointerOn() {
    if (!Command(kCmdRedDotOn)) return false;
    Sleep(kPointerSettleMs, true);
    return true;
}

bool MachineSession::PointerOff() {
    if (!Command(kCmdRedDotOff)) return false;
    Sleep(kPointerSettleMs, true);
    return true;
}

bool MachineSession::ReadFocusParams() {
    state_.settings.manualFocusX = state_.settings.manualFocusY = 0;
    state_.settings.paramReadState = kReadingManualFocusX;
    if (!commandPipe_.ReadParameter(kParamManualFocusX)) return false;
    Sleep(kCommandGapMs);
    return true;
}

// --- Read-outs -------------------------------------------------------------

int32_t MachineSession::TakeErrorCode() { return InterlockedExchange(&errorCode_, 0); }

void MachineSession::SetGotoTarget(int32_t x, int32_t y, int32_t z) {
    state_.requests.gotoX = x;
    state_.requests.gotoY = y;
    state_.requests.gotoZ = z;
}

void MachineSession::GetPosition(int32_t& x, int32_t& y, int32_t& z) const {
    x = state_.position.headX / static_cast<int32_t>(kStepFactor);
    y = state_.position.headY / static_cast<int32_t>(kStepFactor);
    const int64_t below =
        static_cast<int64_t>(state_.report.focalReference) - static_cast<uint32_t>(state_.position.headZ);
    z = static_cast<int32_t>(std::trunc(below / motion_parameters().ZStepScale));
}

void MachineSession::GetDisplayStatus(DisplayStatus* r) const {
    if (r == nullptr) return;
    const EngraverReport& rep = state_.report;
    const DoorState& doors = rep.doors;
    std::memset(r, 0, sizeof *r);
    r->presenceFlags = rep.statusWord;
    r->firmwareVersion = rep.display.c;
    r->fpgaVersion = rep.display.n;
    r->laser1Version = rep.infoByte1;
    r->laser2Version = rep.display.d;
    r->compressorVersion = rep.infoByte2;
    r->airAssistVersion = rep.display.e;
    r->keypadVersion = rep.display.panelType;
    r->leftExhaustVersion = rep.display.l;
    r->rightExhaustVersion = rep.display.f;
    r->twinbeamVersion = rep.display.g[0];
    r->autoPortVersion = rep.display.g[1];
    r->carriageVersion = rep.display.g[2];
    r->yHomeVersion = rep.display.g[3];
    r->zHomeVersion = rep.display.g[4];
    r->filterVersion = rep.infoByte0;
    r->class4Version = rep.display.m;
    r->laser1Watts = rep.infoByte4;
    r->laser2Watts = rep.display.o;
    r->autofocusOffset = rep.autoFocusOffset / kDisplayZCountsPerUnit;
    r->focusLengthOffset = static_cast<int32_t>(rep.focalReference / kDisplayZCountsPerUnit);
    r->alarmFlags = static_cast<uint8_t>(
        (rep.overTemperature ? kAlarmOverTemperature : 0) | (rep.lowBattery ? kAlarmLowBattery : 0) |
        (rep.pressureOk ? 0 : kAlarmPressureLow) | (doors.override ? kAlarmSideOverride : 0) |
        (doors.top ? kAlarmTopDoor : 0) | (doors.front ? kAlarmFrontDoor : 0) |
        (doors.rear ? kAlarmRearDoor : 0));
    r->faultFlags =
        static_cast<uint8_t>((doors.right ? kFaultRightDoor : 0) | (doors.left ? kFaultLeftDoor : 0) |
                             (rep.statusB5 ? kFaultStatusB5 : 0) | (rep.exhaustSensorA ? kFaultExhaustA : 0) |
                             (rep.exhaustSensorB ? kFaultExhaustB : 0));
    r->sensorFlags = static_cast<uint8_t>(
        (state_.identity.family == 3 && rep.tableProbe ? kSensorTableProbe : 0) |
        (rep.zUpperLimit ? kSensorZUpper : 0) | (rep.zLowerLimit ? kSensorZLower : 0) |
        (rep.report33Flags[0] ? kSensorReport33Bit0 : 0) | (rep.report33Flags[1] ? kSensorReport33Bit1 : 0) |
        (rep.sideDoor1Open ? kSensorSideDoor1 : 0) | (rep.sideDoor2Open ? kSensorSideDoor2 : 0));
    r->miscFlags =
        static_cast<uint8_t>((rep.motionIdle ? kMiscMotionIdle : 0) | MiscRequestBits(rep.requestCode));
    r->xHome = rep.display.a;
    r->yHome = rep.display.b;
    r->conePsi = rep.sensor1;
    r->opticsPsi = rep.sensor2;
}

void MachineSession::SetJobPen(int32_t pen) {
    PJP* job = Job();
    if (job == nullptr) return;
    PathRecord* record = job->PathHead();
    if (record == nullptr) return;  // no planned path is being executed
    record->penColor = static_cast<int16_t>(pen);
    job->SetSavedPen(pen);
}

void MachineSession::UpdatePrintJob() {
    PJP* job = Job();
    if (job == nullptr || queue_.IsEmpty()) return;
    const int32_t current = job->Pen().currentPen;
    if (current < 0 || current >= PJP::kPenCount) return;
    const uint32_t n = static_cast<uint32_t>(current);
    // The record's pen as the run uses it, material adjustment included.
    PenParam pen{};
    queue_.GetActiveJob()->GetPenParam(n, pen);
    job->SetPenPower(n, pen.power);
    job->SetPenSpeed(n, pen.speed);
    job->SetPenRate(n, pen.rate);
    job->BuildPowerLevels();  // the raster pulses follow the reloaded power at once
}

void MachineSession::UseSingleBeamVectorRamp() { motion_parameters().VectorRampSlot = kSingleBeamVectorSlot; }

void MachineSession::UseTwoBeamVectorRamp() { motion_parameters().VectorRampSlot = kTwoBeamVectorSlot; }

void MachineSession::SetTravelExhaust(bool on) {
    state_.choices.travelExhaust = on;
    if (on)
        UseTwoBeamVectorRamp();
    else
        UseSingleBeamVectorRamp();
}

bool MachineSession::EncodeZPackets(const uint8_t* data, const uint32_t* dwells, uint32_t chunk,
                                    uint32_t end) {
    const MotionParameters& params = motion_parameters();
    const ZStepBatch batch =
        EncodeZStepPackets(data, dwells, chunk, end, {params.CPVX, params.CPVY, params.CPVZ},
                           moveBuffer_.get(), kMoveBufferPackets);
    if (!batch.ok) return false;
    state_.stream.stepsSent += batch.steps;
    state_.stream.bytesSent += static_cast<uint32_t>(batch.packets * sizeof(MovePacket));
    moveDataPipe_.WriteRetryingOnce(moveBuffer_.get(), batch.packets, kZWriteRetryMs, false);
    return batch.more;
}

void MachineSession::StartPanelSender() {
    // A sender still at work is left to finish: the record it sends is as new.
    if (InterlockedCompareExchange(&panelSenderBusy_, 1, 0) != 0) return;
    panelSender_.Join();  // the last one has ended
    const bool started = panelSender_.Start([this] {
        // While the user interface holds the exchange, the pipes and the job
        // are its own: the record waits until it is handed back.
        if (EnterPanelWrite()) {
            if (lock_.TryEnter()) {  // the panel busy: this record is skipped
                // The record's write completes on this thread only: it is let
                // leave before the thread ends.
                SendPanelRecord(true, true);
                commandPipe_.LetWriteLeave(kCommandLeaveLimitMs);
                lock_.Leave();
            }
            LeavePanelWrite();
        }
        InterlockedExchange(&panelSenderBusy_, 0);
    });
    if (!started) InterlockedExchange(&panelSenderBusy_, 0);
}

void MachineSession::FinishJobWorker() {
    // The job's vector worker writes its planning state: nothing is freed or
    // planned anew under it.
    if (PJP* job = Job()) job->WaitWorker();
}

JobFacts MachineSession::CurrentJobFacts() const {
    const PJP* job = Job();
    if (job == nullptr) return JobFacts{};
    return JobFacts{true, job->Settings().fixtureType, static_cast<uint32_t>(job->Pen().airAssist)};
}

}  // namespace klv
