#pragma once
// The control panel's connection to one engraver: the USB pipes, the command
// events, the packet buffers, the decoded engraver state and the machine
// thread that does all USB work. One session at a time: the pipes' I/O state
// is process-wide.
//
// The user interface talks to it through the settings pushes, the read-outs
// and setters below and the data exchange (it reads and writes only while
// the machine thread is parked in the exchange). Everything the machine
// thread does is private; the state lives in named groups (SessionState.h),
// and the pure decisions over it are SessionDecisions.h's.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Control/autoport/AutoPortIo.h"
#include "Control/autoport/win/AutoPortSessionLink.h"
#include "Control/link/JobPackets.h"
#include "Control/link/Packets.h"
#include "Control/link/Reports.h"
#include "Control/link/win/CommandPipe.h"
#include "Control/link/win/EventSets.h"
#include "Control/link/win/LinkClock.h"
#include "Control/link/win/MoveDataPipe.h"
#include "Control/link/win/StatusReader.h"
#include "Control/link/win/UsbPipes.h"
#include "Control/queue/JobQueue.h"
#include "Control/motion/JogRamps.h"
#include "Control/session/DisplayStatus.h"
#include "Control/session/FrontPanelLink.h"
#include "Control/session/ModelTables.h"
#include "Control/session/MoveDecisions.h"
#include "Control/session/SessionDecisions.h"
#include "Control/session/SessionState.h"
#include "common/base/Thread.h"
#include "common/framework/CriticalSection.h"

namespace klv {

class PJP;
class MotionRegistry;
class DeferredCommandEvents;
class MoveWait;
struct MoveEvent;
struct StepPlan;
struct StepArrays;
struct VectorChunk;
struct ScanLine;

// The job reader's record buffer and the second buffer of the job runner, bytes.
constexpr DWORD kTransferBufferBytes = 2000000;
// Every wait of the machine thread wakes at least this often to keep the
// status reports coming, ms.
constexpr DWORD kMainLoopTickMs = 35;
// How long the machine thread offers the data exchange before it goes on, ms.
constexpr DWORD kExchangeOfferMs = 1000;
// Connect and power-up give up after this many passes of about a second.
constexpr DWORD kConnectPasses = 1200;
// A job wait gives up after this long without progress, ms.
constexpr DWORD kJobWaitStallMs = 120000;
// How long the engraver is given to report the air off, ms.
constexpr DWORD kAirOffLimitMs = 60000;
// A short pause after a command whose reply is not awaited, ms.
constexpr DWORD kCommandGapMs = 10;
// After a jog, the engraver is told the manual moves are over (155) once no
// other jog followed for about ten seconds, ms.
constexpr DWORD kManualMoveIdleMs = 9999;

class MachineSession {
public:
    // The front panel shows `queue` (the process-wide job queue when null).
    explicit MachineSession(PJP** currentJob, LinkClock& clock = SystemLinkClock(),
                            MotionRegistry* registry = nullptr, JobQueue* queue = nullptr);
    ~MachineSession();
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;

    // The machine thread's body (started with _beginthreadex on ThreadEntry).
    // Returns when the thread is to end.
    void ThreadMain();
    static unsigned __stdcall ThreadEntry(void* session);

    // The user interface's side of the exchange: true when the machine thread
    // is parked and now held until EndExchange.
    bool TakeExchange();
    void EndExchange();
    // Withdraws an offer nobody took (one made for an earlier request that
    // gave up waiting); an exchange already held is left as it is.
    void WithdrawExchangeOffer();

    // Settings pushes (user interface thread, inside the exchange); false when
    // the command could not be sent.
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
    bool PipesOpen() const { return pipesOpen_; }
    // The device's product id (four hexadecimal digits) and its move pipe,
    // as the connection found and opened them.
    const wchar_t* ProductId() const { return pipes_.productId; }
    HANDLE MovePipe() const { return pipes_.movePipe; }
    int32_t State() const { return machineState_; }
    int32_t TakeErrorCode();  // read and cleared in one step
    int32_t ModelCode() const { return state_.identity.modelCode; }
    uint16_t SerialNumber() const { return state_.identity.serialNumber; }
    bool Activated() const { return state_.identity.activated; }
    const ModelConstants& Model() const { return state_.identity.model; }
    const HeadPosition& Position() const { return state_.position; }
    const EngraverSettings& Settings() const { return state_.settings; }
    const EngraverReport& Report() const { return state_.report; }
    bool ReadyForMoves() const { return state_.stream.readyForMoves; }
    void GetPosition(int32_t& x, int32_t& y, int32_t& z) const;
    void GetDisplayStatus(DisplayStatus* record) const;

