#pragma once
// The control panel's connection to one engraver: the USB pipes, the command
// events, the packet buffers, the decoded engraver state and the machine
// thread that does all USB work. One session at a time: the pipes' I/O state
// is process-wide.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Control/autoport/AutoPortIo.h"
#include "Control/autoport/win/AutoPortSessionLink.h"
#include "Control/link/Packets.h"
#include "Control/link/win/CommandPipe.h"
#include "Control/link/win/EventSets.h"
#include "Control/link/win/LinkClock.h"
#include "Control/link/win/MoveDataPipe.h"
#include "Control/link/win/StatusReader.h"
#include "Control/link/win/UsbPipes.h"
#include "Control/session/DisplayStatus.h"
#include "Control/session/ModelTables.h"

namespace klv {

class PJP;
class MotionRegistry;

enum MachineState : int32_t {
    kStateIdle = 0,
    kStateStopped = 1,
    kStateConnecting = 2,
    kStateHoming = 3,
    kStateZMove = 4,
    kStateJobRunning = 5,
    kStateAutofocus = 6,
    kStateAlignment = 7,
    kStateEndThread = 8,
    kStateEstimating = 9,
    kStateJobRun10 = 10,
    kStateJobRun11 = 11,
    kStateJobResult12 = 12,
};

// Reasons in `errorCode` the user interface turns into messages.
enum MachineError : int32_t {
    kErrDoorOpen = 1,
    kErrLowBattery = 2,
    kErrOverTemperature = 3,
    kErrNotActivated = 8,
    kErrNoExhaust = 9,
    kErrAirflow = 10,
    kErrZRestore = 11,
    kErrRotaryMissing = 13,
    kErrRotaryAttached = 14,
    kErrAirAssistMissing = 15,
    kErrDoorsAtStart = 16,
    kErrCommandTimeout = 17,
    kErrNoTable = 18,
    kErrNoDensityTable = 23,
    kErrLensDensity = 24,
    kErrSideDoor1 = 25,
    kErrSideDoor2 = 26,
    kErrNoExhaustSensor = 27,
    kErrPositionLost = 28,
    kErrPowerUpFailed = 29,
};

constexpr DWORD kTransferBufferBytes = 2000000;
constexpr DWORD kMainLoopTickMs = 35;
constexpr DWORD kExchangeOfferMs = 1000;
constexpr DWORD kConnectPasses = 1200;
constexpr DWORD kJobWaitStallMs = 120000;
constexpr DWORD kAirOffLimitMs = 60000;

class MachineSession {
public:
    explicit MachineSession(PJP** currentJob, LinkClock& clock = SystemLinkClock(),
                            MotionRegistry* registry = nullptr);
    ~MachineSession();
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;

    // The machine thread's body. Returns when the thread is to end.
    void ThreadMain();
    static unsigned __stdcall ThreadEntry(void* session);

    // Wait helpers (machine thread, or the user-interface thread while the
    // machine thread is parked in the exchange).
    bool WaitForReply();
    bool WaitForStatus();
    void OnDataExchange();

    // The user interface's side of the exchange: true when the machine thread
    // is parked and now held until EndExchange.
    bool TakeExchange();
    void EndExchange();

    // Settings pushes; false when the command could not be sent.
    bool SetModelCode(int32_t code);
    bool SetMachineTweak(int32_t mils);
    bool SetManualFocus(int32_t x, int32_t y);
    bool SetLensType(int32_t lensType, bool wait);
    bool SetMetricUnits(bool metricUnits);
    bool ColdStartEeprom();
    bool SetDualHead(bool on);
    bool SetFocusOffset(int32_t value);
    bool SetPanelLanguage(int32_t index);
    bool WriteRotaryOffset();
    bool WriteSerialNumber(uint16_t number);
    bool WriteFocalScale(double value);
    bool PointerOn();
    bool PointerOff();
    bool ReadFocusParams();

    // Read-outs.
    int32_t TakeErrorCode();
    void GetPosition(int32_t& x, int32_t& y, int32_t& z) const;
    void GetDisplayStatus(DisplayStatus* record) const;
    void SetJobPen(int32_t pen);
    void UpdatePrintJob();

    // Main loop (machine thread).
    void MainLoop();
    bool Dispatch(DWORD event);  // true: leave the loop
    void OnIoCompletion();
    void StartOrResume(bool resume);
    void HomeXY();
    void ParkHead();
    void PowerButton();
    void FireTest();
    bool BuildFireArrays(uint32_t dwellNs, uint32_t onTimeNs, uint32_t count);
    void FreeFireArrays();
    void EstimateJob();

