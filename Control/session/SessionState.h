#pragma once
// The machine session's state as plain values in named groups: what the
// engraver last reported, who it is, the settings it keeps, the requests of
// the user interface and the front panel, the move stream and the job watch.
// Portable: the session's pure decisions (SessionDecisions.h) read it and are
// tested natively. The Windows session (win/MachineSession.h) owns one.
#include <cstdint>

#include "Control/session/ModelTables.h"

namespace klv {

// The machine thread's state, as the user interface reads it.
enum MachineState : int32_t {
    kStateIdle = 0,
    kStateStopped = 1,  // after an error or a stop; a stopped job can be resumed
    kStateConnecting = 2,
    kStateHoming = 3,
    kStateZMove = 4,
    kStateJobRunning = 5,
    kStateAutofocus = 6,
    kStateAlignment = 7,  // alignment mode or the fire test
    kStateEndThread = 8,  // a job run asks the machine thread to end
    kStateEstimating = 9,
    kStateJobRun10 = 10,
    kStateJobRun11 = 11,
    kStateJobResult12 = 12,  // only a job run's result: stopped, then home X/Y
};

// Reasons in the session's error code that the user interface turns into messages.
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
    kErrMoveWriteFailed = 30,  // a move batch (job, jog or homing) could not be written to the engraver
    kErrHomingFailed = 31,     // the engraver refused a homing command
    kErrSwitchNotFound = 32,   // a home switch, Z limit or the probe did not report within the travel
    kErrMoveStalled = 33,      // the engraver stopped taking or running the steps of a move outside jobs
};

// Position counts per mil of the X, Y and rotary axes (`stepFactor`).
constexpr uint32_t kStepFactor = 8;
// Jobs, the park position and the head position of a job count in
// sixteenths of a mil.
constexpr int32_t kSixteenthsPerMil = 16;
// The lens assumed until the engraver or the user says otherwise: 2.0 inch.
constexpr int32_t kDefaultLensType = 2;
// The autofocus offset the engraver may report, in Z counts; others are ignored.
constexpr int32_t kLowestAutoFocusOffset = -2560000;
constexpr int32_t kHighestAutoFocusOffset = 256000;
// The focus offset the engraver may report, in Z counts either way; beyond it counts as 0.
constexpr int32_t kFocusOffsetLimit = 1000;
// A job's fixture type that asks for the rotary fixture.
constexpr int32_t kRotaryFixture = 1;

// Which device parameter the next parameter reply (22) carries: the focus
// parameters are read one after the other.
enum ParameterRead : int32_t {
    kReadingNothing = 0,
    kReadingAutoFocusOffset = 1,
    kReadingManualFocusX = 2,
    kReadingManualFocusY = 3,
    kReadingFocusOffset = 4,
};

// Where the connect sequence stands: family 3 homes between the model code
// and the ready report.
enum ConnectStep : int32_t {
    kConnectStepStart = 0,
    kConnectStepHoming = 1,
    kConnectStepHomed = 2,
    kConnectStepReady = 3,  // the connect report said the engraver is ready
};

// Display values the user interface shows; the session only carries them.
struct DisplayValues {
    uint8_t a, b, c, d, e, f, g[5], l, m, n, o, panelType;
};

