#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/link/ByteOrder.h"
#include "Control/link/JogPackets.h"
#include "Control/motion/MotionRegistry.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/tests/FolderJobFiles.h"
#include "Control/session/tests/win/PanelStandIn.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/session/win/JobProgress.h"
#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

// Time that the machine thread and the test may both move on.
class SharedFakeClock final : public LinkClock {
public:
    DWORD Ticks() override { return now.load(); }
    DWORD Sleep(DWORD ms, bool alertable) override {
        now += ms;
        if (onSleep) onSleep();
        return SleepEx(0, alertable ? TRUE : FALSE);
    }
    std::atomic<DWORD> now{1000};
    std::function<void()> onSleep;
};

// No overrides: every model keeps its built-in motion parameters.
class NoMotionOverrides final : public MotionRegistry {
public:
    bool ReadDword(const std::u16string&, const std::u16string&, uint32_t&) override { return false; }
    bool ReadBinary(const std::u16string&, const std::u16string&, void*, size_t) override { return false; }
    bool WriteDword(const std::u16string&, const std::u16string&, uint32_t) override { return false; }
    bool WriteBinary(const std::u16string&, const std::u16string&, const void*, size_t) override {
        return false;
    }
};

// A status report carrying a front-panel message, the engraver idle.
StatusPacket PanelMessage(uint8_t code, uint16_t value) {
    StatusPacket report = {};
    report.statusB = 4;     // motion idle
    report.statusC = 0x08;  // no rotary fixture
    report.message[0] = code;
    PutLe16(report.message + 1, value);
    return report;
}

// Whether the command event is raised (taking it, as a wait would).
bool Raised(int commandEvent) {
    const UniqueHandle event(
        OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, CommandEventName(commandEvent)));
    return event.Get() != nullptr && WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0;
}

// The front panel's record as the engraver received it (the last 136).
std::vector<uint8_t> LastPanelRecord(EngraverSimulator& simulator) {
    std::vector<uint8_t> record;
    for (const SimCommand& c : simulator.Commands())
        if (c.opcode == kCmdFrontPanelRecord) record = c.data;
    return record;
}

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The engraver took every command the session sent.
        for (const SimRefusal& r : simulator.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << " (length " << int(r.command.length)
                          << "): " << r.reason;
        panel.reset();
        probe.reset();
        session.reset();
        simulator.Stop();
    }
    // A simulator for the product id, serving connect reports with the model code.
    void StartEngraver(const wchar_t* productId, uint8_t model, bool connecting = true) {
        for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) io->state = kIoIdle;
        static int run = 0;
        options.prefix =
            L"klvsession" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++run);
        options.productId = productId;
        options.connecting = connecting;
        ASSERT_TRUE(simulator.Start(options));
        simulator.EditConnectReport([&](ConnectReport& r) {
            r.modelCode = model;
            PutLe32(r.focalReference, 96000);
            if (editConnectReport) editConnectReport(r);
        });
        simulator.EditStatus([](StatusPacket& s) { s.statusC |= 0x08; });  // no rotary fixture
        session.reset(new MachineSession(&job, clock, &registry, queue));
        ASSERT_TRUE(session->PipesOpen());
        probe.reset(new SessionProbe(*session));
        probe->SetMaxRealWait(1);
        panel.reset(new PanelStandIn(*session));
    }
    void Connect(const wchar_t* productId, uint8_t model) {
        StartEngraver(productId, model);
        ASSERT_TRUE(panel->StartThread());
        ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateIdle; }));
    }
    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator.Commands()) n += c.opcode == opcode;
        return n;
    }
    std::vector<uint8_t> OpcodesSince(size_t first) {
        std::vector<uint8_t> ops;
        const std::vector<SimCommand> all = simulator.Commands();
        for (size_t i = first; i < all.size(); ++i) ops.push_back(all[i].opcode);
        return ops;
    }
    // The last command the engraver took; 0 when it took none.
    uint8_t LastOpcode() {
        const std::vector<SimCommand> all = simulator.Commands();
        return all.empty() ? 0 : all.back().opcode;
    }
    // Generous: a loaded CI machine can take many seconds to schedule the
    // machine thread, and a wait that succeeds returns at once.
    bool WaitForCommand(uint8_t opcode, size_t before, DWORD ms = 60000) {
        return simulator.WaitUntil([&](EngraverSimulator&) { return CountOf(opcode) > before; }, ms);
    }
    // Lets the machine thread run a while, then the state is read in an exchange.
    void Settle() {
        Sleep(300);
        ASSERT_TRUE(panel->Exchange([](SessionProbe&) {}));
    }

    SimulatorOptions options;
    EngraverSimulator simulator;
    SharedFakeClock clock;
    NoMotionOverrides registry;
    PJP* job = nullptr;
    JobQueue* queue = nullptr;  // the queue the front panel shows; the process-wide one when null
    std::function<void(ConnectReport&)> editConnectReport;  // the test's own connect report values
    std::unique_ptr<MachineSession> session;
    std::unique_ptr<SessionProbe> probe;  // the machine thread's side, for tests that drive it directly
    std::unique_ptr<PanelStandIn> panel;
};

TEST_F(SessionTest, ConnectsWhenTheModelCodeArrivesOnALaterPass) {
    StartEngraver(L"00E5", 0);
    ASSERT_TRUE(panel->StartThread());
    // Several connect reports without a model code go by first.
    ASSERT_TRUE(simulator.WaitUntil(
        [](EngraverSimulator& s) {
            size_t reports = 0;
            for (const CapturedPacket& p : s.Capture()) reports += p.pipe == 0;
            return reports >= 4;
        },
        10000));
    EXPECT_EQ(CountOf(kCmdIdle), 0u);
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = 50; });
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateIdle; }));
    ASSERT_TRUE(panel->Exchange([](SessionProbe& s) {
        EXPECT_EQ(s.Read().identity.modelCode, 50);
        EXPECT_EQ(s.Read().identity.family, 2);
        EXPECT_EQ(s.Read().identity.model.fieldWidth, 256000);
        EXPECT_EQ(s.ReportLength(), kStatusReportBytes);
        EXPECT_FALSE(s.Read().identity.activated);  // family 2 waits for its power button
    }));
    EXPECT_EQ(CountOf(kCmdReadSerialNumber), 0u);  // not read from engravers with a power button
    EXPECT_GE(CountOf(kCmdIdle), 1u);
}

TEST_F(SessionTest, FamilyOneReadsSerialNumberThenTheFocusParameterChain) {
    StartEngraver(L"00a5", 12);
    simulator.SetReplyValue(kCmdReadSerialNumber, 4242);
    simulator.SetReplyValue(kCmdReadParameter, 500);
    ASSERT_TRUE(panel->StartThread());
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.Read().settings.focusOffset == 500; }));
    ASSERT_TRUE(panel->Exchange([](SessionProbe& s) {
        EXPECT_EQ(s.Read().identity.serialNumber, 4242);
        EXPECT_EQ(s.Read().settings.manualFocusX, 500);
        EXPECT_EQ(s.Read().settings.manualFocusY, 500);
        EXPECT_TRUE(s.Read().connect.homed);
        EXPECT_TRUE(s.Read().identity.activated);
    }));
    std::vector<uint32_t> reads;
    for (const SimCommand& c : simulator.Commands()) {
        if (c.opcode == kCmdReadParameter) reads.push_back(c.param2);
    }
    EXPECT_EQ(reads, (std::vector<uint32_t>{122, 126, 64}));
}

TEST_F(SessionTest, FamilyFiveReadsShortReports) {
    StartEngraver(L"0A12", 60);
    simulator.SetReportLength(kShortStatusReportBytes);
    simulator.EditStatus([](StatusPacket& s) { s.doors = 0x08; });  // front door open
    ASSERT_TRUE(panel->StartThread());
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateIdle; }));
    EXPECT_EQ(probe->ReportLength(), kShortStatusReportBytes);
    ASSERT_TRUE(panel->WaitFor(
        [](SessionProbe& s) { return s.Read().report.doors.front && !s.Read().report.doors.top; }));
    const DisplayStatus status = panel->ReadDisplayStatus();
    EXPECT_EQ(status.alarmFlags & (kAlarmFrontDoor | kAlarmTopDoor), kAlarmFrontDoor);
    EXPECT_EQ(status.focusLengthOffset, 96000 / 128);
}

TEST_F(SessionTest, GivesUpWithoutAModelCodeAfterThePassLimit) {
    StartEngraver(L"00a5", 0);
    const DWORD start = clock.now;
    ASSERT_TRUE(panel->StartThread());
    ASSERT_TRUE(panel->ThreadEnded(120000));
    EXPECT_GE(clock.now - start, kConnectPasses * 1000u);
    EXPECT_EQ(CountOf(kCmdIdle), 0u);
    EXPECT_EQ(session->State(), kStateConnecting);
}

TEST_F(SessionTest, QuitEndsTheThreadWhileConnecting) {
    StartEngraver(L"00a5", 0);
    ASSERT_TRUE(panel->StartThread());
    Sleep(50);
    EXPECT_TRUE(panel->EndThread(5000));
}