    // Setters of the user interface.
    void SetFocusMode(bool on) { state_.choices.focusMode = on; }
    void SetDisableZHoming(bool on) { state_.choices.disableZHoming = on; }
    void SetSideDoorCheck(bool on) { state_.choices.sideDoorCheck = on; }
    void SetCoarseZSteps(bool on) { state_.choices.coarseZSteps = on; }
    void SetBlowerOverride(bool on) { state_.choices.blowerOverride = on; }
    // The dual-head option as the control panel's settings hold it, before
    // the thread starts; the engraver is told with the dual-head push.
    void SetDualHeadOption(bool on) { state_.settings.dualHead = on; }
    void SetExhaustAirflow(bool on) { state_.choices.exhaustAirflow = on; }
    void SetReducedPerformance(bool on) { state_.choices.reducedPerformance = on; }
    // The traveling exhaust's vector ramp, now and after every reload of the
    // motion parameters.
    void SetTravelExhaust(bool on);
    // The automation port's autofocus: run at the next status report, like
    // the AUTOFOCUS command.
    void RequestAutoFocus() {
        state_.requests.autoFocusRequest = true;
        state_.panel.raisedAutoFocus = false;  // not the front panel's request
    }
    // The automation port's input actions and output events as the control
    // panel configured them (values out of range are skipped), and the input
    // that fired last (-1 none).
    void SetAutomationFunctions(const int32_t* actions, const int32_t* outputs) {
        autoPort_.SetFunctions(actions, outputs);
    }
    int32_t LastAutomationInput() const { return autoPort_.LastFiredInput(); }
    void SetFireTest(const FireTestSettings& settings) { state_.fireTest = settings; }
    void SetGotoTarget(int32_t x, int32_t y, int32_t z);
    void RequestPark() {
        state_.requests.parkRequest = true;
        state_.panel.raisedPark = false;
    }
    void RequestFocusGoto() {
        state_.requests.focusGotoRequest = true;
        state_.panel.raisedFocusGoto = false;
    }
    // The estimate reads the job given here afresh after each of its waits:
    // a job changed meanwhile is estimated from its start, and the one it
    // replaced is not read again.
    void SetEstimateJob(PJP* job) { estimateJob_ = job; }
    // The machine thread is inside a job run, from its start to the end of
    // the move home after it, whatever the machine state says: the running
    // job's processor must stay until it has left.
    bool RunsJob() const { return jobRunDepth_ != 0; }
    // The pen of the path being executed and the job's saved pen.
    void SetJobPen(int32_t pen);
    void UpdatePrintJob();
    // The ramp slot of job vectors: slot 8 is the one built for a traveling
    // exhaust (its values' names end in TE).
    void UseSingleBeamVectorRamp();
    void UseTwoBeamVectorRamp();
    // Sends the front-panel record from a short-lived thread, unless the
    // panel lock is busy: a job's send loop never waits for the panel. While
    // the user interface holds the exchange the record waits for it to be
    // handed back.
    void StartPanelSender();
    // Control panel settings of the job run: home X and Y before every job;
    // run vector chunks one at a time.
    void SetHomeBeforeJob(bool on) { state_.run.homeBeforeJob = on; }
    void SetHoldVectors(bool on) { state_.run.holdVectors = on; }

private:
    friend class SessionProbe;  // the tests' window onto the machine thread's side

    // Wait helpers (machine thread, or the user-interface thread while the
    // machine thread is parked in the exchange).
    // Waits for the echo of the last command: about half a second while a
    // job streams, at most a minute otherwise (then the no-response error);
    // the commands it does not act on are kept for the loop that waits next.
    bool WaitForReply();
    bool AwaitReply(int32_t wait, int32_t opcode);
    bool WaitForStatus();
    void OnDataExchange();

