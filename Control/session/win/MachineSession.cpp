#include "Control/session/win/MachineSession.h"

#include <process.h>

#include <cmath>
#include <cstring>
#include <new>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/MovePackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/MotionRegistry.h"

namespace klv {

MachineSession::MachineSession(PJP** job, LinkClock& clock, MotionRegistry* registry)
    : currentJob(job)
    , statusReader(pipes, commandEvents, clock)
    , commandPipe(pipes, commandEvents, clock)
    , moveDataPipe(pipes, commandEvents, clock)
    , autoPortLink(commandPipe)
    , autoPort(autoPortLink)
    , clock_(clock)
    , registry_(registry) {
    if (registry_ == nullptr) {
        ownRegistry_ = make_machine_motion_registry();
        registry_ = ownRegistry_.get();
    }
    commandEvents.Create();
    InitializeCriticalSection(&lock);

    moveBuffer.reset(new (std::nothrow) MovePacket[kMoveBufferPackets]());
    transferBufferSize = kTransferBufferBytes;
    transferBuffer.reset(new (std::nothrow) uint8_t[kTransferBufferBytes]);
    secondBuffer.reset(new (std::nothrow) uint8_t[kTransferBufferBytes]);
    // A session without its buffers is of no use: it reports itself unopened.
    const bool buffers = moveBuffer && transferBuffer && secondBuffer;
    pipesOpen = buffers && pipes.Open() ? 1 : 0;

    commandPipe.SetTimeoutCallback(&MachineSession::TimeoutThunk, this);
    commandPipe.SetDataExchangeCallback(&MachineSession::ExchangeThunk, this);
    autoPort.SetOutputCallback(&MachineSession::OutputThunk, this);
    motion_parameters().VectorRampSlot = 0;
}

MachineSession::~MachineSession() {
    FreeFireArrays();
    if (airAssistOn && pipesOpen) {
        airAssistOn = 0;
        Command(kCmdAirAssistOff);
        Command(kCmdStopExhaustMonitoring);
        monitorAirflow = 0;
    }
    pipes.Close();
    SleepEx(0, TRUE);  // cancelled completions run before the buffers go
    DeleteCriticalSection(&lock);
    commandEvents.Close();
}

unsigned __stdcall MachineSession::ThreadEntry(void* session) {
    static_cast<MachineSession*>(session)->ThreadMain();
    return 0;
}

void MachineSession::ThreadMain() {
    if (!InitialConnect()) return;
    if (Command(kCmdIdle)) {
        WaitForReply();
        jobModeOn = 0;
        if (!quitting_) MainLoop();
    }
}

void MachineSession::TimeoutThunk(void* self) {
    // A command that cannot leave for 10 s: nothing on the link is waited for
    // any more, and a running job stops.
    MachineSession* session = static_cast<MachineSession*>(self);
    CancelAllPipeIo(session->pipes);
    InterlockedExchange(&session->errorCode, kErrCommandTimeout);
    if (session->state == kStateJobRunning) {
        InterlockedExchange(&session->state, kStateStopped);
        SignalCommandEventByName(L"ZRV.STOP");
    }
    session->WakeParent();
}

void MachineSession::ExchangeThunk(void* self) { static_cast<MachineSession*>(self)->OnDataExchange(); }

void MachineSession::OutputThunk(void* self) { static_cast<MachineSession*>(self)->WaitForReply(); }

DWORD MachineSession::WaitEvents(DWORD ms) {
    const DWORD real = ms < maxRealWaitMs_ ? ms : maxRealWaitMs_;
    const DWORD result = commandEvents.Wait(real);
    if (result != WAIT_TIMEOUT) return result;
    // A completion that ran inside an earlier alertable wait (a command
    // write's, say) woke nobody: it is reported now instead of as a time-out.
    if (statusReader.IsComplete() || commandPipe.IsComplete() || moveDataPipe.IsComplete()) {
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
    if (!statusReader.IsComplete()) statusReader.RequestRead();
}

void MachineSession::MarkWritesIdle() {
    if (commandPipe.IsComplete()) commandPipe.SetIdle();
    if (moveDataPipe.IsComplete()) moveDataPipe.SetIdle();
}

bool MachineSession::WaitForReply() {
    if (state == kStateConnecting) {
        Sleep(10);
        return true;
    }
    if (quitting_) return false;
    RequestStatus();
    DWORD checked = Now();
    for (;;) {
        const DWORD r = WaitEvents(kMainLoopTickMs);
        switch (r) {
        case kCmdEvQuit: Quit(); return false;
        case kCmdEvStart:
            if (state == kStateIdle || state == kStateStopped) {
                SignalCommandEventByName(L"ZRV.START");
                return false;
            }
            break;
        case kCmdEvStop:
            if (state == kStateJobRunning || state == kStateJobRun10) {
                SignalCommandEvent(kCmdEvStop);
                return true;
            }
            break;
        case kCmdEvHomeXY:
            if (state == kStateJobResult12 || state == kStateStopped) {
                SignalCommandEventByName(L"ZRV.HOMEXY");
                return false;
            }
            break;
        case kCmdEvHaltX:
        case kCmdEvHaltY:
        case kCmdEvHalt:
        case kCmdEvAlignmentModeOn: SignalCommandEvent(static_cast<int>(r)); return false;
        case kCmdEvGotoXY:
        case kCmdEvGotoZ:
        case kCmdEvAlignmentModeOff:
            SignalCommandEvent(static_cast<int>(r));
            Sleep(10);
            return false;
        case kCmdEvDataExchange: OnDataExchange(); break;
        case WAIT_IO_COMPLETION: {
            bool answered = false;
            if (statusReader.IsComplete()) {
                statusReader.SetIdle();
                HandleStatusReport();
                if (quitting_) return false;
                answered = statusReader.status.replyCode == commandPipe.LastOpcode();
            }
            MarkWritesIdle();
            if (answered) return true;
            if (Now() - lastStatusRequest_ > kMainLoopTickMs) RequestStatus();
            if (Now() - checked >= 501) {
                if (state == kStateJobRunning) return false;  // a job waits no longer
                checked = Now();
            }
            break;
        }
        case WAIT_TIMEOUT: RequestStatus(); break;
        default:
            if (r > WAIT_IO_COMPLETION) return false;  // failed wait
            break;
        }
    }
}

bool MachineSession::WaitForStatus() {
    if (quitting_) return false;
    const DWORD start = Now();
    RequestStatus();
    while (!readyAnswered && Now() - start < 5000) {
        const DWORD r = WaitEvents(kMainLoopTickMs);
        if (r == kCmdEvQuit) {
            Quit();
            return false;
        }
        if (r == kCmdEvDataExchange) OnDataExchange();
        if (r == WAIT_IO_COMPLETION && statusReader.IsComplete()) {
            statusReader.SetIdle();
            HandleStatusReport();
            if (quitting_) return false;
        }
        MarkWritesIdle();
        if (r == WAIT_TIMEOUT || Now() - lastStatusRequest_ > kMainLoopTickMs + 1) RequestStatus();
    }
    return readyAnswered != 0;
}

void MachineSession::OnDataExchange() {
    InterlockedExchange(&exchangeFlag, 1);
    const DWORD start = Now();
    for (;;) {
        const LONG flag = exchangeFlag;
        if (flag == 0) return;
        // Only an offer nobody took runs out; once the user interface holds
        // the exchange this thread stays parked until it is handed back, so
        // the two never drive the pipes at once.
        if (flag == 1 && Now() - start >= kExchangeOfferMs &&
            InterlockedCompareExchange(&exchangeFlag, 0, 1) == 1) {
            return;
        }
        Sleep(1);
    }
}

bool MachineSession::TakeExchange() { return InterlockedCompareExchange(&exchangeFlag, 2, 1) == 1; }

void MachineSession::EndExchange() { InterlockedExchange(&exchangeFlag, 0); }

// --- Settings pushes -------------------------------------------------------

bool MachineSession::SetModelCode(int32_t code) {
    if (!CommandWith(kCmdSetModelCode, 1, static_cast<uint32_t>(code))) return false;
    modelCode = code;
    WaitForReply();
    return true;
}

bool MachineSession::SetMachineTweak(int32_t mils) {
    if (!WriteParam(4, static_cast<uint32_t>(mils), 118)) return false;
    machineTweak = mils;
    WaitForReply();
    return true;
}

bool MachineSession::SetManualFocus(int32_t x, int32_t y) {
    if (!WriteParam(4, static_cast<uint32_t>(x), 122)) return false;
    manualFocusX = x;
    if (!WaitForReply()) return false;
    if (!WriteParam(4, static_cast<uint32_t>(y), 126)) return false;
    manualFocusY = y;
    WaitForReply();
    return true;
}

bool MachineSession::SetLensType(int32_t type, bool wait) {
    if (state != kStateIdle && state != kStateStopped) return false;
    if (!CommandWith(kCmdSetLensType, 4, LensCodeForType(type))) return false;
    lensType = type;
    const int32_t f = ModelFamily(modelCode);
    if (wait && f != 2 && f != 4 && f != 5) {
        WaitForReply();
    } else {
        Sleep(50);
    }
    return true;
}

bool MachineSession::SetMetricUnits(bool metricUnits) {
    if (!CommandWith(kCmdMetricUnits, 4, metricUnits ? 1 : 0)) return false;
    metric = metricUnits ? 1 : 0;
    Sleep(1000, true);
    return true;
}

bool MachineSession::ColdStartEeprom() {
    if (!Command(kCmdResetEeprom)) return false;
    WaitForReply();
    return true;
}

bool MachineSession::SetDualHead(bool on) {
    uint32_t code = 2;
    if (on) {
        if (!fieldHalved_) {
            model.parkX /= 2;
            model.fieldWidth /= 2;
            fieldHalved_ = true;
        }
        code = 1;
    } else {
        SetModelConstants(modelCode);
    }
    dualHead = on ? 1 : 0;
    if (!CommandWith(kCmdDualHead, 1, code)) return false;
    WaitForReply();
    return true;
}

bool MachineSession::SetFocusOffset(int32_t value) {
    if (!WriteParam(4, static_cast<uint32_t>(value), 64)) return false;
    focusOffset = value;
    CommandWith(kCmdZFocusPosition, 4, static_cast<uint32_t>(value));
    WaitForReply();
    return true;
}

bool MachineSession::SetPanelLanguage(int32_t index) {
    if (!CommandWith(kCmdPanelLanguage, 4, static_cast<uint32_t>(index))) return false;
    WaitForReply();
    return true;
}

bool MachineSession::WriteRotaryOffset() {
    if (!WriteParam(4, stepFactor * static_cast<uint32_t>(posY), 172)) return false;
    rotaryYOffset = posY;
    WaitForReply();
    return true;
}

bool MachineSession::WriteSerialNumber(uint16_t number) {
    if (!WriteParam(2, number, kParamSerialNumber)) return false;
    serialNumber = number;
    WaitForReply();
    return true;
}

bool MachineSession::WriteFocalScale(double value) {
    const double scaled = std::trunc(motion_parameters().ZStepScale * value);
    if (!WriteParam(4, static_cast<uint32_t>(static_cast<int32_t>(scaled)), 160)) return false;
    motion_parameters().ZStepScale = value;
    WaitForReply();
    return true;
}

bool MachineSession::PointerOn() {
    if (!Command(kCmdRedDotOn)) return false;
    Sleep(100, true);
    return true;
}

bool MachineSession::PointerOff() {
    if (!Command(kCmdRedDotOff)) return false;
    Sleep(100, true);
    return true;
}

bool MachineSession::ReadFocusParams() {
    manualFocusX = manualFocusY = 0;
    paramReadState = 2;
    if (!commandPipe.ReadParameter(122)) return false;
    Sleep(10);
    return true;
}

// --- Read-outs -------------------------------------------------------------

int32_t MachineSession::TakeErrorCode() { return InterlockedExchange(&errorCode, 0); }

void MachineSession::GetPosition(int32_t& x, int32_t& y, int32_t& z) const {
    x = headX / static_cast<int32_t>(stepFactor);
    y = headY / static_cast<int32_t>(stepFactor);
    const int64_t below = static_cast<int64_t>(focalReference) - static_cast<uint32_t>(headZ);
    z = static_cast<int32_t>(std::trunc(below / motion_parameters().ZStepScale));
}

void MachineSession::GetDisplayStatus(DisplayStatus* r) const {
    if (r == nullptr) return;
    std::memset(r, 0, sizeof *r);
    r->statusWord = statusWord;
    r->valueC = display.c;
    r->valueN = display.n;
    r->infoByte1 = infoByte1;
    r->valueD = display.d;
    r->infoByte2 = infoByte2;
    r->valueE = display.e;
    r->panelType = display.panelType;
    r->valueL = display.l;
    r->valueF = display.f;
    r->valueG = display.g[0];
    r->valueH = display.g[1];
    r->valueI = display.g[2];
    r->valueJ = display.g[3];
    r->valueK = display.g[4];
    r->infoByte0 = infoByte0;
    r->valueM = display.m;
    r->infoByte4 = infoByte4;
    r->valueO = display.o;
    r->autoFocusOffset = autoFocusOffset / 128;
    r->focalReference = static_cast<int32_t>(focalReference / 128);
    r->flags1 = static_cast<uint8_t>((overTemperature ? kDs1OverTemperature : 0) |
                                     (lowBattery ? kDs1LowBattery : 0) | (pressureOk ? 0 : kDs1PressureLow) |
                                     (doors.override ? kDs1SideOverride : 0) | (doors.top ? kDs1TopDoor : 0) |
                                     (doors.front ? kDs1FrontDoor : 0) | (doors.rear ? kDs1RearDoor : 0));
    r->flags2 = static_cast<uint8_t>((doors.right ? kDs2RightDoor : 0) | (doors.left ? kDs2LeftDoor : 0) |
                                     (statusB5 ? kDs2StatusB5 : 0) | (exhaustSensorA ? kDs2ExhaustA : 0) |
                                     (exhaustSensorB ? kDs2ExhaustB : 0));
    r->flags3 = static_cast<uint8_t>(
        (family == 3 && tableProbe ? kDs3TableProbe : 0) | (zUpperLimit ? kDs3ZUpper : 0) |
        (zLowerLimit ? kDs3ZLower : 0) | (report33Flags[0] ? kDs3Report33Bit0 : 0) |
        (report33Flags[1] ? kDs3Report33Bit1 : 0) | (sideDoor1Open ? kDs3SideDoor1 : 0) |
        (sideDoor2Open ? kDs3SideDoor2 : 0));
    r->flags4 = motionIdle ? kDs4MotionIdle : 0;
    r->valueA = display.a;
    r->valueB = display.b;
    r->sensor1 = sensor1;
    r->sensor2 = sensor2;
}

void MachineSession::SetJobPen(int32_t pen) {
    // The job's pen records belong to the job runner, which is not fitted yet.
    (void)pen;
}

void MachineSession::UpdatePrintJob() {
    // The print job queue and its pen table come with the job queue.
}

int32_t MachineSession::JobFixtureType() const {
    const PJP* job = Job();
    return job != nullptr ? job->Settings().fixtureType : 0;
}

uint32_t MachineSession::JobAirAssist() const {
    const PJP* job = Job();
    return job != nullptr ? static_cast<uint32_t>(job->Pen().airAssist) : 0;
}

}  // namespace klv