// What the engraver's reports said last (the connect report, then every
// status report), decoded.
struct EngraverReport {
    uint16_t statusWord = 0;  // report bytes 2-3, kept whole for the display
    uint8_t infoByte0 = 0, infoByte1 = 0, infoByte2 = 0, infoByte4 = 0;  // of the connect report or reply 32
    DisplayValues display = {};                                          // display values of the reports
    uint8_t report33Flags[2] = {};    // the two display flags of status byte 33
    uint8_t requestCode = 0;          // what the engraver asks of the control panel (0 nothing)
    bool statusB5 = false;            // the display flag of status byte B bit 5
    bool lowBattery = false;          // the engraver's battery is low
    bool overTemperature = false;     // the engraver is too hot
    DoorState doors;                  // doors open until the first report says otherwise
    bool sideDoor1Fitted = false;     // side door 1 has a sensor (status word bit 13)
    bool sideDoor1Open = false;       // side door 1 is open (byte B bit 4)
    bool sideDoor2Fitted = false;     // side door 2 has a sensor (status word bit 7)
    bool sideDoor2Open = false;       // side door 2 is open (byte B bit 7)
    bool zUpperLimit = false;         // the Z axis stands at its upper limit
    bool zLowerLimit = false;         // the Z axis stands at its lower limit
    bool tableProbe = false;          // the table probe touches (byte C bit 2)
    bool exhaustPresent = false;      // an exhaust device is connected (status word bit 3)
    bool airAssistInstalled = false;  // the air assist is fitted (status word bit 4)
    bool exhaustSensorA = false;      // exhaust sensor A is available
    bool exhaustSensorB = false;      // exhaust sensor B is available
    bool pressureOk = true;           // the exhaust airflow is good
    uint8_t sensor1 = 0;              // sensor reading 1, carried for the display
    uint8_t sensor2 = 0;              // sensor reading 2, carried for the display
    bool rotaryAttached = false;      // the rotary fixture is attached
    bool cuttingTable = false;        // the cutting table is in
    bool engravingTable = false;      // the engraving table is in
    bool motionIdle = false;          // every queued move has run (byte B bit 2)
    uint32_t engraverInfoWord = 0;    // connect report bytes 60-63, carried only
    uint32_t focalReference = 0;      // Z count of the focal plane
    int32_t autoFocusOffset = 0;      // Z counts, within the reportable range above
};

// Where the head is.
struct HeadPosition {
    int32_t posX = 0;   // mils: X count / kStepFactor
    int32_t posY = 0;   // mils: Y count / kStepFactor
    int32_t posZ = 0;   // mils below the focal plane (negative above it)
    int32_t posR = 0;   // mils of rotary travel
    uint32_t rawX = 0;  // the last X position count
    uint32_t rawY = 0;  // the last Y position count
    int32_t headX = 0;  // raw head count X (status bytes 34-37)
    int32_t headY = 0;  // raw head count Y (status bytes 38-41)
    int32_t headZ = 0;  // raw head count Z (status bytes 42-45)
    uint32_t rawZ = 0;  // the last Z count, for the position watch
    uint32_t rawR = 0;  // the last rotary count, for the position watch
};

// Which engraver this is and whether it is switched on.
struct EngraverIdentity {
    int32_t modelCode = 0;      // from the connect report or the last model push
    int32_t family = 0;         // model family 1..6: from the product id, then the model code
    ModelConstants model;       // field size and park position of the model, 1/16 mil
    bool activated = false;     // powered up; models without a power button always are
    bool powerBusy = false;     // a power button sequence runs
    uint16_t serialNumber = 0;  // as the engraver reported it or was told
};

// Values the engraver keeps in its parameters, as last pushed or read back.
struct EngraverSettings {
    bool metric = false;                       // the front panel shows metric units
    bool dualHead = false;                     // both heads work, each on half the field
    int32_t lensType = kDefaultLensType;       // 1..6
    int32_t rotaryYOffset = 0;                 // mils
    int32_t machineTweak = 0;                  // mils
    int32_t manualFocusX = 0;                  // mils: where the manual focus goes
    int32_t manualFocusY = 0;                  // mils
    int32_t focusOffset = 0;                   // Z counts, within kFocusOffsetLimit
    double focalScale = 0;                     // the focal scale last written (parameter 160)
    int32_t paramReadState = kReadingNothing;  // which parameter the next 22 reply is (ParameterRead)
    bool lensValueArrived = false;             // the lens reference reply (34) came
    uint32_t lensValue = 0;                    // its value
};