TEST_F(SessionTest, ReplyDispatch) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    struct Case {
        const char* name;
        uint8_t code;
        uint32_t value;
        std::function<void(SessionProbe&, StatusPacket&)> before;
        std::function<void(const SessionState&)> check;
    };
    const Case cases[] = {
        {"model change", kCmdSetModelCode, 60, nullptr,
         [&](const SessionState& m) {
             EXPECT_EQ(m.identity.modelCode, 60);
             EXPECT_EQ(m.identity.model.fieldWidth, 384000);
             EXPECT_FALSE(m.identity.activated);
             EXPECT_EQ(s.ReportLength(), kShortStatusReportBytes);
         }},
        {"model back", kCmdSetModelCode, 12, nullptr,
         [&](const SessionState&) { EXPECT_EQ(s.ReportLength(), kStatusReportBytes); }},
        {"flow", kCmdStartExhaustMonitoring, 0, nullptr,
         [](const SessionState& m) { EXPECT_TRUE(m.air.flowStatus); }},
        {"monitor stopped", kCmdStopExhaustMonitoring, 0,
         [](SessionProbe& m, StatusPacket&) { m.SetMonitorStopped(false); },
         [](const SessionState& m) { EXPECT_TRUE(m.air.monitorStopped); }},
        {"info bytes", kCmdReadInfoBytes, 0x04030201u,
         [](SessionProbe& m, StatusPacket&) { m.SetActivated(false); },
         [](const SessionState& m) {
             EXPECT_EQ(m.report.infoByte0, 1);
             EXPECT_EQ(m.report.infoByte2, 2);
             EXPECT_EQ(m.report.infoByte1, 3);
             EXPECT_EQ(m.report.infoByte4, 4);
             EXPECT_TRUE(m.identity.activated);
         }},
        {"end stream", kCmdEndMoveStream, 77, nullptr,
         [](const SessionState& m) { EXPECT_EQ(m.stream.lastReplyValue, 77u); }},
        {"lens value", kCmdReadLensReference, 9, nullptr,
         [](const SessionState& m) {
             EXPECT_TRUE(m.settings.lensValueArrived);
             EXPECT_EQ(m.settings.lensValue, 9u);
         }},
        {"ready first", kCmdStopMoveStream, 31,
         [](SessionProbe& m, StatusPacket&) {
             m.SetReadyForMoves(false);
             m.SetLastProgress(0);
         },
         [](const SessionState& m) {
             EXPECT_TRUE(m.stream.readyForMoves);
             EXPECT_EQ(m.stream.lastProgress, 0u);
         }},
        {"ready again counts as progress", kCmdStopMoveStream, 31, nullptr,
         [](const SessionState& m) { EXPECT_EQ(m.stream.lastProgress, 31u); }},
        {"unlisted progress", 99, 45, nullptr,
         [](const SessionState& m) {
             EXPECT_EQ(m.stream.lastProgress, 45u);
             EXPECT_EQ(m.stream.lastReplyValue, 45u);
         }},
        {"lens focus value", kCmdLensFocusValue, 0,
         [](SessionProbe&, StatusPacket& p) {
             p.statusA |= 0x80;
             p.statusC |= 0x08;
             PutLe32(p.posZ, 90000);
         },
         [](const SessionState& m) { EXPECT_EQ(m.report.focalReference, 90000u); }},
        {"focus offset out of range", kCmdReadParameter, 2000,
         [](SessionProbe& m, StatusPacket&) {
             m.SetParameterRead(kReadingFocusOffset);
             m.SetFocusOffset(5);
         },
         [](const SessionState& m) { EXPECT_EQ(m.settings.focusOffset, 0); }},
        {"focus offset", kCmdReadParameter, static_cast<uint32_t>(-500),
         [](SessionProbe& m, StatusPacket&) { m.SetParameterRead(kReadingFocusOffset); },
         [](const SessionState& m) { EXPECT_EQ(m.settings.focusOffset, -500); }},
        {"autofocus offset beyond its range", kCmdReadParameter, 256001,
         [](SessionProbe& m, StatusPacket&) {
             m.SetParameterRead(kReadingAutoFocusOffset);
             m.SetAutoFocusOffset(12);
         },
         [](const SessionState& m) { EXPECT_EQ(m.report.autoFocusOffset, 12); }},
        {"Z above the focal plane", 0, 0,
         [](SessionProbe& m, StatusPacket& p) {
             m.SetFocalReference(96000);
             PutLe32(p.posZ, 96096);
         },
         [](const SessionState& m) { EXPECT_EQ(m.position.posZ, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusPacket p = {};
        p.statusC = 0x08;
        p.replyCode = c.code;
        PutLe32(p.replyValue, c.value);
        if (c.before) c.before(s, p);
        s.HandleReport(p);
        c.check(s.Read());
    }
    // Serial number: remembered, and the focus parameter chain starts.
    const size_t reads = CountOf(kCmdReadParameter);
    StatusPacket serial = {};
    serial.replyCode = kCmdReadSerialNumber;
    PutLe32(serial.replyValue, 0x12345);
    s.HandleReport(serial);
    EXPECT_EQ(s.Read().identity.serialNumber, 0x2345);
    EXPECT_EQ(s.Read().settings.paramReadState, kReadingManualFocusX);
    ASSERT_TRUE(WaitForCommand(kCmdReadParameter, reads));
    EXPECT_EQ(simulator.Commands().back().param2, kParamManualFocusX);
}

TEST_F(SessionTest, CommandEventsReachTheEngraver) {
    Connect(L"00a5", 12);
    struct Case {
        int event;
        uint8_t opcode;
        uint32_t param1;
        uint32_t param2;
    };
    const Case cases[] = {
        {kCmdEvLimitZAxis, kCmdZAxisLimit, 1, 0},
        {kCmdEvFreeZAxis, kCmdZAxisLimit, 2, 0},
        {kCmdEvAfz1, kCmdAfz1, 0, 0},
        {kCmdEvAfz2, kCmdAfz2, 0, 0},
        {kCmdEvHomeXY, kCmdHomeXY, 0, 0},
        {kCmdEvHomeZ, kCmdHomeZ, 0, 0},
        {kCmdEvRotaryOffset, kCmdWriteParameter, 0, kParamRotaryYOffset},  // the head is at Y 0
        {kCmdEvPowerButton, kCmdDeactivate, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const size_t before = CountOf(c.opcode);
        PanelStandIn::Signal(c.event);
        ASSERT_TRUE(WaitForCommand(c.opcode, before));
        Sleep(200);  // events that arrive while a reply is awaited are not kept
        const std::vector<SimCommand> all = simulator.Commands();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->opcode != c.opcode) continue;
            EXPECT_EQ(it->param1, c.param1);
            EXPECT_EQ(it->param2, c.param2);
            break;
        }
    }
    EXPECT_TRUE(panel->WaitFor([](SessionProbe& s) { return !s.Read().identity.activated; }));
    // STOP halts only in alignment mode.
    const size_t halts = CountOf(kCmdHalt);
    PanelStandIn::Signal(kCmdEvStop);
    Settle();
    EXPECT_EQ(CountOf(kCmdHalt), halts);
    PanelStandIn::Signal(kCmdEvAlignmentModeOn);
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateAlignment; }));
    PanelStandIn::Signal(kCmdEvStop);
    EXPECT_TRUE(WaitForCommand(kCmdHalt, halts));
    PanelStandIn::Signal(kCmdEvAlignmentModeOff);
    EXPECT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateIdle; }));
    // The autofocus request waits for the next report; the front panel then
    // starts over with its 'D' record.
    const size_t records = CountOf(kCmdFrontPanelRecord);
    PanelStandIn::Signal(kCmdEvAutofocus);
    EXPECT_TRUE(WaitForCommand(kCmdFrontPanelRecord, records));
    EXPECT_EQ(LastPanelRecord(simulator), (std::vector<uint8_t>{'D', 0, 0, 0, 0}));
    // A menu event ends the thread like QUIT, also when a reply wait (the
    // record's) passes over it: the wait raises it again for the main loop.
    PanelStandIn::Signal(kCmdEvMainMenu);
    EXPECT_TRUE(panel->ThreadEnded(60000));
}

TEST_F(SessionTest, IdleCommandsFollowTheirTimes) {
    Connect(L"00a5", 12);
    const size_t idles = CountOf(kCmdIdle), afterMoves = CountOf(kCmdAfterManualMove);
    ASSERT_TRUE(panel->Exchange([](SessionProbe& s) {
        s.SetJobModeSince(s.Clock().Ticks() - 290000);
        s.SetManualMoveSince(s.Clock().Ticks() - 5000);
    }));
    ASSERT_TRUE(WaitForCommand(kCmdAfterManualMove, afterMoves));
    ASSERT_TRUE(WaitForCommand(kCmdIdle, idles, 20000));
    Sleep(500);  // plenty more time on the fast clock: each is sent once
    Settle();
    EXPECT_EQ(CountOf(kCmdIdle), idles + 1);
    EXPECT_EQ(CountOf(kCmdAfterManualMove), afterMoves + 1);
}

TEST_F(SessionTest, StartAndResumeChecks) {
    Connect(L"00E5", 50);
    struct Case {
        const char* name;
        int event;
        bool activated, sideDoorCheck;
        std::function<void(StatusPacket&)> engraver;
        int32_t fixture;  // -1: no job
        int32_t error;
        LONG state;
    };
    const Case cases[] = {
        {"deactivated: nothing at all", kCmdEvStart, 0, 0, nullptr, -1, 0, kStateIdle},
        {"battery before temperature", kCmdEvStart, 1, 0, [](StatusPacket& p) { p.statusA |= 0x03; }, -1,
         kErrLowBattery, kStateStopped},
        {"temperature", kCmdEvStart, 1, 0, [](StatusPacket& p) { p.statusA |= 0x01; }, -1,
         kErrOverTemperature, kStateStopped},
        {"side door 2 replaces 1", kCmdEvStart, 1, 1,
         [](StatusPacket& p) {
             PutLe16(p.statusWord, 0x2080);
             p.statusB |= 0x90;
         },
         -1, kErrSideDoor2, kStateStopped},
        {"side door unchecked, front door open", kCmdEvStart, 1, 0,
         [](StatusPacket& p) {
             PutLe16(p.statusWord, 0x2080);
             p.statusB |= 0x90;
             p.doors = 0x08;
         },
         -1, kErrDoorsAtStart, kStateStopped},
        {"rotary job without the fixture", kCmdEvStart, 1, 0, nullptr, 1, kErrRotaryMissing, kStateStopped},
        {"no table for a flat job", kCmdEvStart, 1, 0,
         [](StatusPacket& p) {
             p.statusA |= 0x80;
             p.statusC |= 0x80;
         },
         0, kErrNoTable, kStateStopped},
        {"resume without a job", kCmdEvResume, 1, 0, nullptr, -1, 0, kStateIdle},
    };
    PJP rotaryJob("job", nullptr, 0);
    // A case's report is told from the one before by a plain report between
    // them: on a busy machine a fixed pause may end before the next report.
    const auto plain = [](const EngraverReport& r) {
        return r.statusWord == 0 && !r.lowBattery && !r.overTemperature && r.cuttingTable;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.EditStatus([&](StatusPacket& p) {
            p = StatusPacket{};
            p.statusC = 0x08;
        });
        ASSERT_TRUE(panel->WaitFor([&](SessionProbe& s) { return plain(s.Read().report); }));
        simulator.EditStatus([&](StatusPacket& p) {
            if (c.engraver) c.engraver(p);
        });
        rotaryJob.SetFixtureType(c.fixture);
        const size_t commands = simulator.Commands().size();
        ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
            session->TakeErrorCode();
            s.SetState(kStateIdle);
            s.SetActivated(c.activated);
            session->SetSideDoorCheck(c.sideDoorCheck);
            job = c.fixture >= 0 ? &rotaryJob : nullptr;
        }));
        ASSERT_TRUE(panel->WaitFor([&](SessionProbe& s) {
            const EngraverReport& r = s.Read().report;
            return c.engraver == nullptr || r.statusWord != 0 || r.lowBattery || r.overTemperature ||
                   !r.cuttingTable;
        }));
        PanelStandIn::Signal(c.event);
        Settle();
        ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
            EXPECT_EQ(session->TakeErrorCode(), c.error);
            EXPECT_EQ(s.State(), c.state);
        }));
        if (c.error == 0) {
            // Nothing to start: only resume's stream reset may go out.
            for (uint8_t op : OpcodesSince(commands)) {
                EXPECT_TRUE(op == kCmdStopMoveStream || op == kCmdEndMoveStream || op == kCmdReadInfoBytes)
                    << int(op);
            }
        }
    }
    job = nullptr;
}

// The main loop around a run that ends stopped (a stand-in run): the head,
// already parked, is not moved; the engraver is positioned for the next start.
TEST_F(SessionTest, StartAndResumeAroundARunThatEndsStopped) {
    Connect(L"00a5", 12);
    simulator.SetHeadPosition(192000, 0, 0, 0);  // the park position of model 12
    struct Case {
        const char* name;
        int event;
        std::vector<uint8_t> sent;
        bool completes;
        LONG state;
    };
    const Case cases[] = {
        // Resume while not stopped: nothing to resume, the stream is reset.
        {"resume while idle", kCmdEvResume, {kCmdStopMoveStream, kCmdEndMoveStream}, true, kStateIdle},
        // A run that ends stopped: the move home finds the head parked, and
        // the engraver is positioned for the next start.
        {"start",
         kCmdEvStart,
         {kCmdBeforeFirstJob, kCmdAirAssistOff, kCmdBeforePositioning, kCmdBeforePositioning,
          kCmdStopMoveStream, kCmdEndMoveStream},
         false,
         kStateStopped},
    };
    PJP current("job", nullptr, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
            job = &current;
            s.SetState(kStateIdle);
            s.FitJobRunner([](bool) { return int32_t(kStateStopped); });
        }));
        ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.Read().position.posX == 24000; }));
        panel->Notified(kNoteJobComplete);
        const size_t first = simulator.Commands().size();
        const size_t ends = CountOf(kCmdEndMoveStream);
        PanelStandIn::Signal(c.event);
        ASSERT_TRUE(WaitForCommand(kCmdEndMoveStream, ends));
        Settle();
        std::vector<uint8_t> sent;
        for (uint8_t op : OpcodesSince(first)) {
            if (op != kCmdReadParameter) sent.push_back(op);  // the connect's reads may still run
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(panel->Notified(kNoteJobComplete), c.completes);
        ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
            EXPECT_EQ(s.State(), c.state);
            job = nullptr;
        }));
    }
}

// A START pressed as a stopped run ends (its own reply waits raise it again)
// used to be dropped by the move home's first reply wait: the panel showed
// the job running while nothing ran. It is carried out once the head is home.
TEST_F(SessionTest, StartDuringTheMoveHomeAfterAStopIsCarriedOutOnceHome) {
    Connect(L"00a5", 12);
    simulator.SetHeadPosition(192000, 0, 0, 0);  // the park position of model 12
    PJP current("job", nullptr, 0);
    std::atomic<int> runs{0};
    ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
        job = &current;
        s.FitJobRunner([&](bool) { return int32_t(++runs == 1 ? kStateStopped : kStateIdle); });
    }));
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) {
        return s.Read().report.doors.AllClosed() && !s.Read().report.rotaryAttached;
    }));
    simulator.HoldReplies(kCmdBeforePositioning, true);
    const size_t before = CountOf(kCmdBeforePositioning);
    PanelStandIn::Signal(kCmdEvStart);
    ASSERT_TRUE(WaitForCommand(kCmdBeforePositioning, before));
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateHoming; }));
    PanelStandIn::Signal(kCmdEvStart);  // pressed once, while the head goes home
    Sleep(100);
    simulator.HoldReplies(kCmdBeforePositioning, false);
    EXPECT_TRUE(panel->WaitFor([&](SessionProbe&) { return runs.load() == 2; }, 30000));
    ASSERT_TRUE(panel->Exchange([&](SessionProbe&) { job = nullptr; }));
}

