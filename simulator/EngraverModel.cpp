// The engraver itself: its state, the commands it takes or refuses, the
// moves it queues and runs on its clock, and the reports it composes. The
// pipes hand it what arrives and ask it for the next report.
#include <cstring>
#include <utility>

#include "Control/link/ByteOrder.h"
#include "Control/link/CommandSet.h"
#include "simulator/EngraverSimulator.h"

namespace klv {

namespace {

int32_t StepDelta(uint8_t code) { return code == kStepPlus ? 1 : code == kStepMinus ? -1 : 0; }

// Dwell units (1/48,000,000 s) per millisecond.
constexpr double kDwellUnitsPerMs = 48000.0;
// Position counts of one X/Y step of a raster line (a mil, at 8 counts a mil).
constexpr int32_t kRasterStepCounts = 8;
// How long a command's intake waits for the report written before it to be
// withdrawn, ms: the report thread does it at once; this only bounds it.
constexpr DWORD kWithdrawLimitMs = 1000;
// Commands listed for an idle period: enough to see what the link did.
constexpr size_t kListedDryCommands = 8;
// Report bits the engraver's own state sets.
constexpr uint8_t kMotionIdleBit = 1 << 2;   // status byte B: no queued moves left
constexpr uint8_t kPressureLowBit = 1 << 2;  // status byte A: air flow/pressure not good
constexpr uint8_t kZUpperBit = 1 << 0;       // status byte C
constexpr uint8_t kZLowerBit = 1 << 1;
constexpr uint8_t kTableProbeBit = 1 << 2;
constexpr uint8_t kActivatedBit = 1 << 6;
constexpr uint8_t kHomeYBit = 1 << 0;  // status byte 33
constexpr uint8_t kHomeXBit = 1 << 1;
constexpr uint8_t kConnectHomeYBit = 1 << 6;  // connect report byte 0
constexpr uint8_t kConnectHomeXBit = 1 << 7;

}  // namespace

void EngraverSimulator::Execute(const MovePacket& packet, int32_t scale) {
    SimMove move;
    move.packet = packet;
    const uint8_t steps = packet.steps;
    move.closing = (steps >> 6) == 3;
    if (!move.closing) {
        for (int axis = 0; axis < 4; ++axis) {
            const int32_t counts = axis < 2 ? scale : 1;  // X and Y only
            head_[axis] += counts * StepDelta((steps >> (6 - 2 * axis)) & 3);
        }
        // A live Z limit switch stops the table at its count.
        const Switch& upper = SwitchAt(EngraverSwitch::kZUpper);
        const Switch& lower = SwitchAt(EngraverSwitch::kZLower);
        if (upper.placed && !upper.dead && head_[2] > upper.at) head_[2] = upper.at;
        if (lower.placed && !lower.dead && head_[2] < lower.at) head_[2] = lower.at;
        if (steps != 0) ++steps_;
        const bool on = GetBe32(packet.pulse1) != 0 || GetBe32(packet.pulse2) != 0;
        if (on != laserOn_) laser_.push_back({on, head_[0], head_[1]});
        laserOn_ = on;
    }
    move.laserOn = laserOn_;
    move.x = head_[0];
    move.y = head_[1];
    move.z = head_[2];
    move.r = head_[3];
    if (moveSink_)
        moveSink_(move);
    else
        moves_.push_back(move);
}

double EngraverSimulator::ClockMs() const {
    switch (timing_) {
    case MoveTiming::kRealTime: return static_cast<double>(GetTickCount());
    case MoveTiming::kManualClock: return manualClockMs_;
    case MoveTiming::kInstant:
    default: return 0;
    }
}

void EngraverSimulator::RunDueMoves() {
    if (!started_) return;
    if (timing_ == MoveTiming::kInstant) {
        for (size_t i = 0; i < queued_.size(); ++i) Execute(queued_[i], queuedScale_[i]);
        queued_.clear();
        queuedScale_.clear();
        return;
    }
    const double now = ClockMs();
    size_t done = 0;
    while (done < queued_.size() && queueDue_ <= now) {
        Execute(queued_[done], queuedScale_[done]);
        ++done;
        if (done < queued_.size()) queueDue_ += GetBe16(queued_[done].dwell) / kDwellUnitsPerMs;
    }
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(done));
    queuedScale_.erase(queuedScale_.begin(), queuedScale_.begin() + static_cast<std::ptrdiff_t>(done));
    if (done > 0 && queued_.empty()) QueueRanDry(queueDue_);  // the last move ended then
}