    // Main loop (machine thread).
    void MainLoop();
    bool Dispatch(DWORD event);  // true: leave the loop
    void OnIoCompletion();
    void StartOrResume(bool resume);
    void HomeXY();
    void ParkHead();
    // Family 2: moves the head clear of an opened top door and back.
    void MoveClearOfTopDoor();
    void PowerButton();
    void FireTest();
    // Streams the fire test's pulse train (SessionFirePulses.cpp); false when
    // it did not run to its end.
    bool RunFirePulses(uint8_t penByte);
    bool BuildFireArrays(uint32_t dwellNs, uint32_t onTimeNs, uint32_t count);
    void FreeFireArrays();
    void EstimateJob();

    // Connecting and status reports.
    bool InitialConnect();
    void DecodeConnectReport();
    void HandleStatusReport();
    // The status word's bits, from a connect or a status report.
    void TakeStatusWord(const StatusWord& word);
    // An autofocus offset the engraver reported, when it is within range.
    void TakeAutoFocusOffset(int32_t offset);
    void PowerUpSequence();
    void ReadParam(int32_t pendingState, uint32_t parameter);
    void HandleParamReply(int32_t value);
    void StopOnPositionLoss();
    bool SetModelConstants(int32_t modelCode);
    uint8_t LensCodeForType(int32_t lensType) const {
        return LensCodeFor(ModelFamily(state_.identity.modelCode), lensType);
    }

    // Readiness, air and stream support.
    int32_t CheckReady();
    bool CheckStartConditions();
    bool CheckPlatform();
    bool WaitAirFlow();
    bool WaitAirAssist();
    void WaitAirOff();
    void StopStream();
    void EndStream();
    // Halts the engraver and stops the stream once the move write on its way
    // was taken (or, past a bound, cancelled): a move given up leaves no
    // motion open for the next stream end or mode.
    void HaltAndStopStream();
    // Lets a move write still on its way arrive (cancelled after a bound),
    // so that a stream stop that follows finds nothing more coming.
    void SettleMoveWrite();
    void SetStreamMode(int32_t mode);
    bool StartWithPen(uint8_t penByte);
    void ReadProgress();
    int32_t SetError();
    void WaitMotionIdle() {}
    bool HaltWatch(int32_t& count);
    // Writes Z steps chunk*800 .. min(end, chunk*800 + 800) - 1 and a closing
    // packet, counting them as sent; true when the chunk was full and the
    // caller must go on with the next.
    bool EncodeZPackets(const uint8_t* data, const uint32_t* dwells, uint32_t chunk, uint32_t end);
    bool JobWaitLoop();
    bool StopJob(bool& flag);
    // Refuses with `code` (a check's result): error code, stopped, parent woken.
    bool Refuse(int32_t code);