// An engraver that never answers the move home's 202 used to hold the
// machine thread in state 3 for ever, so every resume was refused. The reply
// wait gives up after its bound with the link's no-response error, and the
// run ends stopped, ready to be resumed.
TEST_F(SessionTest, AnUnansweredReplyOutsideAJobEndsWithTheNoResponseError) {
    Connect(L"00a5", 12);
    simulator.SetHeadPosition(192000, 0, 0, 0);
    PJP current("job", nullptr, 0);
    ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
        job = &current;
        s.FitJobRunner([](bool) { return int32_t(kStateStopped); });
        s.SetMaxRealWait(0);  // the minute of each wait passes on the clock alone
    }));
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) {
        return s.Read().report.doors.AllClosed() && !s.Read().report.rotaryAttached;
    }));
    simulator.HoldReplies(kCmdBeforePositioning, true);  // the engraver never answers 202
    const size_t before = CountOf(kCmdBeforePositioning);
    PanelStandIn::Signal(kCmdEvStart);
    // The move home's 202 and, once its wait gave up, the one after it.
    ASSERT_TRUE(WaitForCommand(kCmdBeforePositioning, before + 1));
    int32_t error = 0;
    EXPECT_TRUE(panel->WaitFor(
        [&](SessionProbe& s) {
            if (error == 0) error = session->TakeErrorCode();
            return s.State() == kStateStopped && CountOf(kCmdEndMoveStream) > 0 && error != 0;
        },
        60000));
    EXPECT_EQ(error, kErrCommandTimeout);
    simulator.HoldReplies(kCmdBeforePositioning, false);
    ASSERT_TRUE(panel->Exchange([&](SessionProbe&) { job = nullptr; }));
}

TEST_F(SessionTest, ExchangeNobodyTakesRunsOutAndAHeldOneWaits) {
    StartEngraver(L"00a5", 12, false);
    MachineSession& s = *session;
    const DWORD start = clock.now;
    probe->OnDataExchange();  // nobody takes it
    EXPECT_GE(clock.now - start, kExchangeOfferMs);
    EXPECT_EQ(probe->ExchangeFlag(), 0);
    // A push that takes longer than the offer (the metric units push sleeps
    // 1000 ms) holds the machine side until it hands the exchange back.
    bool released = false;
    clock.onSleep = [&] {
        if (s.TakeExchange()) {
            s.SetMetricUnits(true);  // advances the clock by 1000 ms
            clock.now += 2000;
            EXPECT_EQ(probe->ExchangeFlag(), 2);
            s.EndExchange();
            released = true;
        }
    };
    probe->OnDataExchange();
    clock.onSleep = nullptr;
    EXPECT_TRUE(released);
    EXPECT_TRUE(s.Settings().metric);
}

TEST_F(SessionTest, SettingsPushes) {
    StartEngraver(L"00a5", 12, false);
    MachineSession& s = *session;
    probe->SetState(kStateConnecting);  // replies are not waited for while connecting
    ASSERT_TRUE(probe->SetModelConstants(12));
    probe->SetModelCode(12);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(s.SetDualHead(true));
        ASSERT_TRUE(s.SetDualHead(true));  // a retry halves no further
        EXPECT_EQ(s.Model().fieldWidth, 192000);
        EXPECT_EQ(s.Model().parkX, 192000);
        ASSERT_TRUE(s.SetDualHead(false));
        EXPECT_EQ(s.Model().fieldWidth, 384000);
    }
    ASSERT_TRUE(s.SetManualFocus(12, -7));
    ASSERT_TRUE(s.WriteSerialNumber(0xBEEF));
    probe->SetState(kStateJobRunning);
    EXPECT_FALSE(s.SetLensType(5, false));
    probe->SetState(kStateIdle);
    ASSERT_TRUE(s.SetLensType(5, false));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.Commands().size() >= 13; }, 5000));
    const std::vector<SimCommand> all = simulator.Commands();
    EXPECT_EQ(all[0].opcode, kCmdDualHead);
    EXPECT_EQ(all[0].param1, 1u);
    EXPECT_EQ(all[2].param1, 2u);
    EXPECT_EQ(simulator.Parameter(kParamManualFocusX), 12u);
    EXPECT_EQ(simulator.Parameter(kParamManualFocusY), static_cast<uint32_t>(-7));
    EXPECT_EQ(simulator.Parameter(kParamSerialNumber), 0xBEEFu);
    EXPECT_EQ(all.back().opcode, kCmdSetLensType);
    EXPECT_EQ(all.back().param1, 4u);
    EXPECT_EQ(s.Settings().lensType, 5);
}

TEST_F(SessionTest, JobWaitLoopWaitsWhileTheCountMoves) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    probe->SetState(kStateConnecting);                  // replies are not waited for while connecting
    ASSERT_TRUE(s.SendCommandWith(kCmdStreamMode, 0));  // motor steps, as a vector chunk's
    ASSERT_TRUE(s.SendCommandWith(kCmdStartMoves, 1));  // the engraver runs what it gets from now on
    s.SetState(kStateJobRunning);
    s.SetStepsQueued(100000);  // more than will ever run
    MovePacket step = {};
    step.steps = 0x40;  // one X step
    DWORD lastStep = clock.now;
    const DWORD start = clock.now;
    const DWORD feedUntil = start + 250000;
    clock.onSleep = [&] {
        if (clock.now < feedUntil && clock.now - lastStep >= 20000 && !s.MovePipe().IsPending()) {
            s.MovePipe().SetIdle();
            s.MovePipe().Write(&step, 1);
            lastStep = clock.now;
        }
    };
    EXPECT_FALSE(s.JobWaitLoop());
    clock.onSleep = nullptr;
    const DWORD waited = clock.now - start;
    EXPECT_GE(waited, 230000u + kJobWaitStallMs);  // well past 120 s in all
    EXPECT_LT(waited, feedUntil - start + kJobWaitStallMs + 10000);
    EXPECT_GE(simulator.ExecutedSteps(), 10u);

    // Once the queue has run, the wait ends.
    s.SetStepsQueued(simulator.ExecutedSteps() + 10);
    EXPECT_TRUE(s.JobWaitLoop());
}

// The job wait used to drop a START pressed during it (a stopped run's end).
TEST_F(SessionTest, AStartPressedDuringAJobWaitIsKept) {
    StartEngraver(L"00a5", 12, false);
    probe->SetState(kStateStopped);
    Raised(kCmdEvStart);
    SignalCommandEvent(kCmdEvStart);
    EXPECT_TRUE(probe->JobWaitLoop());  // nothing queued: done at the first report
    EXPECT_TRUE(Raised(kCmdEvStart));
}

TEST_F(SessionTest, PowerUpThatNeverParksEndsTheSessionWithAnError) {
    StartEngraver(L"00E5", 50, false);
    SessionProbe& s = *probe;
    ASSERT_TRUE(s.SetModelConstants(50));  // park X 16000 mils; the head stays at 0
    s.SetPowerBusy(true);
    s.PowerUpSequence();
    EXPECT_EQ(session->TakeErrorCode(), kErrPowerUpFailed);
    EXPECT_EQ(s.State(), kStateStopped);
    EXPECT_FALSE(s.Read().identity.powerBusy);
    EXPECT_TRUE(s.Quitting());  // the machine thread unwinds; the program goes on
    EXPECT_EQ(CountOf(kCmdHomeXY), 1u);
}

TEST_F(SessionTest, StopJobWhenStoppedEndsTheStreamOnly) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    PJP current("job", nullptr, 0);
    job = &current;
    current.ChangePen(3);
    current.SetPathWalk(40, 900);
    s.SetState(kStateStopped);
    bool flag = true;
    EXPECT_TRUE(s.StopJob(flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(current.Pen().savedPen, 3) << "a resume starts with the pen it stopped in";
    EXPECT_EQ(current.PathMoveCount(), 0u) << "the stream ended: the path walk starts over";
    EXPECT_EQ(current.PathStepTotal(), 0u);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.Commands().size() >= 2; }, 5000));
    EXPECT_EQ(OpcodesSince(0), (std::vector<uint8_t>{kCmdStopMoveStream, kCmdEndMoveStream}));
    job = nullptr;
}

// Deleting a session whose machine thread quit (QUIT is left raised) sends
// the air-off commands without waiting and returns to the deleting thread.
TEST_F(SessionTest, DeletingAfterQuitSendsTheLastCommandsAndReturns) {
    StartEngraver(L"00a5", 12, false);
    probe->SetAirAssistOn(true);
    PanelStandIn::Signal(kCmdEvQuit);  // as a machine thread that quit leaves it
    panel.reset();
    probe.reset();
    MachineSession* leaving = session.release();
    std::atomic<bool> returned{false};
    Thread deleter([&] {
        delete leaving;
        returned = true;
    });
    deleter.Join();
    EXPECT_TRUE(returned) << "the deleting thread was ended";
    EXPECT_TRUE(simulator.WaitUntil(
        [this](EngraverSimulator&) {
            return CountOf(kCmdAirAssistOff) == 1 && CountOf(kCmdStopExhaustMonitoring) == 1;
        },
        3000));
}

// A push while the machine thread is parked in the exchange with its own
// command write in flight: that write completes in the parked thread and the
// push goes through, with no time-out error.
TEST_F(SessionTest, PushDuringAnExchangeGoesThrough) {
    Connect(L"00a5", 12);
    ASSERT_TRUE(
        simulator.WaitUntil([this](EngraverSimulator&) { return CountOf(kCmdReadParameter) >= 3; }, 10000));
    Settle();
    // The read the engraver has already posted takes one more command: the
    // next one then stays on its way.
    simulator.StallWrites(kCommandPipe, true);
    PanelStandIn::Signal(kCmdEvLimitZAxis);
    ASSERT_TRUE(WaitForCommand(kCmdZAxisLimit, 0));
    Settle();
    PanelStandIn::Signal(kCmdEvFreeZAxis);
    const DWORD asked = GetTickCount();
    while (CommandIo().state != kIoPending && GetTickCount() - asked < 5000) Sleep(1);
    ASSERT_EQ(CommandIo().state, kIoPending) << "the machine thread's command is on its way";
    bool pushed = false;
    int32_t error = -1;
    ASSERT_TRUE(panel->Exchange([&](SessionProbe&) {
        simulator.StallWrites(kCommandPipe, false);
        const DWORD start = GetTickCount();
        while (CommandIo().state == kIoPending && GetTickCount() - start < 3000) Sleep(1);
        pushed = session->SetMachineTweak(7);
        error = session->TakeErrorCode();
    }));
    EXPECT_TRUE(pushed);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(
        simulator.WaitUntil([](EngraverSimulator& e) { return e.Parameter(kParamMachineTweak) == 7; }, 3000));
    EXPECT_TRUE(WaitForCommand(kCmdZAxisLimit, 1));
}

// A START whose run ends in state 8 still resets the move stream, then ends
// the machine thread.
TEST_F(SessionTest, StartEndingInStateEightResetsTheStreamAndEnds) {
    Connect(L"00a5", 12);
    // The doors count as open until a report says otherwise.
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.Read().report.doors.AllClosed(); }));
    PJP current("job", nullptr, 0);
    ASSERT_TRUE(panel->Exchange([&](SessionProbe& s) {
        job = &current;
        s.FitJobRunner([](bool) { return int32_t(kStateEndThread); });
    }));
    const size_t first = simulator.Commands().size();
    // One press: a START raised while the machine thread sits in a reply
    // wait is raised again when the wait ends.
    const size_t before = CountOf(kCmdBeforeFirstJob);
    PanelStandIn::Signal(kCmdEvStart);
    ASSERT_TRUE(WaitForCommand(kCmdBeforeFirstJob, before));
    ASSERT_TRUE(panel->ThreadEnded(60000));
    std::vector<uint8_t> sent;
    for (uint8_t op : OpcodesSince(first)) {
        if (op != kCmdReadParameter) sent.push_back(op);
    }
    EXPECT_EQ(sent, (std::vector<uint8_t>{kCmdBeforeFirstJob, kCmdAirAssistOff, kCmdJobEndedState8,
                                          kCmdStopMoveStream, kCmdEndMoveStream}));
    job = nullptr;
}

