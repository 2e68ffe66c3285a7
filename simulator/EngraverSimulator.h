#pragma once
// A stand-in engraver for tests and for running the control panel without a
// machine. It serves the device's three pipes as named pipes under one
// prefix, writes the registry values the link's discovery reads, answers
// commands as the engraver does and records what the laser did. It knows the
// link only by its wire formats; the two device requests no pipe carries
// (configuration query, re-enumeration) it answers through plain calls that a
// test may route the link's device control to.
//
// It is strict, like the engraver: a command with a length byte its table
// does not give, an unknown opcode, or (on an engraver with a power button
// that is switched off) a motion or laser command is refused: not carried
// out and not echoed, so that whoever waits for its reply waits in vain, and
// listed in Refusals(). The move pipe is as strict (MoveStreamRules): a batch
// over the limit, a malformed closing packet, moves without a stream mode or
// closed with the wrong byte for it, and a motion left without its closing
// packet are listed in Refusals() too. Moves are queued and run only after
// START (129), at the pace of their dwells on the chosen clock; a halt (194)
// or a stream stop (212) abandons what is still queued, and the stream end
// (214) resets the executed-step count. A report is the engraver's state
// when the link takes it: a report written but not yet read when a command
// arrives is withdrawn, and the next one waits until the command is taken.
// Every command taken is answered, in order, one echo a report: the first
// report after a command carries its echo unless an earlier one (a START
// nobody waited for) is still to go. Homing runs the head onto its home
// switches, which, like the Z limits and the table probe, sit at positions a
// test gives and can be made dead.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Control/link/Packets.h"
#include "simulator/EngraverCommandTable.h"
#include "simulator/MoveStreamRules.h"
#include "common/framework/CriticalSection.h"

namespace klv {

struct SimulatorOptions {
    std::wstring prefix = L"klvsim";
    std::wstring productId = L"0A12";
    std::wstring instanceId = L"5&1a2b3c&0&1";
    bool writeRegistry = true;
    bool connecting = true;  // serve connect reports until command 134
    // An engraver with a power button (families 2, 4, 5): switched off until
    // activated (203), and then it refuses motion and laser commands.
    bool powerButton = false;
};

// How the queued moves pass once started.
enum class MoveTiming {
    kInstant,      // all at once (the default)
    kRealTime,     // each takes its dwell of real time
    kManualClock,  // each takes its dwell of a clock the test advances (AdvanceClock)
};

// The engraver's switches and sensors that sit at a head position.
enum class EngraverSwitch { kHomeX, kHomeY, kZUpper, kZLower, kTableProbe };

// The doors by their bit in the door byte of a status report.
enum class EngraverDoor : uint8_t { kTop = 2, kFront = 3, kRear = 4, kRight = 5, kLeft = 6 };

struct SimCommand {
    uint8_t opcode = 0;
    uint8_t length = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    std::vector<uint8_t> data;
};

struct SimMove {
    MovePacket packet = {};
    bool closing = false;
    bool laserOn = false;                // a pulse value of either beam is not zero
    int32_t x = 0, y = 0, z = 0, r = 0;  // head counts after the packet
};

// A command the engraver did not take, and why; for move data the command is
// empty (opcode 0) and the reason starts with "move data".
struct SimRefusal {
    SimCommand command;
    std::string reason;
};

// A time the started engraver's move queue ran dry, on its clock: from the
// end of the last queued move to the start of the next one. The commands say
// what the link was doing meanwhile.
struct IdlePeriod {
    double atMs = 0;                // when the last queued move ended
    double ms = 0;                  // until the next move began
    uint8_t afterCommand = 0;       // the last command taken before the queue ran dry
    std::vector<uint8_t> commands;  // the first commands taken while it was dry
};

struct LaserEvent {
    bool on = false;
    int32_t x = 0, y = 0;
};

struct CapturedPacket {
    int pipe = 0;  // 0 report sent, 1 move data received, 2 command received
    std::vector<uint8_t> bytes;
};

// The driver's "Enum" value "0" (its first device instance).
bool WriteDriverEnumValue(const std::wstring& value);
// The device's "SymbolicName", so that discovery finds "\\.\pipe\<prefix>".
bool WriteDeviceLink(const std::wstring& productId, const std::wstring& instanceId,
                     const std::wstring& prefix);

class EngraverSimulator {
public:
    EngraverSimulator();
    ~EngraverSimulator();
    EngraverSimulator(const EngraverSimulator&) = delete;
    EngraverSimulator& operator=(const EngraverSimulator&) = delete;

    // Creates the pipes and writes the registry; false when a pipe cannot be
    // created.
    bool Start(const SimulatorOptions& options);
    void Stop();