    // Jogs (SessionJogMoves.cpp). The senders encode into the move buffer
    // and write it; a failed write is reported (error code, parent woken).
    bool BuildJogRamps(int32_t manualSpeed, int32_t zSpeed, int32_t mode);
    bool WriteMoves(size_t packets, uint32_t steps);
    bool SendJogPackets(uint8_t x, uint8_t y, uint32_t dwellNs, bool pad);
    bool SendContinuousMove(uint8_t x, uint8_t y, uint8_t z, const DwellArray& ramp, uint32_t& index);
    bool SendZSteps(uint8_t z, uint32_t dwellNs, uint32_t count);
    // One X/Y step of DmaxVX; always false.
    bool StepXY(int32_t x, int32_t y);
    // One Z step; true when the same direction's MOVE arrived meanwhile.
    bool StepZ(int32_t direction);
    // The raw position count of X (0), Y (1) or Z (2) of the last report.
    int32_t GetAxisPosition(int32_t axis);
    // A continuous jog until HALT, a limit switch or the axis's travel; always false.
    bool JogMove(int32_t x, int32_t y, int32_t z);
    // Z moves (SessionZMoves.cpp): the Z count reached.
    uint32_t MoveZ(uint32_t target, uint32_t current, int32_t speed);
    uint32_t GoToZ(int32_t depthMils);
    // Go-to and one-axis moves (SessionGoToMoves.cpp). A move that cannot be
    // planned is not made and gives false.
    bool GoToXY(int32_t x, int32_t y);
    bool MoveY(int32_t y);
    // From `current` to `target` counts of axis 0 X, 1 Y or 2 Z; the last
    // position count known.
    int32_t MoveAxis(int32_t target, int32_t current, int32_t speed, int32_t zSpeed, int32_t axis,
                     LONG callerState);
    // Encodes and writes the next batch of planned X/Y steps from `next` on
    // (mode 1 never drives the rotary axis); false when nothing was written.
    bool SendStepBatch(const JobStepSource& steps, uint32_t& next, int32_t mode);
    // Streams a planned X/Y move until the engraver has run it (GoToXY, MoveY).
    enum class PlanEnd { kDone, kStopped, kQuit, kFailed };
    PlanEnd StreamPlannedMove(const StepPlan& plan, uint32_t n, int32_t mode, LONG& remembered);
    // Auto-focus (SessionAutoFocus.cpp): the table drops, then the passes
    // against the probe; false when a pass ended without the probe.
    void AutoFocusDescend();
    bool AutoFocus();
    enum class FocusPass { kFinal, kAgain, kEnded };
    FocusPass RunFocusPass();
    // Lens calibration writes (SessionLensCalibration.cpp).
    bool ReadLensValue();

    // Software X/Y homing (SessionHoming.cpp). A stage ends done, failed (a
    // command refused, a write failed, QUIT) or with its switch not found.
    enum StageResult { kStageDone, kStageFailed, kStageNotFound };
    bool HomeAll();
    StageResult RunHomingStage(HomeAxis axis, LONG callerState, int32_t stage);
    bool HomeAxisStages(HomeAxis axis, LONG callerState);
    bool HomeFailed();  // error code set; false
    // Waits at most limitMs for the echo of the last command; false when it
    // did not come (the engraver refused it) or on QUIT.
    bool ConfirmReply(DWORD limitMs, bool connecting);

    // Z homing (SessionZHoming.cpp): down onto the lower limit, 250 mils
    // back and again at a third of the speed; false when the limit never came.
    bool HomeZ(int32_t speed, int32_t pass);

    // Lens calibration writes (SessionLensCalibration.cpp); false when the
    // lens has no parameter.
    bool LensCalibration();
    bool AutoFocusCalibration();
    bool RequestLensParameter();

    // Operations of the front-panel and job-run subsystems. Until those are
    // fitted they do nothing and report failure.
    bool SendPanelRecord(bool useJobPen, bool quiet);
    bool HandleDeviceMessage();
    // The front panel's message of the last status report, the session's
    // lock held.
    void ServeDeviceMessage();
    // 'U', 'V', 'W': the panel's power, speed or PPI into the running job
    // and the job's record.
    void ApplyPanelPenValue(char request);