void EngraverSimulator::StartMoves() {
    if (!started_ && !queued_.empty()) {
        queueDue_ = ClockMs() + GetBe16(queued_.front().dwell) / kDwellUnitsPerMs;
        MovesBegin();
    }
    started_ = true;
    RunDueMoves();
}

bool EngraverSimulator::SwitchedOff() const { return powerButton_ && (status_.statusC & kActivatedBit) == 0; }

bool EngraverSimulator::HomeXY() {
    // Each axis runs onto its switch; a dead switch never says it is there.
    bool answered = true;
    for (int axis = 0; axis < 2; ++axis) {
        const Switch& home = switches_[axis];
        if (!home.placed) continue;
        if (home.dead) {
            answered = false;
            continue;
        }
        head_[axis] = home.at;
    }
    return answered;
}

bool EngraverSimulator::HomeZ() {
    const Switch& upper = SwitchAt(EngraverSwitch::kZUpper);
    if (!upper.placed) return true;
    if (upper.dead) return false;
    head_[2] = upper.at;
    return true;
}

StatusPacket EngraverSimulator::LiveStatus() {
    RunDueMoves();
    StatusPacket status = status_;
    PutLe32(status.posX, static_cast<uint32_t>(head_[0]));
    PutLe32(status.posY, static_cast<uint32_t>(head_[1]));
    PutLe32(status.posZ, static_cast<uint32_t>(head_[2]));
    PutLe32(status.posR, static_cast<uint32_t>(head_[3]));
    PutLe32(status.headX, static_cast<uint32_t>(head_[0]));
    PutLe32(status.headY, static_cast<uint32_t>(head_[1]));
    PutLe32(status.headZ, static_cast<uint32_t>(head_[2]));
    PutLe32(status.replyValue, steps_);
    if (queued_.empty())
        status.statusB |= kMotionIdleBit;
    else
        status.statusB &= static_cast<uint8_t>(~kMotionIdleBit);
    // Switches that sit at a position say whether the head is there: the Z
    // limits and the probe in status byte C, the home switches (X at the
    // right end of its travel, Y at the back) in byte 33.
    ShowSwitch(EngraverSwitch::kZUpper, status.statusC, kZUpperBit);
    ShowSwitch(EngraverSwitch::kZLower, status.statusC, kZLowerBit);
    ShowSwitch(EngraverSwitch::kTableProbe, status.statusC, kTableProbeBit);
    ShowSwitch(EngraverSwitch::kHomeX, status.displayFlags, kHomeXBit);
    ShowSwitch(EngraverSwitch::kHomeY, status.displayFlags, kHomeYBit);
    return status;
}

bool EngraverSimulator::SwitchOn(EngraverSwitch which) const {
    const Switch& sw = switches_[static_cast<int>(which)];
    if (sw.dead) return false;
    switch (which) {
    case EngraverSwitch::kZUpper: return head_[2] >= sw.at;
    case EngraverSwitch::kZLower: return head_[2] <= sw.at;
    case EngraverSwitch::kTableProbe: return head_[2] >= sw.at;
    case EngraverSwitch::kHomeX: return head_[0] >= sw.at;
    case EngraverSwitch::kHomeY:
    default: return head_[1] <= sw.at;
    }
}