// The focal scale is only remembered: Z steps per mil stay the model's.
TEST_F(SessionTest, FocalScaleWriteLeavesTheZScaleAlone) {
    StartEngraver(L"00a5", 12, false);
    probe->SetState(kStateConnecting);  // replies are not waited for while connecting
    const double zStepScale = motion_parameters().ZStepScale;
    ASSERT_TRUE(session->WriteFocalScale(2.5));
    EXPECT_EQ(motion_parameters().ZStepScale, zStepScale);
    EXPECT_EQ(session->Settings().focalScale, 2.5);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return !e.Commands().empty(); }, 3000));
    EXPECT_EQ(simulator.Parameter(kParamFocalScale), static_cast<uint32_t>(zStepScale * 2.5));
}

// The five commands that carry a one-byte value say so in their length byte:
// the engraver refuses any other.
TEST_F(SessionTest, OneByteCommandsCarryLengthOne) {
    StartEngraver(L"00a5", 12, false);
    probe->SetState(kStateConnecting);
    ASSERT_TRUE(probe->StartWithPen(3));          // 137, then 129
    probe->SetStreamMode(0);                      // 215
    probe->SetState(kStateIdle);                  // a lens change is taken when idle
    ASSERT_TRUE(session->SetLensType(5, false));  // 161
    probe->SetState(kStateConnecting);
    probe->SendCommandWith(kCmdZAxisLimit, 1);         // 172
    probe->SendCommandWith(kCmdBeforePositioning, 0);  // 202
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.Commands().size() >= 5; }, 3000));
    for (const SimCommand& c : simulator.Commands()) {
        SCOPED_TRACE(int(c.opcode));
        EXPECT_EQ(c.length, 1u);
    }
    EXPECT_TRUE(simulator.Refusals().empty());
}

// Z steps go out in chunks of 800, each closed, counted as sent, and run
// once started.
TEST_F(SessionTest, ZStepsGoOutInChunksAndRunOnStart) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    const std::vector<uint8_t> up(900, kStepPlus);
    const std::vector<uint32_t> dwells(900, 100000);
    const auto written = [&] {
        const DWORD start = GetTickCount();
        while (s.MovePipe().IsPending() && GetTickCount() - start < 3000) SleepEx(1, TRUE);
        const bool full = s.MovePipe().LastWriteInFull();
        s.MovePipe().SetIdle();
        return full;
    };
    EXPECT_TRUE(s.EncodeZPackets(up.data(), dwells.data(), 0, 900));
    ASSERT_TRUE(written());
    EXPECT_EQ(s.Read().stream.stepsSent, 800u);
    EXPECT_EQ(s.Read().stream.bytesSent, 801u * sizeof(MovePacket));
    EXPECT_FALSE(s.EncodeZPackets(up.data(), dwells.data(), 1, 900));
    ASSERT_TRUE(written());
    EXPECT_EQ(s.Read().stream.stepsSent, 900u);
    EXPECT_FALSE(s.EncodeZPackets(nullptr, dwells.data(), 0, 900)) << "no step data";
    EXPECT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 902; }, 3000));
    s.SetState(kStateConnecting);
    ASSERT_TRUE(s.SendCommandWith(kCmdStreamMode, 1));  // Z steps, as a Z move sends them
    ASSERT_TRUE(s.SendCommandWith(kCmdStartMoves, 1));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() == 900; }, 5000));
    const SimMove last = simulator.Moves().back();
    EXPECT_TRUE(last.closing);
    EXPECT_EQ(last.z, 900);
    EXPECT_EQ(simulator.Moves().front().packet.powerZ, motion_parameters().CPVZ);
}

// The progress counters' replies are where a resumed job picks up; the
// end of the stream starts the job's path walk over.
TEST_F(SessionTest, ProgressRepliesGoToTheJob) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    PJP current("job", nullptr, 0);
    job = &current;
    StatusPacket p = {};
    p.statusC = 0x08;
    p.replyCode = kCmdProgressCounter1;
    PutLe32(p.replyValue, 8 * 1200);
    s.HandleReport(p);
    p.replyCode = kCmdProgressCounter2;
    PutLe32(p.replyValue, 8 * 300);
    s.HandleReport(p);
    EXPECT_EQ(current.ResumeX(), 1200);
    EXPECT_EQ(current.ResumeY(), 300);
    current.SetPathWalk(5, 6);
    s.SetState(kStateConnecting);
    s.EndStream();
    EXPECT_EQ(current.PathMoveCount(), 0u);
    EXPECT_EQ(s.Read().stream.progressCounters[0], 1200u) << "the session's counters are not the job's";
    job = nullptr;
}

TEST_F(SessionTest, VectorRampSlotFollowsTheTwoBeamSetting) {
    StartEngraver(L"00a5", 12, false);
    session->UseTwoBeamVectorRamp();
    EXPECT_EQ(motion_parameters().VectorRampSlot, 8);
    session->UseSingleBeamVectorRamp();
    EXPECT_EQ(motion_parameters().VectorRampSlot, 0);
}

// A traveling exhaust keeps its vector ramp over a model change, whose
// motion defaults (model 38's among them) would put slot 0 back.
TEST_F(SessionTest, ATravelingExhaustsRampOutlivesAModelChange) {
    StartEngraver(L"00a5", 12, false);
    session->SetTravelExhaust(true);
    EXPECT_EQ(motion_parameters().VectorRampSlot, 8);
    StatusPacket reply = {};
    reply.statusC = 0x08;
    reply.replyCode = kCmdSetModelCode;
    PutLe32(reply.replyValue, 38);
    probe->HandleReport(reply);
    EXPECT_EQ(probe->Read().identity.modelCode, 38);
    EXPECT_EQ(motion_parameters().VectorRampSlot, 8);
    session->SetTravelExhaust(false);
    EXPECT_EQ(motion_parameters().VectorRampSlot, 0);
}

// During a run the progress replies move the job preview's record along the
// planned path; the halt answer drops the raster lines the head has done.
TEST_F(SessionTest, ProgressRecordAndFinishedLines) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    PJP current("job", nullptr, 0);
    job = &current;
    const auto append = [&](int16_t kind, int32_t endY, int32_t x, int32_t steps, int32_t resumeAt) {
        auto* record = new PathRecord;
        record->kind = kind;
        record->endY = endY;
        record->callerValue = resumeAt;
        record->vertices = new PathRecordVertex{0, endY, 0, new PathRecordVertex{x, endY, steps, nullptr}};
        record->vertexCount = 2;
        current.Paths().Append(record);
    };
    append(kPathRecordPolyline, 0, 1600, 100, 0);
    current.SetLastRecordKind(kRecordVector);
    s.SetState(kStateJobRunning);
    StatusPacket p = {};
    p.statusC = 0x08;
    p.replyCode = 0;  // a plain report: its value is the executed count
    PutLe32(p.replyValue, 40);
    s.HandleReport(p);
    const PathPoint shown = JobProgress().Load();
    EXPECT_DOUBLE_EQ(shown.x, 1600.0 / motion_parameters().StepsPerMil);
    // The job runner's pen goes to the path being executed and is saved.
    session->SetJobPen(5);
    EXPECT_EQ(current.PathHead()->penColor, 5);
    EXPECT_EQ(current.Pen().savedPen, 5);
    current.Paths().Free();
    session->SetJobPen(6);  // no path being executed: nothing changes
    EXPECT_EQ(current.Pen().savedPen, 5);

    // Raster lines 100, 200 and 300 mils printed from the top down; the
    // engraver halts with the head on line 200.
    current.SetPrintDir('D');
    append(kPathRecordLine, 100, 500, 10, 11);
    append(kPathRecordLine, 200, 500, 10, 22);
    append(kPathRecordLine, 300, 500, 10, 33);
    current.SetLastRecordKind(kRecordRaster);
    s.SetState(kStateStopped);
    StatusPacket halt = {};
    halt.statusC = 0x08;
    halt.replyCode = kCmdHalt;
    PutLe32(halt.posY, 200 * kStepFactor);
    s.HandleReport(halt);
    EXPECT_TRUE(s.Read().watch.haltAnswered);
    ASSERT_NE(current.PathHead(), nullptr);
    EXPECT_EQ(current.PathHead()->endY, 300);
    EXPECT_EQ(current.SavedRecordOffset(), 33);
    job = nullptr;
}

// A job queue of the test's own holding one sample job, for the front panel.
class OneJobQueue {
public:
    explicit OneJobQueue(const std::u16string& jobName)
        : root_(TempFolder())
        , files_(root_ + u"\\KLVZRV")
        , host_(files_.Host())
        , queue_(host_) {
        for (int i = 0; i < 5000 && !queue_.IsLoaded(); ++i) ::Sleep(1);
        test::SamplePage page = test::MakeSamplePage(0);
        page.jobName = jobName;
        const test::Bytes bytes = test::WriteSampleJob({page});
        const std::u16string spooled = root_ + u"\\KLVPRINTFILE-1.TMP";
        {
            UniqueHandle file(CreateFileW(W(spooled), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        }
        added_ = queue_.AddJob(spooled, 0, true);
        queue_.Select(0);
    }
    ~OneJobQueue() {
        queue_.ClearAll();
        for (const std::u16string& folder : {root_ + u"\\KLVZRV", root_}) {
            WIN32_FIND_DATAW entry;
            UniqueFindHandle search(FindFirstFileW(W(folder + u"\\*"), &entry));
            if (search) {
                do {
                    const std::u16string path =
                        folder + u"\\" + reinterpret_cast<const char16_t*>(entry.cFileName);
                    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(W(path));
                } while (FindNextFileW(search.Get(), &entry));
            }
        }
        RemoveDirectoryW(W(root_ + u"\\KLVZRV"));
        RemoveDirectoryW(W(root_));
    }
    bool Added() const { return added_; }
    JobQueue& Queue() { return queue_; }
    PrintJob& Job() { return *queue_.GetJobAt(0); }

private:
    static const wchar_t* W(const std::u16string& text) {
        return reinterpret_cast<const wchar_t*>(text.c_str());
    }
    static std::u16string TempFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int made = 0;
        const std::wstring folder = std::wstring(temp) + L"klv-panel-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
        CreateDirectoryW(folder.c_str(), nullptr);
        return std::u16string(folder.begin(), folder.end());
    }

    std::u16string root_;
    test::FolderJobFiles files_;
    QueueHost host_;
    JobQueue queue_;
    bool added_ = false;
};

TEST_F(SessionTest, FrontPanelRequestIsAnsweredWithTheShownJobsRecord) {
    OneJobQueue jobs(u"Pla\u00f3k\u00df of twenty letters");
    ASSERT_TRUE(jobs.Added());
    queue = &jobs.Queue();
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    // The record is sent and its echo awaited while the report is handled.
    s.HandleReport(PanelMessage('K', 0));
    const std::vector<uint8_t> record = LastPanelRecord(simulator);
    ASSERT_EQ(record.size(), kPanelStatusRecordBytes);
    EXPECT_EQ(record[0], 'A');
    EXPECT_EQ(GetLe16(record.data() + 2), 1u);  // one job
    EXPECT_EQ(GetLe16(record.data() + 4), 1u);  // the first of them shown
    const std::string name(record.begin() + 14, record.end());
    EXPECT_EQ(name, std::string("PLA\xed"
                                "K? OF TWE") +
                        std::string(1, '\0'));
    EXPECT_FALSE(panel->Notified(kNoteUpdatePrntParms));  // nothing changed
}

TEST_F(SessionTest, FrontPanelKeysBecomeNotificationsWithoutARecord) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    s.HandleReport(PanelMessage(30, 0));  // step left
    EXPECT_TRUE(panel->Notified(kNoteKeyStepLeft));
    s.HandleReport(PanelMessage(37, 1));  // step Z down, coarse
    EXPECT_TRUE(panel->Notified(kNoteKeyStepZDown));
    EXPECT_TRUE(s.Read().requests.zCoarseStep);
    EXPECT_EQ(CountOf(kCmdFrontPanelRecord), 0u);
}