    // Connecting and status reports.
    bool InitialConnect();
    void DecodeConnectReport();
    void HandleStatusReport();
    void PowerUpSequence();
    void ReadParam(int32_t pendingState, uint32_t parameter);
    void HandleParamReply(int32_t value);
    void StopOnPositionLoss();
    bool SetModelConstants(int32_t modelCode);
    uint8_t LensCodeForType(int32_t lensType) const { return LensCodeFor(ModelFamily(modelCode), lensType); }

    // Readiness, air and stream support.
    int32_t CheckReady();
    bool CheckStartConditions();
    bool CheckPlatform();
    bool WaitAirFlow();
    bool WaitAirAssist();
    void WaitAirOff();
    void StopStream();
    void EndStream();
    void SetStreamMode(int32_t mode);
    bool StartWithPen(uint8_t penByte);
    void ReadProgress();
    int32_t SetError();
    void WaitMotionIdle() {}
    bool HaltWatch(int32_t& count);
    bool JobWaitLoop();
    bool StopJob(bool& flag);

    // Operations of the homing, jog, Z, autofocus, front-panel and job-run
    // subsystems. Until those are fitted they do nothing and report failure.
    bool HomeAll();
    bool HomeZ(int32_t speed);
    int32_t GetAxisPosition(int32_t axis);
    bool MoveAxis(int32_t from, int32_t to, int32_t speed, int32_t zSpeed);
    bool BuildJogRamps(int32_t manualSpeed, int32_t zSpeed, int32_t mode);
    bool StepXY(int32_t x, int32_t y);
    bool StepZ(int32_t direction);
    bool JogMove(int32_t x, int32_t y, int32_t z);
    bool GotoXY(int32_t x, int32_t y);
    bool GotoZ(int32_t z);
    bool MoveZTo(uint32_t from, uint32_t to, int32_t speed);
    bool AutoFocus();
    bool LensCalibration();
    bool AutoFocusCalibration();
    bool AskLensParameter();
    bool SendPanelRecord(bool useJobPen, bool quiet);
    bool HandleDeviceMessage();
    int32_t RunJob(bool resume);
    int32_t MoveHomeAndStart(int32_t mode);
    bool RunFirePulses(uint8_t penByte);
    bool PlanEstimatePiece(int32_t token, double& totalMs);
    // Lets the job's planning worker finish, so that no second plan (the
    // move home, say) is made beside it.
    void FinishJobWorker();
    // The job runner's part of a stop: pens, Z and head position of the job.
    bool RestoreJobAfterStop(bool& flag);

    // The control panel's current-job pointer and the job to estimate.
    PJP** currentJob;
    PJP* estimateJob = nullptr;

    UsbPipes pipes;
    int32_t posX = 0, posY = 0, posZ = 0, posR = 0;  // mils
    ModelConstants model;
    int32_t headX = 0, headY = 0, headZ = 0;
    std::unique_ptr<MovePacket[]> moveBuffer;
    CommandEvents commandEvents;
    StatusReader statusReader;
    CommandPipe commandPipe;
    MoveDataPipe moveDataPipe;
    AutoPortSessionLink autoPortLink;
    AutoPortIo autoPort;

    uint8_t startPending = 0, tableProbe = 0, autoFocusRequest = 0, autoFocusRequestPanel = 0;
    uint8_t readyForMoves = 0, panelReset = 0;
    uint32_t lastReplyValue = 0, lastProgress = 0, stepsQueued = 0, stepsSent = 0, bytesSent = 0;
    uint32_t queuedTotals[2] = {};
    std::unique_ptr<uint8_t[]> transferBuffer, secondBuffer;
    uint32_t transferBufferSize = 0;
    uint8_t haltPending = 0;
    uint8_t activated = 0, powerBusy = 0;

    volatile LONG state = kStateIdle;
    int32_t savedState = 0, family = 0;
    volatile LONG errorCode = 0;
    uint8_t inDeviceMessage = 0;
    volatile LONG exchangeFlag = 0;  // 0 none, 1 offered, 2 held by the user interface

    // Decoded engraver state.
    uint8_t infoByte0 = 0, infoByte1 = 0, infoByte2 = 0, infoByte4 = 0;
    struct DisplayValues {
        uint8_t a, b, c, d, e, f, g[5], l, m, n, o, panelType;
    } display = {};
    uint8_t displayFlags[2] = {}, report33Flags[2] = {}, statusB5 = 0;
    uint8_t lowBattery = 0, overTemperature = 0;
    DoorState doors;
    uint8_t zUpperLimit = 0, zLowerLimit = 0, zNeedsHoming = 0, fullHomingAsked = 0;
    int32_t afzCount1 = 0, afzCount2 = 0;
    uint32_t engraverInfoWord = 0;
    int32_t autoFocusOffset = 0;
    uint8_t airAssistInstalled = 0, airAssistOn = 0, exhaustPresent = 0, flowStatus = 0;
    uint8_t pressureOk = 1, sensor1 = 0, sensor2 = 0, monitorAirflow = 0, monitorStopped = 1;
    uint8_t motionIdle = 0;
    DensityFocusTable densityFocusTable;
    int32_t lensType = 2;
    uint32_t focalReference = 0;
    uint8_t exhaustSensorA = 0, exhaustSensorB = 0;
    uint8_t sideDoor1Fitted = 0, sideDoor1Open = 0, sideDoor2Fitted = 0, sideDoor2Open = 0;
    uint8_t sideDoorCheck = 0;