void EngraverSimulator::ShowSwitch(EngraverSwitch which, uint8_t& byte, uint8_t bit) const {
    if (!switches_[static_cast<int>(which)].placed) return;  // the byte says what the test set
    byte = SwitchOn(which) ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

ConnectReport EngraverSimulator::LiveConnectReport() {
    // Moves run while connecting too (homing at connect): the report shows
    // where the head got to and the home switches in its flags byte.
    RunDueMoves();
    ConnectReport report = connect_;
    PutLe32(report.posX, static_cast<uint32_t>(head_[0]));
    PutLe32(report.posY, static_cast<uint32_t>(head_[1]));
    PutLe32(report.posZ, static_cast<uint32_t>(head_[2]));
    ShowSwitch(EngraverSwitch::kHomeY, report.flags, kConnectHomeYBit);
    ShowSwitch(EngraverSwitch::kHomeX, report.flags, kConnectHomeXBit);
    return report;
}

bool EngraverSimulator::NextReport(std::vector<uint8_t>& report, Echo& echo, uint8_t (&message)[3]) {
    ScopedLock guard(lock_);
    echo = Echo{};
    std::memset(message, 0, sizeof message);
    if (reportsStalled_ || commandArriving_) return false;
    reportWriting_ = true;  // until ReportGone
    // What changes from now on makes this report stale again.
    if (freshReport_ != nullptr) ResetEvent(freshReport_);
    if (connecting_) {
        const ConnectReport live = LiveConnectReport();
        report.assign(reinterpret_cast<const uint8_t*>(&live),
                      reinterpret_cast<const uint8_t*>(&live) + sizeof live);
        return true;
    }
    StatusPacket status = LiveStatus();
    if (!answers_.empty()) {
        echo = answers_.front();
        answers_.pop_front();
        status.replyCode = echo.opcode;
        PutLe32(status.replyValue, echo.value);
    } else {
        // Front-panel messages ride on plain reports only.
        std::memcpy(status.message, message_, sizeof message_);
        std::memcpy(message, message_, sizeof message_);
        std::memset(message_, 0, sizeof message_);
    }
    report.assign(reinterpret_cast<const uint8_t*>(&status),
                  reinterpret_cast<const uint8_t*>(&status) + reportLength_);
    return true;
}

void EngraverSimulator::Unsent(const Echo& echo, const uint8_t (&message)[3]) {
    ScopedLock guard(lock_);
    if (echo.opcode != 0) answers_.push_front(echo);  // still the first to go
    if (message[0] != 0 && message_[0] == 0) std::memcpy(message_, message, sizeof message_);
}

void EngraverSimulator::FreshenReport() {
    // While a command comes in no report is written: its end freshens.
    if (freshReport_ != nullptr && !commandArriving_) SetEvent(freshReport_);
}

void EngraverSimulator::CommandArriving() {
    {
        ScopedLock guard(lock_);
        commandArriving_ = true;
        if (!reportWriting_ || reportGone_ == nullptr) return;  // no report to withdraw
        withdrawWaited_ = true;
        if (freshReport_ != nullptr) SetEvent(freshReport_);
    }
    // The report written before is withdrawn (or read) before the command is
    // taken in full: the link reads nothing older once its write is done.
    WaitForSingleObject(reportGone_, kWithdrawLimitMs);
    ScopedLock guard(lock_);
    withdrawWaited_ = false;
}

void EngraverSimulator::ReportGone() {
    ScopedLock guard(lock_);
    reportWriting_ = false;
    if (withdrawWaited_ && reportGone_ != nullptr) SetEvent(reportGone_);
    withdrawWaited_ = false;
}

void EngraverSimulator::CommandTaken() {
    ScopedLock guard(lock_);
    commandArriving_ = false;
    FreshenReport();
}

void EngraverSimulator::QueueRanDry(double atMs) {
    FreshenReport();  // the motion-idle bit
    if (timing_ == MoveTiming::kInstant || dry_) return;
    dry_ = true;
    idle_ = IdlePeriod{};
    idle_.atMs = atMs;
    idle_.afterCommand = lastCommand_;
}

void EngraverSimulator::MovesBegin() {
    FreshenReport();
    if (!dry_) return;
    dry_ = false;
    idle_.ms = ClockMs() - idle_.atMs;
    idles_.push_back(idle_);
}

uint32_t EngraverSimulator::ReplyValue(const SimCommand& command) {
    const auto found = replyOverrides_.find(command.opcode);
    if (found != replyOverrides_.end()) return found->second;
    switch (command.opcode) {
    case kCmdReadParameter: return parameters_[command.param2];
    case kCmdReadInfoBytes: return infoBytesReply_;
    case kCmdReadSerialNumber: return parameters_[kParamSerialNumber];
    case kCmdReadLensReference: return lensReference_;
    case kCmdSetModelCode: return command.param1;
    case kCmdSetLensType: return GetLe32(connect_.focalReference);
    case kCmdEndMoveStream:
    case kCmdProgressCounter1:
    case kCmdProgressCounter2: return steps_;
    default: return 0;
    }
}

bool EngraverSimulator::Carry(const SimCommand& command) {
    switch (command.opcode) {
    case kCmdWriteParameter: parameters_[command.param2] = command.param1; return true;
    case kCmdSetModelCode: connect_.modelCode = static_cast<uint8_t>(command.param1); return true;
    case kCmdActivate: status_.statusC |= kActivatedBit; return true;
    case kCmdDeactivate: status_.statusC &= static_cast<uint8_t>(~kActivatedBit); return true;
    case kCmdIdle: connecting_ = false; return true;
    case kCmdStartMoves:
        BindQueuedMoves();
        StartMoves();
        return true;
    // Raster lines step a mil at a time; every other stream a motor step.
    case kCmdStreamModeOne:
        EndMotion();
        moveRules_.SetRasterMode();
        stepScale_ = kRasterStepCounts;
        return true;
    case kCmdStreamMode:
        EndMotion();
        moveRules_.SetMode(command.param1);
        stepScale_ = 1;
        return true;
    case kCmdEndMoveStream: EndMotion(); return true;
    case kCmdHalt:
    case kCmdStopMoveStream:
        // What is still queued is abandoned; the head stays where it got to.
        moveRules_.Abandon();
        RunDueMoves();
        if (started_ && !queued_.empty()) QueueRanDry(ClockMs());
        queued_.clear();
        queuedScale_.clear();
        started_ = false;
        return true;
    case kCmdHomeXY: return command.length != 0 || HomeXY();  // a homing stage is only answered
    case kCmdHomeZ: return HomeZ();
    default: return true;
    }
}

void EngraverSimulator::RefuseMoves(const char* reason) {
    refusals_.push_back({SimCommand{}, std::string("move data: ") + reason});
}

void EngraverSimulator::EndMotion() {
    if (const char* refusal = moveRules_.EndMotion()) RefuseMoves(refusal);
}

void EngraverSimulator::BindQueuedMoves() {
    if (started_) return;  // what arrived since ran in the mode it found
    if (const char* refusal = moveRules_.StartRefusal(queued_)) {
        RefuseMoves(refusal);
        queued_.clear();
        queuedScale_.clear();
        moveRules_.Abandon();
        return;
    }
    // Queued before START, they step as the mode START finds says.
    for (int32_t& scale : queuedScale_) scale = stepScale_;
}

void EngraverSimulator::OnCommand(const uint8_t* bytes, size_t count) {
    ScopedLock guard(lock_);
    capture_.push_back({kCommandPipe, std::vector<uint8_t>(bytes, bytes + count)});
    DecodedCommand decoded;
    if (!DecodeCommand(bytes, count, decoded)) {
        refusals_.push_back(
            {SimCommand{count > 0 ? bytes[0] : uint8_t(0), 0, 0, 0, {}}, "not a command packet"});
        return;
    }
    SimCommand command{decoded.opcode, decoded.length, decoded.param1, decoded.param2,
                       std::vector<uint8_t>(decoded.data, decoded.data + decoded.dataBytes)};
    commands_.push_back(command);

    const EngraverCommand* row = FindEngraverCommand(command.opcode);
    const char* refusal = CommandRefusal(decoded, row);
    if (refusal == nullptr && row->needsPower && SwitchedOff()) refusal = "switched off";
    if (refusal == nullptr && refuseOnRequest_.count(command.opcode) != 0) {
        ++refusedOnRequest_;  // the test asked for it: not a fault of the link
        return;
    }
    if (refusal != nullptr) {
        refusals_.push_back({command, std::string(row != nullptr ? row->purpose : "?") + ": " + refusal});
        return;  // not carried out, not echoed
    }
    lastCommand_ = command.opcode;
    if (dry_ && idle_.commands.size() < kListedDryCommands) idle_.commands.push_back(command.opcode);
    RunDueMoves();
    const bool answered = Carry(command);
    // While connecting the engraver sends connect reports only: a command is
    // carried out but not echoed (the idle command 134 ends connecting first).
    if (!answered || connecting_) return;
    const Echo echo{command.opcode, ReplyValue(command)};
    if (command.opcode == kCmdEndMoveStream) steps_ = 0;
    if (command.opcode == heldOpcode_) {
        heldReplies_.push_back(echo);
        return;
    }
    answers_.push_back(echo);
    FreshenReport();
}

void EngraverSimulator::OnMoves(const uint8_t* bytes, size_t count) {
    ScopedLock guard(lock_);
    if (!moveSink_) capture_.push_back({kMovePipe, std::vector<uint8_t>(bytes, bytes + count)});
    const size_t packets = count / sizeof(MovePacket);
    if (SwitchedOff()) {
        refusedMovePackets_ += packets;
        return;
    }
    RunDueMoves();
    if (const char* refusal = moveRules_.TakeBatch(bytes, count, started_)) {
        RefuseMoves(refusal);  // not queued: the engraver runs none of it
        return;
    }
    for (size_t at = 0; at + sizeof(MovePacket) <= count; at += sizeof(MovePacket)) {
        MovePacket packet;
        std::memcpy(&packet, bytes + at, sizeof packet);
        if (started_ && queued_.empty()) {
            queueDue_ = ClockMs() + GetBe16(packet.dwell) / kDwellUnitsPerMs;
            MovesBegin();
        }
        queued_.push_back(packet);
        queuedScale_.push_back(stepScale_);
    }
    RunDueMoves();
}

void EngraverSimulator::SetMoveTiming(MoveTiming timing) {
    ScopedLock guard(lock_);
    RunDueMoves();
    timing_ = timing;
    if (!queued_.empty()) queueDue_ = ClockMs() + GetBe16(queued_.front().dwell) / kDwellUnitsPerMs;
}

void EngraverSimulator::AdvanceClock(double ms) {
    ScopedLock guard(lock_);
    manualClockMs_ += ms;
    RunDueMoves();
}

void EngraverSimulator::SetHeadPosition(int32_t x, int32_t y, int32_t z, int32_t r) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    head_[0] = x;
    head_[1] = y;
    head_[2] = z;
    head_[3] = r;
}