TEST_F(SessionTest, PowerSetOnThePanelIsWrittenBackToTheJobsPen) {
    OneJobQueue jobs(u"pens");
    ASSERT_TRUE(jobs.Added());
    queue = &jobs.Queue();
    ASSERT_NE(jobs.Job().GetMaterialCode(), 0);
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    PenParam before{};
    jobs.Job().GetPenParamRaw(0, before);
    s.HandleReport(PanelMessage('U', 450));
    PenParam after{};
    jobs.Job().GetPenParamRaw(0, after);
    EXPECT_EQ(after.power, 450u);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(jobs.Job().GetMaterialCode(), 0);  // set by hand now
    EXPECT_TRUE(panel->Notified(kNoteUpdatePrntParms));
    EXPECT_EQ(CountOf(kCmdFrontPanelRecord), 0u);  // 'U' is not answered
}

// A job processor of an enhanced-raster job whose current pen 0 burns at
// `perMille`, its raster levels built.
void EnhancedRasterJob(PJP& processor, uint32_t perMille) {
    processor.SetRasterEnhanced(true);
    processor.SetPenPower(0, perMille);
    processor.BuildPowerLevels();
}

// The plain burn level of the enhanced raster carries the pen's power.
constexpr int kBurnLevel = 10;

// During an enhanced-raster job the pulses take their power from the raster
// levels: a power set on the panel must rebuild them, or it would burn only
// from the next pen change on.
TEST_F(SessionTest, PowerSetOnThePanelReachesTheRunningJobsRasterLevels) {
    OneJobQueue jobs(u"levels");
    ASSERT_TRUE(jobs.Added());
    queue = &jobs.Queue();
    PJP processor("panel", nullptr, 0);
    EnhancedRasterJob(processor, 800);
    ASSERT_EQ(processor.PowerTable()[kBurnLevel], 800u);
    job = &processor;
    StartEngraver(L"00a5", 12, false);
    probe->HandleReport(PanelMessage('U', 450));
    EXPECT_EQ(processor.Pen().powerPrcntg, 45.0);
    EXPECT_EQ(processor.PowerTable()[kBurnLevel], 450u);
    probe->HandleReport(PanelMessage('V', 300));  // speed alone leaves the levels
    EXPECT_EQ(processor.PowerTable()[kBurnLevel], 450u);
    job = nullptr;
}

// The user interface's UPDATEPRINTJOB reloads the running pen from the job's
// record; its power reaches the raster levels at once too.
TEST_F(SessionTest, AReloadedPenPowerReachesTheRunningJobsRasterLevels) {
    OneJobQueue jobs(u"reload");
    ASSERT_TRUE(jobs.Added());
    queue = &jobs.Queue();
    PrintJob& record = jobs.Job();
    record.SetMaterialCode(0);  // the pen as stored, no material adjustment
    record.SetMaxZMils(100);
    ASSERT_TRUE(record.SetPenParam(0, PenParam{400, 300, 500, 0, 0, 0, 0, 0, 0, 0}));
    jobs.Queue().ProcessSelected();  // the job runs
    PJP processor("reload", nullptr, 0);
    processor.ChangePen(0);
    EnhancedRasterJob(processor, 800);
    job = &processor;
    StartEngraver(L"00a5", 12, false);
    session->UpdatePrintJob();
    EXPECT_EQ(processor.PowerTable()[kBurnLevel], 300u);
    job = nullptr;
}

// Every report without a panel message withdraws what the panel asked for,
// but a request of the user interface waits for the main loop.
TEST_F(SessionTest, AReportWithoutPanelMessageWithdrawsOnlyThePanelsRequests) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    session->RequestPark();
    s.HandleReport(PanelMessage('N', 0));  // the panel asks to go to the focus point
    EXPECT_TRUE(s.Read().requests.focusGotoRequest);
    s.HandleReport(PanelMessage(0, 0));
    EXPECT_FALSE(s.Read().requests.focusGotoRequest);
    EXPECT_TRUE(s.Read().requests.parkRequest);
}

// The engraver reports a front-panel key once. A key whose report comes
// while the running job's panel sender holds the lock is kept and served
// with the next report, not lost (a PAUSE pressed then left the job running).
TEST_F(SessionTest, AKeyReportedWhileThePanelSenderHoldsTheLockIsServedWithTheNextReport) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    s.SetState(kStateJobRunning);
    UniqueHandle keyPause(CreateEventW(nullptr, TRUE, FALSE, L"ZRV.KEYPAUSE"));
    ASSERT_TRUE(keyPause);
    ResetEvent(keyPause.Get());
    std::atomic<bool> held{false}, release{false};
    Thread sender([&] {
        const ScopedLock hold(s.PanelLock());
        held = true;
        while (!release) Sleep(1);
    });
    while (!held) Sleep(1);
    s.HandleReport(PanelMessage('0', 0));
    release = true;
    sender.Join();
    EXPECT_NE(WaitForSingleObject(keyPause.Get(), 0), WAIT_OBJECT_0) << "served under the sender's lock";
    s.HandleReport(PanelMessage(0, 0));  // the next report carries no message of its own
    EXPECT_EQ(WaitForSingleObject(keyPause.Get(), 0), WAIT_OBJECT_0) << "the PAUSE key was lost";
}

// A command's reply wait serves a panel request that arrives meanwhile; the
// record's echo must not end the command's wait, which goes on until its
// own echo comes.
TEST_F(SessionTest, PanelRecordSentInsideAReplyWaitDoesNotEndThatWait) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    simulator.HoldReplies(kCmdRedDotOn, true);
    simulator.SendDeviceMessage('K', 0);
    std::atomic<bool> done{false};
    bool answered = false;
    Thread waiter([&] {
        answered = s.CommandAndWait(kCmdRedDotOn);
        done = true;
    });
    ASSERT_TRUE(WaitForCommand(kCmdFrontPanelRecord, 0));
    Sleep(300);
    EXPECT_FALSE(done);  // the panel's echo came; the command's did not
    simulator.HoldReplies(kCmdRedDotOn, false);
    waiter.Join();
    EXPECT_TRUE(answered);
}

// A command the reply wait does not act on (RESUME here) is not lost: the
// main loop carries it out once the wait ends.
TEST_F(SessionTest, ACommandRaisedDuringAReplyWaitIsCarriedOutAfterIt) {
    Connect(L"00a5", 12);
    ASSERT_TRUE(
        simulator.WaitUntil([this](EngraverSimulator&) { return CountOf(kCmdReadParameter) >= 3; }, 10000));
    PJP current("job", nullptr, 0);
    ASSERT_TRUE(panel->Exchange([&](SessionProbe&) { job = &current; }));
    Settle();
    const size_t ends = CountOf(kCmdEndMoveStream);
    simulator.HoldReplies(kCmdZAxisLimit, true);
    PanelStandIn::Signal(kCmdEvLimitZAxis);
    ASSERT_TRUE(WaitForCommand(kCmdZAxisLimit, 0));
    PanelStandIn::Signal(kCmdEvResume);  // resume while idle resets the move stream
    Sleep(300);
    EXPECT_EQ(CountOf(kCmdEndMoveStream), ends) << "the wait goes on until its own reply";
    simulator.HoldReplies(kCmdZAxisLimit, false);
    EXPECT_TRUE(WaitForCommand(kCmdEndMoveStream, ends, 10000));
    ASSERT_TRUE(panel->Exchange([&](SessionProbe&) { job = nullptr; }));
}

TEST_F(SessionTest, ConnectingAppendsTheCalibrationValuesToTheInitialInfoLog) {
    const std::wstring path = InitialInfoLogPath();
    auto read = [&] {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (!file) return std::string();
        std::string text(GetFileSize(file.Get(), nullptr), '\0');
        DWORD got = 0;
        ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
        text.resize(got);
        return text;
    };
    // The control panel makes the shared folder at its start; no panel runs here.
    CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    const size_t before = read().size();
    editConnectReport = [](ConnectReport& r) {
        PutLe32(r.machineTweak, 77);
        PutLe32(r.manualFocusX, 1500);
        PutLe32(r.manualFocusY, 900);
    };
    StartEngraver(L"00a5", 12);
    simulator.SetReplyValue(kCmdReadSerialNumber, 4242);
    ASSERT_TRUE(panel->StartThread());
    std::string added;
    for (int i = 0; i < 500; ++i) {
        const std::string text = read();
        added = text.size() > before ? text.substr(before) : std::string();
        if (added.find("Serial Number: 4242\n") != std::string::npos &&
            added.find("Machine Tweaks(mils): 77\n") != std::string::npos)
            break;
        Sleep(20);
    }
    const std::string rule = std::string(58, '=') + "\n";
    const size_t header = added.find(rule);
    ASSERT_NE(header, std::string::npos) << added;
    const size_t lens = added.find("LensType: ", header);
    ASSERT_NE(lens, std::string::npos) << added;
    EXPECT_NE(added.find("\tFocalLength(abs): 96000\nZ Position(abs): ", lens), std::string::npos) << added;
    EXPECT_NE(added.find("Manual Focus(mils) X: 1500\tY: 900\nMachine Tweaks(mils): 77\n", lens),
              std::string::npos)
        << added;
    EXPECT_NE(added.find("Serial Number: 4242\n"), std::string::npos) << added;
}

// A plain report with the head at the given counts, no rotary fixture and
// no cutting table.
StatusPacket ReportAt(uint32_t x, uint32_t y, uint32_t z) {
    StatusPacket report = {};
    PutLe32(report.posX, x);
    PutLe32(report.posY, y);
    PutLe32(report.posZ, z);
    report.statusA = 0x80;
    report.statusC = 0x08;
    return report;
}

// The default step dwell of 20,000,000 ns is fourteen full packets and one of
// 42510 units: the head moves one step, not fifteen.
TEST_F(SessionTest, StepXYSendsOneSplitStepAndMovesOnce) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    motion_parameters().DmaxVX = 20000000;
    simulator.SetHeadPosition(8000, 8000, 50000, 0);
    EXPECT_FALSE(s.StepXY(kStepNone, kStepMinus));
    EXPECT_EQ(s.State(), kStateIdle);
    const std::vector<SimMove> moves = simulator.Moves();
    ASSERT_EQ(moves.size(), 16u);
    EXPECT_EQ(moves[0].packet.steps, 0x20);
    for (size_t i = 1; i < 15; ++i) EXPECT_EQ(moves[i].packet.steps, 0) << i;
    EXPECT_EQ(GetBe16(moves[13].packet.dwell), 65535);
    EXPECT_EQ(GetBe16(moves[14].packet.dwell), 42510);
    EXPECT_TRUE(moves[15].closing);
    EXPECT_EQ(moves.back().x, 8000);
    EXPECT_EQ(moves.back().y, 7999);
    EXPECT_EQ(OpcodesSince(0),
              (std::vector<uint8_t>{kCmdStopMoveStream, kCmdStreamMode, kCmdStartMoves, kCmdStopMoveStream}));
    EXPECT_EQ(simulator.Commands()[2].param1, 8u);  // START of an X/Y jog
}

// The stream stop after a step's START drops what the engraver has not run:
// the step waits until the engraver's queue is empty, and the head moved.
TEST_F(SessionTest, AStepRunsBeforeItsStreamIsStopped) {
    constexpr double kStepRunMs = 50;  // of the engraver's clock: the step's dwell and more
    StartEngraver(L"00a5", 12, false);
    motion_parameters().DmaxVX = 20000000;
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    simulator.SetHeadPosition(8000, 8000, 50000, 0);
    probe->SetMaxRealWait(35);  // the session's waits in real time, as the runner's
    Thread runner([&] {
        if (!WaitForCommand(kCmdStartMoves, 0, 10000)) return;
        Sleep(100);  // the session's turn: it would stop the stream now
        simulator.AdvanceClock(kStepRunMs);
    });
    EXPECT_FALSE(probe->StepXY(kStepNone, kStepMinus));
    runner.Join();
    const std::vector<SimMove> moves = simulator.Moves();
    ASSERT_FALSE(moves.empty()) << "the stream stop dropped the step";
    EXPECT_EQ(moves.back().y, 7999);
    EXPECT_EQ(OpcodesSince(0),
              (std::vector<uint8_t>{kCmdStopMoveStream, kCmdStreamMode, kCmdStartMoves, kCmdStopMoveStream}));
}