    // "InitialInfo.Log".
    void WriteSessionHeader();
    void LogConnectValues();
    void LogSerialNumber();
    void LogAutoFocusOffset(int32_t value);
    int32_t RunJob(bool resume);
    int32_t MoveHomeAndStart(int32_t mode);
    // The job run (SessionJobRun.cpp) and its streaming (SessionJobStream.cpp).
    // Step results of the record loop.
    enum StepResult : int32_t { kStepJobEnded = 96, kStepFailed = 97, kStepReadOn = 98, kStepDone = 99 };
    // What a stream carries: a raster line, a vector chunk, nothing (resumes
    // that only wait for a stop), the move home at the end of a job.
    enum StreamKind : int32_t { kStreamRaster = 1, kStreamVector = 2, kStreamNothing = 5, kStreamHome = 6 };
    enum BatchOutcome { kBatchMore, kBatchDone, kBatchFailed };
    int32_t ProcessJob(int32_t kind, bool skipAirCheck, int32_t& mode);
    bool ReadJobRecord(PJP& job, int32_t& kind);  // false: the job stopped on a record it cannot read
    int32_t SendVectorStep(bool skipAirCheck);
    int32_t SendRasterStep(bool skipAirCheck);
    int32_t EndJob();
    void FinishJobEnd(PJP& job);  // the move home and the stream's end after the end record
    void AbortJob(int32_t kind);
    int32_t ResumeJob(bool& paused, bool skipAirCheck, int32_t& mode);
    int32_t SendJob(int32_t kind);
    // One batch each; a batch the move pipe refused twice stops the job.
    BatchOutcome EncodeJobSteps(const JobStepSource& source, int32_t mode);
    BatchOutcome EncodeJobChunk(const VectorChunk& chunk, int32_t mode);
    BatchOutcome WriteBatch(const JobStepSource& source, const JobBatchOptions& options);
    JobStepSource JobSteps(PJP& job, bool twoBeams);
    bool WaitFirstStatus();  // bounded
    bool JobAirCheck(bool skip, int32_t airAssist);
    void StopAirflowMonitoring();
    void PositionRotary(PJP& job, int32_t xMils, int32_t fromY, uint8_t penByte);
    void SendPenCommand(uint8_t penByte);  // only with every door closed
    uint8_t CurrentPenByte() const;
    // The job estimate's step for the record in transferBuffer_: plans it
    // as the job runner would, sending nothing, and adds its time to
    // totalMs. False ends the estimate (the end record, or a record that
    // cannot be planned; totalMs is then 0).
    bool PlanEstimatePiece(int32_t token, double& totalMs);
    // The current plan's time, ms: the sum of its steps' dwells.
    double SumMoveTimes() const;
    // A two-beam line's partner (the next SCAN record running the same way)
    // is burnt on the same pass: it is read past. Any other record stays.
    void SkipSecondBeamLine(PJP& job, const ScanLine& line);
    // Lets the job's planning worker finish, so that no second plan (the
    // move home, say) is made beside it.
    void FinishJobWorker();
    // The job runner's part of a stop: pens, Z and head position of the job.
    bool RestoreJobAfterStop(bool& flag);

    DWORD WaitEvents(DWORD ms);
    void Sleep(DWORD ms, bool alertable = false) { clock_.Sleep(ms, alertable); }
    DWORD Now() { return clock_.Ticks(); }
    void Quit();
    void WakeParent() { NotificationEvents::Signal(kNoteWakeParent); }
    void SetState(int32_t state) { InterlockedExchange(&machineState_, state); }
    void SetErrorCode(int32_t code) { InterlockedExchange(&errorCode_, code); }
    bool Command(CommandOpcode opcode) { return commandPipe_.Command(opcode); }
    bool CommandWith(CommandOpcode opcode, uint32_t value) { return commandPipe_.CommandWith(opcode, value); }
    bool WriteParam(uint32_t value, uint32_t number) { return commandPipe_.WriteParameter(value, number); }
    void RequestStatus();
    void MarkWritesIdle();
    // Runs a nested command's handler (DATAEXCHANGE, UPDATELCDMENU,
    // UPDATEPRINTJOB) or takes an I/O completion or time-out; any other
    // command is kept in `kept` for the loop that waits next. False when
    // the event was not handled here.
    bool NestedEvent(DWORD event, DeferredCommandEvents& kept);
    // One turn of a move's wait outside jobs (MoveEventWait.h).
    MoveEvent WaitMoveEvent(MoveWait& wait);
    // One tick of a nested wait; false on QUIT or STOP (STOP raised again).
    bool WaitUnlessStopped(DWORD& r);
    // Sends the front-panel record under the panel lock.
    void SendPanelRecordLocked();
    JobFacts CurrentJobFacts() const;
    bool MayAct() const { return klv::MayAct(state_.identity); }
    PJP* Job() const { return currentJob_ != nullptr ? *currentJob_ : nullptr; }
    static void TimeoutThunk(void* self);
    static void ExchangeThunk(void* self);
    // The panel sender's side of the exchange: true once no exchange is held
    // and the sender may write until LeavePanelWrite; false when the user
    // interface kept it past the record's useful life.
    bool EnterPanelWrite();
    void LeavePanelWrite() { InterlockedExchange(&panelWriting_, 0); }
    static void QuitThunk(void* self);
    static void OutputThunk(void* self);