void EngraverSimulator::HeadPosition(int32_t (&counts)[4]) {
    ScopedLock guard(lock_);
    RunDueMoves();
    for (int axis = 0; axis < 4; ++axis) counts[axis] = head_[axis];
}

void EngraverSimulator::SetHomePosition(int32_t x, int32_t y) {
    ScopedLock guard(lock_);
    SwitchAt(EngraverSwitch::kHomeX).placed = true;
    SwitchAt(EngraverSwitch::kHomeX).at = x;
    SwitchAt(EngraverSwitch::kHomeY).placed = true;
    SwitchAt(EngraverSwitch::kHomeY).at = y;
}

void EngraverSimulator::SetZLimits(int32_t lower, int32_t upper) {
    ScopedLock guard(lock_);
    SwitchAt(EngraverSwitch::kZLower).placed = true;
    SwitchAt(EngraverSwitch::kZLower).at = lower;
    SwitchAt(EngraverSwitch::kZUpper).placed = true;
    SwitchAt(EngraverSwitch::kZUpper).at = upper;
}

void EngraverSimulator::SetTableProbe(int32_t z) {
    ScopedLock guard(lock_);
    SwitchAt(EngraverSwitch::kTableProbe).placed = true;
    SwitchAt(EngraverSwitch::kTableProbe).at = z;
}