// A held key turns its step into a continuous move 333 ms after the press;
// when that comes while the step still runs, the move follows the step,
// unless the release's halt came too. The step's own repeats are over with it.
TEST_F(SessionTest, AMoveAskedForDuringAStepFollowsItUnlessAHaltCameToo) {
    struct Case {
        const char* what;
        std::vector<int> during;  // raised before the step, taken by its wait
        int follows;              // the command raised again after it, -1 none
    };
    const Case cases[] = {
        {"held", {kCmdEvMoveNorth}, kCmdEvMoveNorth},
        {"held, then released", {kCmdEvMoveNorth, kCmdEvHalt}, -1},
        {"a tap", {kCmdEvHalt}, -1},
        {"repeated step", {kCmdEvStepNorth}, -1},
    };
    StartEngraver(L"00a5", 12, false);
    motion_parameters().DmaxVX = 20000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulator.SetHeadPosition(8000, 8000, 50000, 0);
        for (int event : c.during) SignalCommandEvent(event);
        EXPECT_FALSE(probe->StepXY(kStepNone, kStepMinus));
        EXPECT_EQ(probe->State(), kStateIdle);
        for (int event = kCmdEvStepNorth; event <= kCmdEvHalt; ++event)
            EXPECT_EQ(Raised(event), event == c.follows) << "command " << event;
        EXPECT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 10000));
        const std::vector<SimMove> moves = simulator.Moves();
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back().y, 7999);  // the step itself ran
    }
}

// Coarse steps with ZStepScale 96: 9600 Z steps, START after the first 4800.
TEST_F(SessionTest, CoarseZStepStartsHalfwayAndMovesTheWholeStep) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    motion_parameters().ZStepScale = 96;
    session->SetCoarseZSteps(true);
    simulator.SetHeadPosition(0, 0, 50000, 0);
    EXPECT_FALSE(s.StepZ(kStepPlus));
    EXPECT_EQ(s.State(), kStateIdle);
    // At the engraver's pace; a loaded machine (heap checking, busy cores) needs longer.
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() >= 9600; }, 20000));
    EXPECT_EQ(simulator.Moves().back().z, 59600);
    uint32_t stepsBeforeStart = 0;
    for (const CapturedPacket& p : simulator.Capture()) {
        if (p.pipe == 2 && !p.bytes.empty() && p.bytes[0] == kCmdStartMoves) break;
        if (p.pipe != 1) continue;
        for (size_t at = 0; at + sizeof(MovePacket) <= p.bytes.size(); at += sizeof(MovePacket))
            stepsBeforeStart += p.bytes[at] == 0x04;
    }
    // START leaves once 4800 are written. The engraver reads its two pipes
    // apart, so under load it may take START a batch early or several
    // batches late; what it must never see is START before the first half
    // is nearly written, or only after the whole step.
    EXPECT_GE(stepsBeforeStart, 4800u - kZStepsPerChunk);
    EXPECT_LT(stepsBeforeStart, 9600u);
    EXPECT_EQ(CountOf(kCmdStartMoves), 1u);
}

// The start of every jog ramp, 2,500,000 ns, is split in two packets but
// moves one step each.
TEST_F(SessionTest, ContinuousMoveOfLongDwellsMovesOneStepPerDwell) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    simulator.SetHeadPosition(0, 1000, 0, 0);
    DwellArray ramp;
    ramp.dwells.reset(new uint32_t[1]{2500000});
    ramp.count = 1;
    uint32_t index = 0;
    ASSERT_TRUE(s.SendContinuousMove(kStepNone, kStepPlus, kStepNone, ramp, index));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 1601; }, 5000));
    s.SetState(kStateConnecting);                       // replies are not waited for
    ASSERT_TRUE(s.SendCommandWith(kCmdStreamMode, 0));  // motor steps, as a homing stage's
    ASSERT_TRUE(s.SendCommandWith(kCmdStartMoves, 1));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 5000));
    ASSERT_FALSE(simulator.Moves().empty());
    EXPECT_EQ(simulator.Moves().back().y, 1800);
    EXPECT_EQ(simulator.ExecutedSteps(), 800u);
}

TEST_F(SessionTest, LensCalibrationWritesTheLensParameter) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    simulator.EditStatus([](StatusPacket& r) { r.statusA |= 0x80; });  // no cutting table
    simulator.SetHeadPosition(0, 0, 12345, 0);
    s.HandleReport(ReportAt(0, 0, 12345));
    s.SetLensType(1);  // lens code 1
    ASSERT_TRUE(s.LensCalibration());
    EXPECT_EQ(simulator.Parameter(80), 12345u);
    ASSERT_EQ(OpcodesSince(0), (std::vector<uint8_t>{kCmdWriteParameter, kCmdLensFocusValue}));
    EXPECT_EQ(simulator.Commands()[1].param1, 12345u);

    s.SetAutoFocusReference(10000);
    ASSERT_TRUE(s.AutoFocusCalibration());
    EXPECT_EQ(simulator.Parameter(130), 10000u);
    EXPECT_EQ(simulator.Parameter(144), 2345u);
    EXPECT_EQ(s.Read().report.autoFocusOffset, 2345);

    // A lens without a code: neither calibration sends anything.
    const size_t before = simulator.Commands().size();
    s.SetLensType(7);
    EXPECT_FALSE(s.LensCalibration());
    EXPECT_FALSE(s.AutoFocusCalibration());
    EXPECT_FALSE(s.RequestLensParameter());
    EXPECT_EQ(simulator.Commands().size(), before);
}

TEST_F(SessionTest, CuttingTableCalibrationWritesTheReferenceLessTheLensValue) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    simulator.SetLensReference(1000);
    simulator.SetHeadPosition(0, 0, 5000, 0);
    s.HandleReport(ReportAt(0, 0, 5000));
    s.SetCuttingTable(true);  // the engraver's reports say so too (status byte A bit 7 clear)
    s.SetFocalReference(96000);
    ASSERT_TRUE(s.LensCalibration());
    EXPECT_EQ(simulator.Parameter(160), 95000u);
    ASSERT_EQ(OpcodesSince(0),
              (std::vector<uint8_t>{kCmdReadLensReference, kCmdWriteParameter, kCmdTableFocusValue}));
    EXPECT_EQ(simulator.Commands()[2].param1, 95000u);
}

// 250 mils below the focal plane with ZStepScale 96: 24000 counts below it.
TEST_F(SessionTest, GoToZMovesTheTableToTheDepthBelowTheFocalPlane) {
    StartEngraver(L"00a5", 12, false);
    SessionProbe& s = *probe;
    ASSERT_TRUE(build_all_ramps(ramp_table(), motion_parameters()));
    motion_parameters().ZStepScale = 96;
    s.SetFocalReference(96000);
    simulator.SetHeadPosition(0, 0, 96000, 0);
    s.HandleReport(ReportAt(0, 0, 96000));
    s.GoToZ(250);
    EXPECT_EQ(s.State(), kStateIdle);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 5000));
    EXPECT_EQ(simulator.Moves().back().z, 96000 - 24000);
    EXPECT_EQ(CountOf(kCmdStartMoves), 1u);
}

class HomingTest : public SessionTest {
protected:
    void SetUp() override {
        StartEngraver(L"00c5", 38, false);
        ASSERT_TRUE(probe->SetModelConstants(38));  // field 36000 x 24000 mils
        probe->SetModelCode(38);
        probe->SetFamily(3);
        ASSERT_TRUE(build_all_ramps(ramp_table(), motion_parameters()));
    }
    // The values of the homing codes (146 with a value), in order.
    std::vector<uint32_t> HomeCodes() {
        std::vector<uint32_t> codes;
        for (const SimCommand& c : simulator.Commands())
            if (c.opcode == kCmdHomeXY && c.length == 1) codes.push_back(c.param1);
        return codes;
    }
};

// A family-3 engraver that asks for a full homing and Z homing at connect:
// the machine thread homes X/Y in software, homes Z onto its lower limit and
// backs X off its switch 200 mils before it goes idle.
TEST_F(SessionTest, Family3ConnectHomesBothAxesAndZAndBacksXOff) {
    StartEngraver(L"00c5", 38);
    ASSERT_TRUE(build_all_ramps(ramp_table(), motion_parameters()));
    motion_parameters().ZStepScale = 96;
    simulator.SetHomePosition(4000, 1000);
    simulator.SetZLimits(10000, 2000000);
    simulator.SetHeadPosition(2000, 1000, 20000, 0);
    constexpr uint8_t kZMustHome = 1 << 2, kFullHoming = 1 << 3, kSkipHoming = 1 << 5;
    simulator.EditConnectReport([&](ConnectReport& r) { r.flags = kZMustHome | kFullHoming; });
    // Once the software homing has ended (home code 2) the engraver says it is ready.
    Thread ready([&] {
        simulator.WaitUntil(
            [](EngraverSimulator& e) {
                for (const SimCommand& c : e.Commands())
                    if (c.opcode == kCmdHomeXY && c.length == 1 && c.param1 == 2) return true;
                return false;
            },
            120000);
        simulator.EditConnectReport([&](ConnectReport& r) { r.flags |= kSkipHoming; });
    });
    ASSERT_TRUE(panel->StartThread());
    ASSERT_TRUE(panel->WaitFor([](SessionProbe& s) { return s.State() == kStateIdle; }, 120000));
    ready.Join();
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 10000));
    const std::vector<SimMove> moves = simulator.Moves();
    ASSERT_FALSE(moves.empty());
    int32_t lowestZ = INT32_MAX, mostRight = 0;
    for (const SimMove& m : moves) {
        lowestZ = m.z < lowestZ ? m.z : lowestZ;
        mostRight = m.x > mostRight ? m.x : mostRight;
    }
    // The back-off is the last run of moves that never goes right; it starts
    // where the homing left the head, which a late report can put past the
    // switch and left of where a fast search overshot.
    size_t backOffStart = moves.size() - 1;
    while (backOffStart > 0 && moves[backOffStart - 1].x >= moves[backOffStart].x) --backOffStart;
    const int32_t homedX = moves[backOffStart].x;
    EXPECT_EQ(lowestZ, 10000);   // onto the lower limit
    EXPECT_GE(mostRight, 4000);  // onto the X home switch
    EXPECT_GE(homedX, 4000);
    EXPECT_EQ(moves.back().x, homedX - 200 * 8);
    EXPECT_LE(moves.back().y, 1000);
    EXPECT_GE(CountOf(kCmdHomeZ), 1u);
    EXPECT_EQ(session->TakeErrorCode(), 0);
    EXPECT_TRUE(panel->EndThread(30000));
}

// Y switch on at the start: out south, back north onto the switch, slowly
// off it and slowly onto it again; then X likewise from the left.
TEST_F(HomingTest, SoftwareHomingRunsTheFourStagesOfEachAxis) {
    simulator.SetHomePosition(4000, 1000);
    simulator.SetHeadPosition(2000, 1000, 0, 0);
    probe->SetState(kStateConnecting);  // the initial connect: no X back-off, no pause
    simulator.SetConnecting(true);      // connect reports carry the switches meanwhile
    EXPECT_TRUE(probe->HomeAll());
    EXPECT_EQ(probe->State(), kStateConnecting);
    // The last command may still be on its way to the engraver.
    simulator.WaitUntil([&](EngraverSimulator&) { return HomeCodes().size() >= 16; }, 5000);
    EXPECT_EQ(HomeCodes(), (std::vector<uint32_t>{1, 5, 8, 9, 8, 8, 9, 8, 4, 7, 6, 7, 7, 6, 7, 2}));
    // A halt after each stage, a second one after the first three of X, one at the end.
    EXPECT_EQ(CountOf(kCmdHalt), 4u + 4u + 3u + 1u);
    EXPECT_TRUE(probe->Read().homing.yHomeFound);
    EXPECT_TRUE(probe->Read().homing.xHomeFound);
    // The head stands on both switches.
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 5000));
    const SimMove last = simulator.Moves().back();
    EXPECT_LE(last.y, 1000);
    EXPECT_GE(last.x, 4000);
}