    // Marks the machine thread inside a job run for as long as it lives.
    class JobRunScope {
    public:
        explicit JobRunScope(volatile LONG& depth) : depth_(depth) { InterlockedIncrement(&depth_); }
        ~JobRunScope() { InterlockedDecrement(&depth_); }
        JobRunScope(const JobRunScope&) = delete;
        JobRunScope& operator=(const JobRunScope&) = delete;

    private:
        volatile LONG& depth_;
    };

    // Where the data exchange stands.
    enum Exchange : LONG {
        kExchangeNone = 0,     // the machine thread goes its way
        kExchangeOffered = 1,  // the machine thread is parked and waits to be taken
        kExchangeHeld = 2,     // the user interface holds it until EndExchange
    };

    // The fire test's pulse train, one entry per pulse.
    struct FireArrays {
        std::unique_ptr<uint8_t[]> x;           // X step codes: right, back, right, ...
        std::unique_ptr<uint8_t[]> y;           // Y step codes: none
        std::unique_ptr<uint8_t[]> powerPairs;  // X and Y motor power indices
        std::unique_ptr<uint32_t[]> dwell;      // ns per pulse
        std::unique_ptr<uint32_t[]> pulse;      // ns of laser on per pulse
        uint32_t entries = 0;
    };

    PJP** currentJob_;            // the control panel's current-job pointer; null inside: no job
    PJP* estimateJob_ = nullptr;  // the job the estimate plans

    UsbPipes pipes_;
    CommandEvents commandEvents_;
    StatusReader statusReader_;
    CommandPipe commandPipe_;
    MoveDataPipe moveDataPipe_;
    AutoPortSessionLink autoPortLink_;
    AutoPortIo autoPort_;

    std::unique_ptr<MovePacket[]> moveBuffer_;   // kMoveBufferPackets, zeroed
    std::unique_ptr<uint8_t[]> transferBuffer_;  // the job reader's record buffer
    std::unique_ptr<uint8_t[]> secondBuffer_;    // the job runner's second buffer
    uint32_t transferBufferSize_ = 0;            // bytes of each
    FireArrays fire_;
    JogRamps jogRamps_;       // the jog dwells, until the next rebuild
    bool pipesOpen_ = false;  // all three pipes opened and every buffer allocated

    // Words both threads read: changed only with interlocked operations.
    volatile LONG machineState_ = kStateIdle;     // MachineState
    volatile LONG errorCode_ = 0;                 // MachineError, read and cleared by the user interface
    volatile LONG exchangeFlag_ = kExchangeNone;  // Exchange
    // The panel sender has seen no exchange held and may write: the user
    // interface does not take the exchange meanwhile (TakeExchange).
    volatile LONG panelWriting_ = 0;
    volatile LONG jobRunDepth_ = 0;  // JobRunScope: inside a job run

    SessionState state_;
    CriticalSection lock_;                           // serialises the front-panel traffic
    std::wstring infoLogPath_ = L"InitialInfo.Log";  // the connect log until the log folder is known
    JobQueue& queue_;
    FrontPanelLink panel_;      // what the front panel shows, and its records
    PanelKeyFilter panelKeys_;  // which key messages are reported

    // Tests of the main loop may fit a stand-in for the job run (SessionProbe).
    std::function<int32_t(bool resume)> jobRunner_;
    uint32_t recordLength_ = 0;            // bytes of the record in transferBuffer_
    bool recordFresh_ = false;             // that record's points are not offset yet
    std::unique_ptr<int32_t[]> noPulses_;  // zero pulses of positioning moves
    uint32_t noPulseCount_ = 0;

    LinkClock& clock_;
    MotionRegistry* registry_;
    std::unique_ptr<MotionRegistry> ownRegistry_;
    DWORD maxRealWaitMs_ = INFINITE;  // tests: the longest real wait (SessionProbe)
    DWORD lastStatusRequest_ = 0;
    bool quitting_ = false;     // a wait saw QUIT: every loop unwinds back to ThreadMain
    bool fieldHalved_ = false;  // the dual head's field is in force

    // Last, so that it is joined before anything it uses goes.
    volatile LONG panelSenderBusy_ = 0;  // a panel sender runs
    Thread panelSender_;                 // the short-lived front-panel sender of a running job
};

}  // namespace klv