    uint8_t pipesOpen = 0, rotaryAttached = 0, dualHead = 0, cuttingTable = 0, engravingTable = 0;
    uint8_t readyAnswered = 0, jobModeOn = 0;
    uint32_t jobStartTick = 0, stepFactor = 8;
    uint16_t serialNumber = 0;
    int32_t modelCode = 0;
    uint16_t statusWord = 0;
    uint8_t metric = 0;
    int32_t rotaryYOffset = 0, machineTweak = 0, manualFocusX = 0, manualFocusY = 0;
    int32_t sendMode = 0;
    // Fire test settings as the user interface stores them: the duration in
    // ms, the frequency in kHz, the power in per mille and the pen byte.
    double firePeriod = 0, fireOnTime = 0, firePower = 0;
    uint8_t fireCount = 0;
    std::unique_ptr<uint8_t[]> fireX, fireY, firePowerPairs;
    std::unique_ptr<uint32_t[]> fireDwell, firePulse;
    uint32_t fireEntries = 0;
    uint8_t focusMode = 0, disableZHoming = 0;
    int32_t focusOffset = 0;

    std::string infoLogPath = "InitialInfo.Log";
    uint8_t lensValueArrived = 0;
    uint32_t lensValue = 0, rawZ = 0, rawR = 0;
    int32_t paramReadState = 0;
    uint32_t runTick = 0;
    uint8_t haltAnswered = 0, jobWaitNeeded = 0, watchPosition = 0;
    CRITICAL_SECTION lock;

    uint8_t homed = 0, topDoorArmed = 1, topDoorAway = 0, parkRequest = 0, focusGotoRequest = 0;
    int32_t gotoX = 0, gotoY = 0, gotoZ = 0;
    uint8_t manualMovePending = 0;
    uint32_t manualMoveTick = 0;
    uint8_t zBackOffMark = 0, zStepRepeatMark = 0;
    uint32_t progressCounters[2] = {};
    int32_t connectStep = 0;

    // Tests: the longest real wait on the command events; the rest of a
    // wait's time passes on the clock instead.
    void SetMaxRealWait(DWORD ms) { maxRealWaitMs_ = ms; }
    // Set when a wait saw QUIT: every loop unwinds back to ThreadMain.
    bool Quitting() const { return quitting_; }
    LinkClock& Clock() { return clock_; }

private:
    DWORD WaitEvents(DWORD ms);
    void Sleep(DWORD ms, bool alertable = false) { clock_.Sleep(ms, alertable); }
    DWORD Now() { return clock_.Ticks(); }
    void Quit();
    void WakeParent() { NotificationEvents::Signal(kNoteWakeParent); }
    bool Command(uint8_t opcode) { return commandPipe.Send(opcode, 0, 0, 0, nullptr, 0, true); }
    bool CommandWith(uint8_t opcode, uint8_t length, uint32_t value) {
        return commandPipe.Send(opcode, length, value, 0, nullptr, 0, true);
    }
    bool WriteParam(uint8_t length, uint32_t value, uint32_t number) {
        return commandPipe.WriteParameter(length, value, number);
    }
    void RequestStatus();
    void MarkWritesIdle();
    bool NestedEvent(DWORD event);
    // One tick of a nested wait; false on QUIT or STOP (STOP raised again).
    bool WaitUnlessStopped(DWORD& r);
    int32_t JobFixtureType() const;
    uint32_t JobAirAssist() const;
    PJP* Job() const { return currentJob != nullptr ? *currentJob : nullptr; }
    static void TimeoutThunk(void* self);
    static void ExchangeThunk(void* self);
    static void OutputThunk(void* self);

    LinkClock& clock_;
    MotionRegistry* registry_;
    std::unique_ptr<MotionRegistry> ownRegistry_;
    DWORD maxRealWaitMs_ = INFINITE;
    DWORD lastStatusRequest_ = 0;
    bool quitting_ = false;
    bool fieldHalved_ = false;  // the dual head's field is in force
};

}  // namespace klv