// A refused command used to leave the session in the homing state unheard.
TEST_F(HomingTest, RefusedStreamModeFailsWithTheStateRestored) {
    simulator.SetHomePosition(4000, 1000);
    simulator.RefuseOnRequest(kCmdStreamMode, true);
    probe->SetState(kStateIdle);
    EXPECT_FALSE(probe->HomeAll());
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(session->TakeErrorCode(), kErrHomingFailed);
    EXPECT_EQ(simulator.RefusedOnRequest(), 1u);
    EXPECT_EQ(HomeCodes(), (std::vector<uint32_t>{1, 5}));
}

// A dead Y switch used to drive the axis forever; the search now ends after
// the field's height and a quarter more.
TEST_F(HomingTest, DeadSwitchEndsTheSearchWithinTheAxisTravel) {
    simulator.SetHomePosition(4000, 1000);
    simulator.SetSwitchDead(EngraverSwitch::kHomeY, true);
    simulator.SetHeadPosition(2000, 100000, 0, 0);
    probe->SetState(kStateConnecting);
    simulator.SetConnecting(true);
    EXPECT_FALSE(probe->HomeAll());
    EXPECT_EQ(probe->State(), kStateConnecting);
    EXPECT_EQ(session->TakeErrorCode(), kErrSwitchNotFound);
    const uint32_t limit = HomingSearchStepLimit(384000, motion_parameters().StepsPerMil);
    uint32_t north = 0;  // Y steps sent northwards, toward the switch
    for (const CapturedPacket& p : simulator.Capture()) {
        if (p.pipe != 1) continue;
        for (size_t at = 0; at + sizeof(MovePacket) <= p.bytes.size(); at += sizeof(MovePacket))
            north += p.bytes[at] == 0x20;
    }
    EXPECT_GE(north, limit);
    EXPECT_LT(north, limit + kContinuousMoveSteps);
    EXPECT_EQ(HomeCodes(), (std::vector<uint32_t>{1, 5, 8, 9}));
}

// Y steps of a move packet's step byte, and the packets of the move pipe.
std::vector<MovePacket> SentMoves(const std::vector<CapturedPacket>& capture) {
    std::vector<MovePacket> moves;
    for (const CapturedPacket& p : capture) {
        if (p.pipe != 1) continue;
        for (size_t at = 0; at + sizeof(MovePacket) <= p.bytes.size(); at += sizeof(MovePacket)) {
            MovePacket packet;
            std::memcpy(&packet, p.bytes.data() + at, sizeof packet);
            moves.push_back(packet);
        }
    }
    return moves;
}

// Z switch bits of status byte C.
constexpr uint8_t kZUpperLimitBit = 1 << 0;
constexpr uint8_t kZLowerLimitBit = 1 << 1;

// A RESUME pressed during a homing stage used to be dropped by the stage's
// loop; it is kept for the main loop.
TEST_F(HomingTest, ResumeDuringAHomingStageIsKeptForTheMainLoop) {
    simulator.SetHomePosition(4000, 1000);
    simulator.SetSwitchDead(EngraverSwitch::kHomeY, true);  // stage 1 searches the whole travel
    simulator.SetHeadPosition(2000, 100000, 0, 0);
    probe->SetState(kStateConnecting);
    simulator.SetConnecting(true);
    Raised(kCmdEvResume);
    Thread presser([&] {
        simulator.WaitUntil(
            [&](EngraverSimulator&) {
                const std::vector<uint32_t> codes = HomeCodes();
                return codes.size() >= 4 && codes[3] == 9;
            },
            30000);
        SignalCommandEvent(kCmdEvResume);
    });
    EXPECT_FALSE(probe->HomeAll());
    presser.Join();
    EXPECT_TRUE(Raised(kCmdEvResume));
}

// Engravers for the moves outside jobs: model 38 (family 3, field 36000 x
// 24000 mils), the ramps built, Z scale 96, jog speeds as shipped.
class MoveTest : public SessionTest {
protected:
    void SetUp() override {
        StartEngraver(L"00c5", 38, false);
        ASSERT_TRUE(probe->SetModelConstants(38));
        probe->SetModelCode(38);
        probe->SetFamily(3);
        MotionParameters& params = motion_parameters();
        params.ZStepScale = 96;
        params.ManualSpeed = 150;
        params.ZSpeed = 300;
        params.JogRampsStale = true;
        ASSERT_TRUE(build_all_ramps(ramp_table(), params));
    }
    void TearDown() override {
        motion_parameters().ZStepScale = 96;
        SessionTest::TearDown();
    }
    // The session sees the head where the simulator has it.
    void ReportHead(uint32_t x, uint32_t y, uint32_t z, uint8_t zSwitches = 0) {
        simulator.SetHeadPosition(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                                  0);
        StatusPacket report = ReportAt(x, y, z);
        report.statusC |= zSwitches;
        probe->HandleReport(report);
    }
    SimMove LastMove() {
        EXPECT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 0; }, 10000));
        const std::vector<SimMove> moves = simulator.Moves();
        return moves.empty() ? SimMove{} : moves.back();
    }
};

// The lower limit on at the start: the first pass halts at once, the table
// backs off 250 mils and comes down again at a third of the speed.
TEST_F(MoveTest, ZHomingOnTheLowerLimitBacksOffAndComesDownAtAThirdOfTheSpeed) {
    simulator.SetZLimits(10000, 2000000);
    ReportHead(0, 0, 10000, kZLowerLimitBit);
    ASSERT_TRUE(probe->Read().report.zLowerLimit);
    EXPECT_TRUE(probe->HomeZ(300));
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_TRUE(probe->Read().requests.zBackOffMark);
    const std::vector<uint8_t> ops = OpcodesSince(0);
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ((std::vector<uint8_t>(ops.begin(), ops.begin() + 3)),
              (std::vector<uint8_t>{kCmdStopMoveStream, kCmdStreamMode, kCmdHalt}));
    EXPECT_EQ(simulator.Commands()[1].param1, 2u);  // Z homing's stream mode
    EXPECT_EQ(CountOf(kCmdHalt), 2u);               // the first pass and the second

    // Up 24000 counts, then down onto the limit again, where the table stops.
    const std::vector<SimMove> moves = simulator.Moves();
    int32_t highest = 0;
    for (const SimMove& m : moves) highest = m.z > highest ? m.z : highest;
    EXPECT_EQ(highest, 10000 + 24000);
    // (A batch that was on its way when the halt came stays queued, unrun.)
    EXPECT_EQ(moves.back().z, 10000);

    // Only the second pass ran down, along the Z jog ramp of 100 per mille
    // (the first 65535 units of a split dwell carry the step).
    JogRamps expected;
    ASSERT_TRUE(BuildJogRamps(ramp_table(), motion_parameters(), 150, 100, kJogRampsZ, expected));
    std::vector<uint32_t> down;
    for (const MovePacket& p : SentMoves(simulator.Capture()))
        if (p.steps == 0x08) down.push_back(GetBe16(p.dwell));
    ASSERT_GE(down.size(), 24000u);
    const auto units = [&](size_t i) {
        const uint32_t u = DwellUnits(expected.z.dwells[i < expected.z.count ? i : expected.z.count - 1]);
        return u < 65535 ? u : 65535u;
    };
    for (size_t i = 0; i < down.size(); i += 97) ASSERT_EQ(down[i], units(i)) << i;
}

// A dead lower limit: the run down ends with an error after the Z travel and
// its margin, and the table is not backed off.
TEST_F(MoveTest, ZHomingOntoADeadLimitEndsWithinTheTravel) {
    motion_parameters().ZStepScale = 1;  // a travel of 15000 counts keeps the run short
    simulator.SetZLimits(-1000000, 2000000);
    simulator.SetSwitchDead(EngraverSwitch::kZLower, true);
    ReportHead(0, 0, 500000);
    EXPECT_FALSE(probe->HomeZ(300));
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(session->TakeErrorCode(), kErrSwitchNotFound);
    EXPECT_FALSE(probe->Read().requests.zBackOffMark);
    size_t down = 0;
    for (const MovePacket& p : SentMoves(simulator.Capture())) down += p.steps == 0x08;
    EXPECT_GE(down, HomeZTravelLimit(3, 1));
    EXPECT_LT(down, FocusSearchStepLimit(3, 1) + kContinuousMoveSteps);
    EXPECT_EQ(CountOf(kCmdHalt), 1u);
}

// MOVEZUP with the table at its upper limit: the jog ends at the first report
// with a halt, and nothing moves.
TEST_F(MoveTest, JogUpAtTheUpperLimitEndsWithAHalt) {
    simulator.SetZLimits(0, 50000);
    ReportHead(0, 0, 50000, kZUpperLimitBit);
    EXPECT_FALSE(probe->JogMove(kStepNone, kStepNone, kStepPlus));
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(OpcodesSince(0), (std::vector<uint8_t>{kCmdHalt, kCmdStopMoveStream}));
    EXPECT_TRUE(simulator.Moves().empty());
    EXPECT_TRUE(probe->Read().requests.manualMovePending);
}

// A northward jog runs until HALT: the head has moved north, the engraver was
// halted and the state is back.
TEST_F(MoveTest, JogNorthRunsUntilHalt) {
    ReportHead(100000, 100000, 0);
    Thread halter([&] {
        if (simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() > 600; }, 60000))
            SignalCommandEvent(kCmdEvHalt);
        else
            SignalCommandEvent(kCmdEvQuit);
    });
    EXPECT_FALSE(probe->JogMove(kStepNone, kStepMinus, kStepNone));
    halter.Join();
    EXPECT_FALSE(probe->Quitting());
    EXPECT_EQ(probe->State(), kStateIdle);
    const SimMove last = LastMove();
    EXPECT_EQ(last.x, 100000);
    EXPECT_LT(last.y, 100000 - 600);
    EXPECT_EQ(simulator.Commands()[1].opcode, kCmdStreamMode);
    EXPECT_EQ(simulator.Commands()[1].param1, 5u);  // the X/Y jog mode
    EXPECT_EQ(CountOf(kCmdHalt), 1u);
    EXPECT_EQ(CountOf(kCmdStartMoves), 1u);
}

// A halt while a batch is still on its way to the engraver: the batch is let
// in before the stream stop, which clears it, so nothing is left queued for
// the next START to run.
TEST_F(MoveTest, AHaltWithABatchOnItsWayLeavesNothingQueued) {
    constexpr DWORD kHeldBackMs = 100;  // real time the engraver does not read
    ReportHead(100000, 100000, 0);
    Thread halter([&] {
        if (!simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() > 600; }, 60000)) {
            SignalCommandEvent(kCmdEvQuit);
            return;
        }
        simulator.StallWrites(kMovePipe, true);
        Sleep(kHeldBackMs / 2);  // the jog's next batch is written and waits
        SignalCommandEvent(kCmdEvHalt);
        simulator.WaitUntil(
            [](EngraverSimulator& e) {
                return !e.Commands().empty() && e.Commands().back().opcode == kCmdHalt;
            },
            10000);
        Sleep(kHeldBackMs);
        simulator.StallWrites(kMovePipe, false);
    });
    EXPECT_FALSE(probe->JogMove(kStepNone, kStepMinus, kStepNone));
    halter.Join();
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(LastOpcode(), kCmdStopMoveStream);
    EXPECT_FALSE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() != 0; }, 1000))
        << "a batch stayed queued behind the stream stop";
}

// A running north jog turns north-east on the diagonal's MOVE and ends on
// HALTY, since Y still moves.
TEST_F(MoveTest, DiagonalMoveTurnsARunningJogAndHaltYEndsIt) {
    ReportHead(100000, 100000, 0);
    Thread keys([&] {
        const bool running =
            simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() > 600; }, 60000);
        SignalCommandEvent(running ? kCmdEvMoveNorthRight : kCmdEvQuit);
        const bool turned = simulator.WaitUntil(
            [](EngraverSimulator& e) {
                const std::vector<SimMove> moves = e.Moves();
                return !moves.empty() && moves.back().x > 100000 + 100;
            },
            60000);
        SignalCommandEvent(turned ? kCmdEvHaltY : kCmdEvQuit);
    });
    EXPECT_FALSE(probe->JogMove(kStepNone, kStepMinus, kStepNone));
    keys.Join();
    EXPECT_FALSE(probe->Quitting());
    EXPECT_EQ(probe->State(), kStateIdle);
    const SimMove last = LastMove();
    EXPECT_GT(last.x, 100000 + 100);
    EXPECT_LT(last.y, 100000 - 700);
    EXPECT_EQ(CountOf(kCmdStreamMode), 2u);  // the turn starts the stream over
    EXPECT_EQ(CountOf(kCmdStartMoves), 2u);
    EXPECT_EQ(CountOf(kCmdHalt), 1u);
}