    // Engraver state the tests set: doors, sensors, limits, temperature and
    // power state live in the status template; the connect report likewise.
    void EditStatus(const std::function<void(StatusPacket&)>& edit);
    void EditConnectReport(const std::function<void(ConnectReport&)>& edit);
    // Bytes per status report: 64, 33 for family 5, or any shorter write down
    // to 1 byte to see what a cut report leaves behind.
    void SetReportLength(DWORD bytes);
    // How started moves pass; reports show the steps done so far.
    void SetMoveTiming(MoveTiming timing);
    void SetRealTimeMoves(bool realTime) {
        SetMoveTiming(realTime ? MoveTiming::kRealTime : MoveTiming::kInstant);
    }
    void AdvanceClock(double ms);  // the manual clock
    // Where the head stands, in position counts (no move involved).
    void SetHeadPosition(int32_t x, int32_t y, int32_t z, int32_t r);
    // Where it stands now (X, Y, Z, R counts), its due moves run first.
    void HeadPosition(int32_t (&counts)[4]);
    // Where the switches sit, in position counts. Until set, the Z limit and
    // table probe bits are what EditStatus says, and homing leaves the head
    // where it is. Z counts grow upwards: the upper limit is reached at or
    // above its count, the lower at or below, and a live limit stops the
    // table there; the probe touches when the table is at or above its count.
    void SetHomePosition(int32_t x, int32_t y);
    void SetZLimits(int32_t lower, int32_t upper);
    void SetTableProbe(int32_t z);
    // A dead switch never reports: homing onto it never ends (no echo). The
    // home switches show in status byte 33 (bit 0 Y, on at or behind its count;
    // bit 1 X, on at or right of its count) and, while connecting, in bits 6
    // and 7 of the connect report's byte 0, which also carries the position.
    void SetSwitchDead(EngraverSwitch which, bool dead);
    void SetDoorOpen(EngraverDoor door, bool open);
    void SetAirPressureGood(bool good);
    void SetActivated(bool on);  // the power state bit (status byte C bit 6)
    // The reply of 32 (info bytes 0, 1, 2, 4) and of 34 (lens reference).
    void SetInfoBytes(uint8_t info0, uint8_t info1, uint8_t info2, uint8_t info4);
    void SetLensReference(uint32_t value);
    void SetConnecting(bool connecting);  // serve connect reports (ends with command 134)
    void SetReplyValue(uint8_t opcode, uint32_t value);
    // While held, the echoes of the opcode are kept back (a slow command);
    // letting go sends them.
    void HoldReplies(uint8_t opcode, bool hold);
    void SendDeviceMessage(uint8_t code, uint16_t value);  // front-panel message, once
    void StallReports(bool stalled);                       // no report is sent while set
    void StallWrites(int pipe, bool stalled);              // pipe 1 or 2 is not read while set
    // Pipe 1 or 2 takes `writes` more writes and then stalls (as StallWrites),
    // so that a test can hold back one write of a stream; 0 counts nothing.
    void StallWritesAfter(int pipe, size_t writes);
    bool WritesStalled(int pipe) const;
    void SetConfigurationDescriptor(const std::vector<uint8_t>& bytes, bool queryWorks);
    void SetReenumerateResult(bool ok);
    // The engraver refuses every command with this opcode (not carried out,
    // not echoed) until told otherwise; counted apart from the link's faults.
    void RefuseOnRequest(uint8_t opcode, bool refuse);
    size_t RefusedOnRequest() const;

    // What happened.
    std::vector<CapturedPacket> Capture() const;
    std::vector<SimCommand> Commands() const;  // every command that arrived, refused ones too
    std::vector<SimRefusal> Refusals() const;
    size_t RefusedMovePackets() const;  // move data sent to a switched-off engraver
    bool Started() const;               // START given, and no halt or stream stop since
    size_t QueuedMoves();
    std::vector<SimMove> Moves();
    // A long run's moves go to `sink` as the engraver runs them (on whichever
    // thread runs them, under the simulator's lock) instead of being kept:
    // neither Moves() nor Capture() holds them then. A page of millions of
    // moves needs no memory of its own that way.
    void SetMoveSink(std::function<void(const SimMove&)> sink);
    std::vector<LaserEvent> LaserEvents();
    uint32_t ExecutedSteps();
    // Every time the queue ran dry and filled again since the start; a
    // queue that is dry now is not listed until moves run again.
    std::vector<IdlePeriod> IdlePeriods() const;
    int ReenumerateCalls() const;
    uint32_t Parameter(uint32_t number) const;
    // Polls until `done` holds or the time passes.
    bool WaitUntil(std::function<bool(EngraverSimulator&)> done, DWORD timeoutMs);