// Choices the user interface sets.
struct UserChoices {
    bool focusMode = false;       // the focus view is open: park and focus go-to wait
    bool disableZHoming = false;  // the connect never homes Z
    bool sideDoorCheck = false;   // a job does not start with a side door open
    bool coarseZSteps = false;    // a Z step is 0.1 inch (1 mm) instead of 0.01 inch (0.1 mm)
    // The filter blower is overridden (registry "BlowerOverride", product line
    // only); set at every job start and resume. No readiness check reads it yet.
    bool blowerOverride = false;
    // The system pages' options, kept for the session: "Pause on Low Airflow"
    // and "Reduced Performance". The job's own air-assist word still decides
    // whether its run watches the exhaust airflow.
    bool exhaustAirflow = false;
    bool reducedPerformance = false;
    // A traveling exhaust is installed: job vectors take the ramp of slot 8.
    // Kept here because the connect and a model change reload the motion
    // parameters, which would otherwise forget it.
    bool travelExhaust = false;
};

// The fire test as the user interface stores it.
struct FireTestSettings {
    double firePeriod = 0;  // duration of the test, ms
    double fireOnTime = 0;  // pulse frequency, kHz
    double firePower = 0;   // power, per mille
    uint8_t fireCount = 0;  // the pen command byte sent before the pulses
};

// Requests of the user interface and the front panel that the machine thread
// serves at the next status report, and the marks of the jogs.
struct MotionRequests {
    int32_t gotoX = 0;                   // go-to target, mils
    int32_t gotoY = 0;                   // mils
    int32_t gotoZ = 0;                   // mils
    bool parkRequest = false;            // park the head
    bool focusGotoRequest = false;       // go to the manual focus point
    bool autoFocusRequest = false;       // run the autofocus
    bool autoFocusRequestPanel = false;  // the front panel asked for the autofocus
    bool manualMovePending = false;      // a jog ended; 155 follows after a quiet spell
    uint32_t manualMoveTick = 0;         // when the last jog ended, ms
    bool topDoorArmed = true;            // family 2: opening the top door moves the head clear
    bool topDoorAway = false;            // family 2: the head was moved clear of the top door
    bool zBackOffMark = false;           // the Z homing back-off mark
    bool goToBegun = false;              // a go-to move began (first move flag)
    bool goToEnded = false;              // a go-to move ended (second move flag)
    bool zStepRepeatMark = false;        // the Z step repeat mark
    bool zCoarseStep = false;            // the panel's Z step keys step 0.1 inch, not 0.01
};

// The move stream.
struct StreamCounters {
    bool startPending = false;          // send START with gHAP when the next write completes
    bool readyForMoves = false;         // the engraver answered the stream stop (212)
    uint32_t lastReplyValue = 0;        // value of the last 214 or unlisted reply
    uint32_t executedSteps = 0;         // the engraver's executed-move count of the last plain report
    uint32_t lastProgress = 0;          // the last progress value reported
    uint32_t stepsQueued = 0;           // steps queued since the stream was reset
    uint32_t stepsSent = 0;             // steps written since the stream was reset
    uint32_t bytesSent = 0;             // bytes written since the stream was reset
    uint32_t queuedTotals[2] = {};      // the job streamer's queued totals
    uint32_t progressCounters[2] = {};  // the two job progress counters (223, 224), mils
    int32_t sendMode = 0;               // the job streamer's packet mode
};

// The job run's own marks, cleared when a run starts.
struct JobRunFlags {
    bool rotaryPositioned = false;  // the rotary fixture was brought to the job's start
    bool stepDone = false;          // a raster or vector step was executed
    bool endReached = false;        // the end record was read
    bool startSent = false;         // START went out for the current stream
    uint32_t nextStep = 0;          // index of the next step of the current arrays to encode
    bool homeBeforeJob = false;     // every run homes X and Y first (control panel setting)
    bool holdVectors = false;       // vector chunks run one at a time (control panel setting)
    uint32_t lastMoveWrite = 0;     // when the last move write was started, ms
    bool estimatePlanned = false;   // the job estimate has planned its first piece
};