void EngraverSimulator::SetSwitchDead(EngraverSwitch which, bool dead) {
    ScopedLock guard(lock_);
    SwitchAt(which).dead = dead;
}

void EngraverSimulator::SetDoorOpen(EngraverDoor door, bool open) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    const uint8_t bit = static_cast<uint8_t>(1u << static_cast<uint8_t>(door));
    status_.doors =
        open ? static_cast<uint8_t>(status_.doors | bit) : static_cast<uint8_t>(status_.doors & ~bit);
}

void EngraverSimulator::SetAirPressureGood(bool good) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    status_.statusA = good ? static_cast<uint8_t>(status_.statusA & ~kPressureLowBit)
                           : static_cast<uint8_t>(status_.statusA | kPressureLowBit);
}

void EngraverSimulator::SetActivated(bool on) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    status_.statusC = on ? static_cast<uint8_t>(status_.statusC | kActivatedBit)
                         : static_cast<uint8_t>(status_.statusC & ~kActivatedBit);
}

void EngraverSimulator::SetInfoBytes(uint8_t info0, uint8_t info1, uint8_t info2, uint8_t info4) {
    ScopedLock guard(lock_);
    // Reply bytes 23-26: info byte 0, 2, 1, 4.
    infoBytesReply_ = uint32_t(info0) | uint32_t(info2) << 8 | uint32_t(info1) << 16 | uint32_t(info4) << 24;
}

void EngraverSimulator::SetLensReference(uint32_t value) {
    ScopedLock guard(lock_);
    lensReference_ = value;
}

std::vector<SimRefusal> EngraverSimulator::Refusals() const {
    ScopedLock guard(lock_);
    return refusals_;
}

size_t EngraverSimulator::RefusedMovePackets() const {
    ScopedLock guard(lock_);
    return refusedMovePackets_;
}