    // The device's answers to the configuration descriptor query and to a
    // re-enumeration of the device tree.
    bool QueryConfiguration(HANDLE pipe, BYTE* buffer, DWORD capacity, DWORD* returned);
    bool Reenumerate();

private:
    struct Server;
    static DWORD WINAPI ServeThread(void* context);
    void ServeReports(Server& server);
    void ServeWrites(Server& server);
    bool Connect(Server& server);
    // The report to write now, the echo it carries (opcode 0: none) and its
    // front-panel message.
    struct Echo {
        uint8_t opcode = 0;
        uint32_t value = 0;
    };
    bool NextReport(std::vector<uint8_t>& report, Echo& echo, uint8_t (&message)[3]);
    // A report withdrawn before the link read it gives its echo back, unless
    // a newer one took its place, and its front-panel message.
    void Unsent(const Echo& echo, const uint8_t (&message)[3]);
    // The report being written no longer says what the engraver would say
    // now (a new echo, the queue ran dry or filled): it is written afresh.
    void FreshenReport();
    // A command's first byte arrived: no report leaves until it is taken.
    void CommandArriving();
    void AwaitMovesRead();
    void SetMoveRead(const OVERLAPPED* read);
    void CommandTaken();
    void ReportGone();  // the report written last was read or withdrawn
    void OnCommand(const uint8_t* bytes, size_t count);
    void OnMoves(const uint8_t* bytes, size_t count);
    uint32_t ReplyValue(const SimCommand& command);
    // Carries out a command the engraver took; false when it is not answered
    // (homing onto a dead switch).
    bool Carry(const SimCommand& command);
    bool SwitchedOff() const;
    bool HomeXY();
    bool HomeZ();
    StatusPacket LiveStatus();
    ConnectReport LiveConnectReport();
    bool SwitchOn(EngraverSwitch which) const;
    // Sets or clears `bit` as the switch says; a switch not placed leaves it.
    void ShowSwitch(EngraverSwitch which, uint8_t& byte, uint8_t bit) const;
    void Execute(const MovePacket& packet, int32_t scale);
    double ClockMs() const;
    void RunDueMoves();
    void MovesBegin();  // a move starts running: an idle queue is busy again
    void QueueRanDry(double atMs);
    void StartMoves();
    // The move pipe's rules: a refused write or motion is listed in Refusals().
    void RefuseMoves(const char* reason);
    void EndMotion();        // a stream end or a new mode finds the last motion closed
    void BindQueuedMoves();  // START: what is queued runs in the mode in force, or not at all

    mutable CriticalSection lock_;
    std::vector<Server*> servers_;
    HANDLE stop_ = nullptr;

    // The automation port's inputs are active low: with nothing wired they read high.
    static constexpr uint8_t kIdleAutoInputs = 0xFF;
    StatusPacket status_ = {};
    ConnectReport connect_ = {};
    DWORD reportLength_ = kStatusReportBytes;
    bool connecting_ = true;
    bool reportsStalled_ = false;
    bool writesStalled_[3] = {};
    size_t writesBeforeStall_[3] = {};  // by pipe: writes still taken before it stalls, or 0
    // The move pipe's read under way, until what it read is queued: a command
    // written after the link saw that read complete waits for it, as the
    // engraver takes its pipes in the order the link wrote them.
    const OVERLAPPED* moveRead_ = nullptr;
    std::deque<Echo> answers_;       // echoes not yet sent, one a report, oldest first
    HANDLE freshReport_ = nullptr;   // set when the report being written is stale
    bool commandArriving_ = false;   // a command is being read: reports wait for it
    bool reportWriting_ = false;     // a report is written and not yet read or withdrawn
    HANDLE reportGone_ = nullptr;    // set when it is, for a command that waits for it
    bool withdrawWaited_ = false;    // a command waits for reportGone_
    int32_t heldOpcode_ = -1;        // echoes kept back, or -1
    std::vector<Echo> heldReplies_;  // in the order they were made
    std::map<uint8_t, uint32_t> replyOverrides_;
    std::map<uint32_t, uint32_t> parameters_;
    uint8_t message_[3] = {};
    int32_t head_[4] = {};
    bool laserOn_ = false;
    uint32_t steps_ = 0;
    MoveTiming timing_ = MoveTiming::kInstant;
    double manualClockMs_ = 0;
    bool started_ = false;             // START given: queued moves run
    std::deque<MovePacket> queued_;    // moves not yet run, taken from the front
    std::deque<int32_t> queuedScale_;  // position counts per step of each
    int32_t stepScale_ = 1;            // counts per X/Y step of moves that arrive now
    double queueDue_ = 0;              // when the next queued move ends, in ms of ClockMs()
    MoveStreamRules moveRules_;
    uint8_t lastCommand_ = 0;  // the last command taken
    bool dry_ = false;         // started, and the queue ran dry
    IdlePeriod idle_;          // the period under way while dry_
    std::vector<IdlePeriod> idles_;

    // Switch positions (counts) and whether each is fitted and alive.
    struct Switch {
        bool placed = false;
        bool dead = false;
        int32_t at = 0;
    };
    Switch switches_[5];  // by EngraverSwitch
    Switch& SwitchAt(EngraverSwitch which) { return switches_[static_cast<int>(which)]; }
    bool powerButton_ = false;
    uint32_t infoBytesReply_ = 0;
    uint32_t lensReference_ = 0;
    std::vector<SimRefusal> refusals_;
    size_t refusedMovePackets_ = 0;
    std::set<uint8_t> refuseOnRequest_;
    size_t refusedOnRequest_ = 0;

    std::vector<CapturedPacket> capture_;
    std::vector<SimCommand> commands_;
    std::vector<SimMove> moves_;
    std::function<void(const SimMove&)> moveSink_;  // takes the moves instead of moves_
    std::vector<LaserEvent> laser_;

    std::vector<uint8_t> descriptor_;
    bool queryWorks_ = true;
    bool reenumerateOk_ = true;
    int reenumerateCalls_ = 0;
};

}  // namespace klv