// Watching a running job.
struct JobWatch {
    bool haltPending = false;    // the engraver stood idle with moves queued: a stall
    bool haltAnswered = false;   // the halt (194) was answered
    bool jobWaitNeeded = false;  // a stop waits for the queued moves first
    bool watchPosition = false;  // Z and rotary counts must not change meanwhile
    uint32_t runTick = 0;        // start of the run, then its length after the halt, ms
};

// Exhaust and air assist.
struct AirHandling {
    bool airAssistOn = false;     // the air assist is switched on
    bool flowStatus = false;      // exhaust monitoring has started (170 answered)
    bool monitorAirflow = false;  // the exhaust airflow is watched during the job
    bool monitorStopped = true;   // exhaust monitoring has stopped (169 answered)
};

// Connecting, homing and the engraver's job mode.
struct ConnectProgress {
    int32_t connectStep = kConnectStepStart;  // ConnectStep
    bool fullHomingAsked = false;             // the connect report asks for a full homing
    bool zNeedsHoming = false;                // the connect report asks for Z homing
    bool homed = false;                       // connecting or power-up finished its homing
    bool readyAnswered = false;               // the after-job command (171) was answered
    bool jobModeOn = false;                   // 133 sent and 134 not yet
    uint32_t jobStartTick = 0;                // when the last START or RESUME finished its run, ms
    int32_t afzCount1 = 0;                    // Z count at the first autofocus calibration mark
    int32_t afzCount2 = 0;                    // Z count at the second
};

// Software homing's edge-found flags: the slow back-off left the switch.
struct HomingFlags {
    bool xHomeFound = false;
    bool yHomeFound = false;
};

// The auto-focus.
struct FocusProgress {
    bool startedOn = false;       // the table probe touched when the focus began
    uint32_t lastFocusZ = 0;      // the Z count of the last finished focus
    uint32_t lastFocusZCopy = 0;  // kept twice: the display reads the copy
};

// The front-panel link's flags.
struct PanelFlags {
    bool panelReset = false;       // the next panel record starts over with 'D'
    bool inDeviceMessage = false;  // a device message is being handled
    // A message whose report came while the lock was busy: the engraver
    // reports a message once, so it is kept for the next report (0: none).
    uint8_t keptMessage[3] = {};
    // Requests the panel raised. A report without a panel message withdraws
    // these, and only these: a request of the user interface stands until
    // it is served.
    bool raisedPark = false;
    bool raisedFocusGoto = false;
    bool raisedAutoFocus = false;
};

// The command echoes awaited by the waits that are open, innermost last. A
// status report handled inside a wait may send a command and wait for its
// echo in turn (the front-panel record); each wait keeps the opcode it was
// started for, and an echo that arrives during an inner wait still answers
// the outer one.
constexpr int32_t kMaxNestedReplyWaits = 4;
struct ReplyWaits {
    int32_t opcode[kMaxNestedReplyWaits] = {};
    bool answered[kMaxNestedReplyWaits] = {};
    int32_t open = 0;  // how many waits are open; deeper ones are not tracked
};

// Everything above, as the session holds it.
struct SessionState {
    HomingFlags homing;
    FocusProgress focus;
    EngraverReport report;
    HeadPosition position;
    EngraverIdentity identity;
    EngraverSettings settings;
    UserChoices choices;
    FireTestSettings fireTest;
    MotionRequests requests;
    StreamCounters stream;
    JobRunFlags run;
    JobWatch watch;
    AirHandling air;
    ConnectProgress connect;
    PanelFlags panel;
    ReplyWaits replies;
    DensityFocusTable densityFocusTable;  // focus corrections by lens and density
    int32_t savedState = kStateIdle;      // the machine state before alignment mode
};

}  // namespace klv