bool EngraverSimulator::Started() const {
    ScopedLock guard(lock_);
    return started_;
}

size_t EngraverSimulator::QueuedMoves() {
    ScopedLock guard(lock_);
    RunDueMoves();
    return queued_.size();
}

void EngraverSimulator::EditStatus(const std::function<void(StatusPacket&)>& edit) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    edit(status_);
}

void EngraverSimulator::EditConnectReport(const std::function<void(ConnectReport&)>& edit) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    edit(connect_);
}

void EngraverSimulator::SetReportLength(DWORD bytes) {
    ScopedLock guard(lock_);
    reportLength_ = bytes == 0 || bytes > kStatusReportBytes ? kStatusReportBytes : bytes;
}

void EngraverSimulator::SetConnecting(bool connecting) {
    ScopedLock guard(lock_);
    connecting_ = connecting;
}

void EngraverSimulator::SetReplyValue(uint8_t opcode, uint32_t value) {
    ScopedLock guard(lock_);
    replyOverrides_[opcode] = value;
}

void EngraverSimulator::HoldReplies(uint8_t opcode, bool hold) {
    ScopedLock guard(lock_);
    if (hold) {
        heldOpcode_ = opcode;
        return;
    }
    heldOpcode_ = -1;
    // The slow command is carried out now: its echo is the engraver's answer.
    if (!heldReplies_.empty()) FreshenReport();
    for (const Echo& echo : heldReplies_) answers_.push_back(echo);
    heldReplies_.clear();
}

void EngraverSimulator::SendDeviceMessage(uint8_t code, uint16_t value) {
    ScopedLock guard(lock_);
    FreshenReport();  // the report written before says otherwise
    message_[0] = code;
    PutLe16(message_ + 1, value);
}

void EngraverSimulator::StallReports(bool stalled) {
    ScopedLock guard(lock_);
    reportsStalled_ = stalled;
}

void EngraverSimulator::StallWrites(int pipe, bool stalled) {
    ScopedLock guard(lock_);
    if (pipe == kMovePipe || pipe == kCommandPipe) writesStalled_[pipe] = stalled;
}

void EngraverSimulator::StallWritesAfter(int pipe, size_t writes) {
    ScopedLock guard(lock_);
    if (pipe == kMovePipe || pipe == kCommandPipe) writesBeforeStall_[pipe] = writes;
}

bool EngraverSimulator::WritesStalled(int pipe) const {
    ScopedLock guard(lock_);
    return (pipe == kMovePipe || pipe == kCommandPipe) && writesStalled_[pipe];
}

std::vector<CapturedPacket> EngraverSimulator::Capture() const {
    ScopedLock guard(lock_);
    return capture_;
}

std::vector<SimCommand> EngraverSimulator::Commands() const {
    ScopedLock guard(lock_);
    return commands_;
}

std::vector<SimMove> EngraverSimulator::Moves() {
    ScopedLock guard(lock_);
    RunDueMoves();
    return moves_;
}

void EngraverSimulator::SetMoveSink(std::function<void(const SimMove&)> sink) {
    ScopedLock guard(lock_);
    moveSink_ = std::move(sink);
}

std::vector<LaserEvent> EngraverSimulator::LaserEvents() {
    ScopedLock guard(lock_);
    RunDueMoves();
    return laser_;
}

std::vector<IdlePeriod> EngraverSimulator::IdlePeriods() const {
    ScopedLock guard(lock_);
    return idles_;
}

uint32_t EngraverSimulator::ExecutedSteps() {
    ScopedLock guard(lock_);
    RunDueMoves();
    return steps_;
}

void EngraverSimulator::RefuseOnRequest(uint8_t opcode, bool refuse) {
    ScopedLock guard(lock_);
    if (refuse)
        refuseOnRequest_.insert(opcode);
    else
        refuseOnRequest_.erase(opcode);
}

size_t EngraverSimulator::RefusedOnRequest() const {
    ScopedLock guard(lock_);
    return refusedOnRequest_;
}

uint32_t EngraverSimulator::Parameter(uint32_t number) const {
    ScopedLock guard(lock_);
    const auto found = parameters_.find(number);
    return found == parameters_.end() ? 0 : found->second;
}

bool EngraverSimulator::WaitUntil(std::function<bool(EngraverSimulator&)> done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done(*this)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
    }
    return true;
}

}  // namespace klv