TEST_F(MoveTest, GoToXYToTheCurrentPositionSendsOnlyTheBeforePositioningCommand) {
    EXPECT_TRUE(probe->GoToXY(0, 0));
    EXPECT_EQ(OpcodesSince(0), (std::vector<uint8_t>{kCmdBeforePositioning}));
    EXPECT_EQ(probe->State(), kStateIdle);
}

TEST_F(MoveTest, GoToXYMovesTheHeadWhereTheSimulatorSaysAndKeepsThePosition) {
    ReportHead(0, 0, 0);
    EXPECT_TRUE(probe->GoToXY(1000, 2000));
    EXPECT_EQ(probe->State(), kStateIdle);
    const SimMove last = LastMove();
    EXPECT_EQ(last.x, 1000 * 8);
    EXPECT_EQ(last.y, 2000 * 8);
    EXPECT_EQ(probe->Read().position.posX, 1000);
    EXPECT_EQ(probe->Read().position.posY, 2000);
    EXPECT_TRUE(probe->Read().requests.goToEnded);
    EXPECT_EQ(CountOf(kCmdStartMoves), 1u);
    EXPECT_EQ(LastOpcode(), kCmdEndMoveStream);
}

// Family 2 with the top door open keeps the head 750 mils south.
TEST_F(MoveTest, Family2WithTheTopDoorOpenGoesNoFurtherNorthThan750) {
    probe->SetFamily(2);
    simulator.SetDoorOpen(EngraverDoor::kTop, true);
    ReportHead(0, 0, 0);
    EXPECT_TRUE(probe->GoToXY(0, 100));
    EXPECT_EQ(LastMove().y, 750 * 8);
    EXPECT_EQ(probe->Read().position.posY, 750);
}

// QUIT used to be ignored by the go-to: a thread the user interface deletes
// after a few seconds went on using the session. The go-to now unwinds with
// the state restored, so the thread's own cleanup runs.
TEST_F(MoveTest, QuitDuringAGoToOrAMoveYUnwindsPromptly) {
    simulator.SetMoveTiming(MoveTiming::kManualClock);  // started moves never finish
    for (int move = 0; move < 2; ++move) {
        ReportHead(0, 0, 0);
        const size_t before = CountOf(kCmdStartMoves);
        Thread quitter([&] {
            WaitForCommand(kCmdStartMoves, before);
            SignalCommandEvent(kCmdEvQuit);
        });
        const DWORD began = GetTickCount();
        EXPECT_FALSE(move == 0 ? probe->GoToXY(3000, 3000) : probe->MoveY(3000));
        quitter.Join();
        EXPECT_LT(GetTickCount() - began, 30000u);
        EXPECT_TRUE(probe->Quitting());
        EXPECT_EQ(probe->State(), kStateIdle) << move;
        EXPECT_EQ(probe->Read().position.posX, 0);  // the head did not get there
        session.reset();                            // as the control panel does after QUIT
        probe.reset();
        panel.reset();
        if (move == 0) {
            simulator.Stop();
            StartEngraver(L"00c5", 38, false);
            ASSERT_TRUE(probe->SetModelConstants(38));
            probe->SetFamily(3);
            simulator.SetMoveTiming(MoveTiming::kManualClock);
        }
    }
}

// An engraver that takes the steps but never runs them: the go-to gives up
// after the stall bound instead of waiting forever.
TEST_F(MoveTest, GoToXYGivesUpOnAnEngraverThatNeverMoves) {
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    ReportHead(0, 0, 0);
    EXPECT_FALSE(probe->GoToXY(500, 500));
    EXPECT_EQ(session->TakeErrorCode(), kErrMoveStalled);
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(probe->Read().position.posX, 0);
    EXPECT_GE(CountOf(kCmdHalt), 1u);
}

// A go-to's loop used to drop a RESUME; a STOP during a job's go-to in the
// record loop (state 10) was taken without pausing the job; and a STOP
// during a Z go-to left an idle machine "stopped".
TEST_F(MoveTest, CommandsDuringAGoToAreCarriedOutOrKept) {
    simulator.SetMoveTiming(MoveTiming::kManualClock);  // started moves never finish
    struct Case {
        const char* name;
        int event;
        LONG state;
        bool z;
        LONG after;
        bool kept;
    };
    const Case cases[] = {
        {"resume during a go-to is kept", kCmdEvResume, kStateIdle, false, kStateIdle, true},
        {"a pause during a job's go-to pauses the job", kCmdEvStop, kStateJobRun10, false, kStateStopped,
         false},
        {"a pause during a streaming job's go-to", kCmdEvStop, kStateJobRunning, false, kStateStopped, false},
        {"a stop ends an idle go-to", kCmdEvStop, kStateIdle, false, kStateIdle, false},
        {"a stop ends a Z go-to, the state found restored", kCmdEvStop, kStateIdle, true, kStateIdle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportHead(0, 0, 96000);
        probe->SetFocalReference(96000);
        probe->SetState(c.state);
        Raised(c.event);
        const size_t before = CountOf(kCmdStartMoves);
        Thread presser([&] {
            WaitForCommand(kCmdStartMoves, before);
            SignalCommandEvent(c.event);
        });
        if (c.z) {
            probe->GoToZ(250);
        } else {
            probe->GoToXY(3000, 3000);
        }
        presser.Join();
        EXPECT_EQ(probe->State(), c.after);
        EXPECT_EQ(Raised(c.event), c.kept);
        session->TakeErrorCode();
    }
}

// A STOP while a long go-to still has batches to send: the engraver is
// halted and the stream stopped before the stream is ended (a stream end
// that finds a motion without its closing packet is refused), and the head
// is where the engraver says it stopped, not at the target.
TEST_F(MoveTest, AStopDuringALongGoToHaltsBeforeTheStreamEndsAndKeepsWhereTheHeadStopped) {
    constexpr int32_t kTargetX = 6000;        // mils: 48000 steps, 14 batches
    constexpr size_t kBatchesTaken = 10;      // START goes out after the ninth
    constexpr double kRunBeforeStopMs = 200;  // of the engraver's clock: part of the way
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    simulator.StallWritesAfter(kMovePipe, kBatchesTaken);
    ReportHead(0, 0, 0);
    Thread presser([&] {
        WaitForCommand(kCmdStartMoves, 0);
        simulator.AdvanceClock(kRunBeforeStopMs);
        SignalCommandEvent(kCmdEvStop);
    });
    EXPECT_FALSE(probe->GoToXY(kTargetX, 0));
    presser.Join();
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_GE(CountOf(kCmdHalt), 1u);
    EXPECT_EQ(LastOpcode(), kCmdEndMoveStream);
    const SimMove last = LastMove();
    EXPECT_GT(last.x, 0);
    EXPECT_LT(last.x, kTargetX * 8);
    EXPECT_EQ(probe->Read().position.posX, last.x / 8);
    EXPECT_EQ(probe->Read().position.posY, 0);
}

// MoveY drives the rotary fixture when it is attached, from its position.
TEST_F(MoveTest, MoveYTurnsTheRotaryFixture) {
    simulator.EditStatus(
        [](StatusPacket& r) { r.statusC &= static_cast<uint8_t>(~0x08); });  // rotary attached
    StatusPacket report = ReportAt(0, 0, 0);
    report.statusC = 0;
    probe->HandleReport(report);
    ASSERT_TRUE(probe->Read().report.rotaryAttached);
    EXPECT_TRUE(probe->MoveY(500));
    EXPECT_EQ(probe->State(), kStateIdle);
    const SimMove last = LastMove();
    EXPECT_EQ(last.r, 500);  // one step per mil in positioning mode
    EXPECT_EQ(last.y, 0);
}

// The X back-off after homing: 200 mils left; the head's X is the model's
// field, not a fixed 36000.
TEST_F(MoveTest, MoveAxisBacksXOffAndTakesTheModelsField) {
    ASSERT_TRUE(probe->SetModelConstants(40));
    ReportHead(288000, 0, 0);
    const int32_t x = probe->MoveAxis(288000 - 1600, 288000, 0);
    EXPECT_EQ(x, 288000 - 1600);
    EXPECT_EQ(LastMove().x, 288000 - 1600);
    EXPECT_EQ(probe->State(), kStateStopped);
    EXPECT_EQ(probe->Read().position.posX, probe->Read().identity.model.fieldWidth / 16);
}

// 10 ms at 1 kHz and half power: ten pulses of 500,000 ns in dwells of
// 1,000,000 ns, the head stepping right and back for each, the laser on
// with each step; the head ends where it began.
TEST_F(MoveTest, FireTestPulsesTheLaserAndLeavesTheHeadWhereItWas) {
    ReportHead(4000, 4000, 0);
    ASSERT_TRUE(probe->Read().report.doors.AllClosed());
    FireTestSettings test;
    test.firePeriod = 10;
    test.fireOnTime = 1;
    test.firePower = 500;
    test.fireCount = 3;
    session->SetFireTest(test);
    probe->FireTest();
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(OpcodesSince(0), (std::vector<uint8_t>{kCmdStopMoveStream, kCmdPenCommandByte, kCmdStreamMode,
                                                     kCmdStartMoves, kCmdEndMoveStream, kCmdStopMoveStream}));
    const std::vector<SimMove> moves = simulator.Moves();
    ASSERT_EQ(moves.size(), 11u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(moves[i].packet.steps, i % 2 == 0 ? 0x40 : 0x80) << i;
        EXPECT_EQ(GetBe16(moves[i].packet.dwell), 48000) << i;
        EXPECT_EQ(GetBe32(moves[i].packet.pulse1), 24000u) << i;
        EXPECT_EQ(GetBe32(moves[i].packet.pulse2), 24000u) << i;
        EXPECT_TRUE(moves[i].laserOn);
    }
    EXPECT_EQ(moves[10].packet.steps, kClosingCodeTwoBeam);
    EXPECT_EQ(moves.back().x, 4000);
}

// The focus from below: up until the probe touches, down until it lets go,
// slowly up until it touches; then the offset, which only a positive one moves.
TEST_F(MoveTest, AutoFocusFindsTheProbeAndMovesByAPositiveOffsetOnly) {
    struct Case {
        int32_t offset;
        int32_t moved;
    };
    for (const Case& c : {Case{-5, 0}, Case{2000, 2000}}) {
        motion_parameters().ZStepScale = 8;  // the descent is 12000 counts
        simulator.SetTableProbe(45000);
        ReportHead(0, 0, 50000);
        probe->SetAutoFocusOffset(c.offset);
        EXPECT_TRUE(probe->RunAutoFocus()) << c.offset;
        EXPECT_EQ(probe->State(), kStateIdle);
        const uint32_t focus = probe->Read().focus.lastFocusZ;
        EXPECT_GE(focus, 45000u);
        EXPECT_EQ(probe->Read().focus.lastFocusZCopy, focus);
        // The moves run (a batch on its way when a pass halted stays queued, unrun).
        EXPECT_EQ(simulator.Moves().back().z, static_cast<int32_t>(focus) + c.moved) << c.offset;
        EXPECT_EQ(session->TakeErrorCode(), 0);
    }
}

// A dead probe: each pass ends after the Z travel and the focus reports it.
TEST_F(MoveTest, AutoFocusWithADeadProbeEndsWithAnError) {
    motion_parameters().ZStepScale = 1;
    simulator.SetTableProbe(45000);
    simulator.SetSwitchDead(EngraverSwitch::kTableProbe, true);
    ReportHead(0, 0, 50000);
    EXPECT_FALSE(probe->RunAutoFocus());
    EXPECT_EQ(probe->State(), kStateIdle);
    EXPECT_EQ(session->TakeErrorCode(), kErrSwitchNotFound);
}

}  // namespace
}  // namespace klv
