// The job run against the engraver simulator, driven from the test's thread:
// the record loop, the streams of raster lines and the move home, pen
// sections, two beams, stops, refused writes, QUIT and the bounded waits;
// the job estimate, which plans the same records and sends nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/DumpFolder.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/link/ByteOrder.h"
#include "Control/link/JobPackets.h"
#include "Control/link/MovePackets.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/MotionRegistry.h"
#include "Control/motion/tests/FakeMotionRegistry.h"
#include "Control/motion/RampTable.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/ScanRecord.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

using Bytes = std::vector<uint8_t>;

// The engraver's first report reaches the test within this much real time, ms.
constexpr DWORD kFirstReportRealMs = 10000;
// Where the head stands for a move home of many batches, mils.
constexpr int32_t kFarX = 0;
constexpr int32_t kFarY = 12000;
// The move home's START goes out once 409600 bytes are written: after this
// many batches of 3570 packets.
constexpr size_t kBatchesBeforeStart = 9;
// The move home's last batch is held back this long once the engraver has
// run the others, ms of the session's clock.
constexpr DWORD kLastBatchHeldMs = 1000;
// The session's clock jumps on this much at every sleep while the engraver
// takes nothing, ms.
constexpr DWORD kStallFastForwardMs = 1000;

// Time that the session and the test's hooks move on together.
class HookedFakeClock final : public LinkClock {
public:
    DWORD Ticks() override { return now.load(); }
    DWORD Sleep(DWORD ms, bool alertable) override {
        now += ms;
        if (onSleep) onSleep(ms);
        return SleepEx(0, alertable ? TRUE : FALSE);
    }
    std::atomic<DWORD> now{1000};
    std::function<void(DWORD)> onSleep;
};

// One raster line of a page: where it starts (mils) and its pixel levels.
struct Line {
    int32_t x, y;
    bool east;
    Bytes pixels;
};

// How the test page is made.
struct Page {
    std::vector<std::vector<Line>> sections;  // one pen section each, pens 0, 1, ...
    std::set<uint32_t> skipPens;              // pens in SKIP mode
    bool twinbeam = false;
    Bytes extraRecord;  // written before the end record
};

Bytes WritePage(const Page& page) {
    Bytes bytes;
    ByteVectorSink sink(bytes);
    WriteTokenHeader(sink);
    WriteTokenRecord(sink, "MARGINENABLE(0)");
    WriteTokenRecord(sink, "PRINTDIR(D)");  // lines from the top down
    if (page.twinbeam) {
        WriteTokenRecord(sink, "TWINBEAM(1)");
        WriteTokenRecord(sink, "IMAGEDENSITY(51)");
    }
    PenSettings pens[PJP::kPenCount] = {};
    for (uint32_t n = 0; n < PJP::kPenCount; ++n) {
        pens[n].Speed = 2000;
        pens[n].Power = 500;
        pens[n].Rate = 500;
        pens[n].Mode = page.skipPens.count(n) ? PenSkip : PenRasterVector;
        pens[n].Laser = static_cast<int32_t>(n + 1);  // the pen command byte
    }
    WriteTokenRecord(sink, "PENS(8)", pens, sizeof pens);
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = (i * 1000 + 127) / 255;
    WriteTokenRecord(sink, "POWERTABLE()", table, sizeof table);
    WriteTokenRecord(sink, "STEPDPI(1)");
    for (size_t pen = 0; pen < page.sections.size(); ++pen) {
        WriteTokenRecord(sink, "PENCOLOR(" + std::to_string(pen) + ")");
        for (const Line& line : page.sections[pen]) {
            WriteScanRecord(sink, PlaceScanLine(16 * line.x, 16 * line.y, line.east, true, 24000),
                            line.pixels.data(), static_cast<uint32_t>(line.pixels.size()), nullptr);
        }
    }
    if (!page.extraRecord.empty()) sink.Put(page.extraRecord.data(), page.extraRecord.size());
    WriteEndRecord(sink);
    return bytes;
}

Line Solid(int32_t y, uint8_t level, bool east = true) { return Line{1000, y, east, Bytes(120, level)}; }

class JobRunTest : public ::testing::Test {
protected:
    void SetUp() override { set_planner_traces(false); }
    void TearDown() override {
        for (const SimRefusal& r : simulator.Refusals())
            ADD_FAILURE() << "refused " << int(r.command.opcode) << ": " << r.reason;
        clock.onSleep = nullptr;
        probe.reset();
        session.reset();
        if (current) current->UnmapJobFile();
        current.reset();
        simulator.Stop();
        motion_parameters().PrintToFile = false;
        set_planner_traces(true);
    }
    // An engraver of model 12 (family 1) that is connected and idle, doors closed.
    void Start(const Page& page, const char* name) {
        for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) io->state = kIoIdle;
        static int run = 0;
        options.prefix =
            L"klvjobrun" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++run);
        options.productId = L"00a5";
        options.connecting = false;
        ASSERT_TRUE(simulator.Start(options));
        if (commandsStalled) simulator.StallWrites(kCommandPipe, true);  // before the engraver reads any
        simulator.EditStatus([&](StatusPacket& s) {
            s.statusC |= 0x08;                           // no rotary fixture
            if (page.twinbeam) s.statusWord[1] |= 0x01;  // the density focus table is present
        });
        const std::string file = test::WriteTestFile(std::string("jobrun-") + name + ".job", WritePage(page));
        current.reset(new PJP(file, nullptr, 0));
        ASSERT_TRUE(current->MapJobFile(0, 0));
        ASSERT_TRUE(current->ParseHeader());
        job = current.get();
        session.reset(new MachineSession(&job, clock, &registry));
        ASSERT_TRUE(session->PipesOpen());
        probe.reset(new SessionProbe(*session));
        probe->SetMaxRealWait(1);
        probe->SetModelCode(12);
        ASSERT_TRUE(probe->SetModelConstants(12));
        probe->SetFamily(1);
        load_motion_parameters(motion_parameters(), registry, 12);
        ASSERT_TRUE(build_all_ramps(ramp_table(), motion_parameters()));
        // The session's wait for the first report runs on the test's clock,
        // which a busy machine passes before the engraver answers: real time
        // bounds it here.
        for (const DWORD start = GetTickCount();
             !probe->Read().report.doors.AllClosed() && GetTickCount() - start < kFirstReportRealMs;)
            probe->TakeReport();
        ASSERT_TRUE(probe->Read().report.doors.AllClosed());
    }
    size_t CountOf(uint8_t opcode) {
        size_t n = 0;
        for (const SimCommand& c : simulator.Commands()) n += c.opcode == opcode;
        return n;
    }
    std::vector<MovePacket> MovePackets() {
        std::vector<MovePacket> packets;
        for (const CapturedPacket& p : simulator.Capture()) {
            if (p.pipe != kMovePipe) continue;
            for (size_t at = 0; at + sizeof(MovePacket) <= p.bytes.size(); at += sizeof(MovePacket)) {
                MovePacket m;
                std::memcpy(&m, p.bytes.data() + at, sizeof m);
                packets.push_back(m);
            }
        }
        return packets;
    }
    // The rows (head Y counts) the laser burnt on.
    std::set<int32_t> BurntRows() {
        std::set<int32_t> rows;
        for (const SimMove& m : simulator.Moves())
            if (m.laserOn && !m.closing) rows.insert(m.y);
        return rows;
    }
    // Puts the head at (x, y) mils, for the session and the engraver alike,
    // and returns how many batches the move home from there is written in.
    size_t PlaceHeadForTheMoveHome(int32_t x, int32_t y) {
        probe->SetPosition(x, y);
        simulator.SetHeadPosition(8 * x, 8 * y, 0, 0);
        const ModelConstants& model = probe->Read().identity.model;
        current->SetHead(16 * x, 16 * y);
        current->processHomeVector(model.parkX, model.parkY);
        const StepArrays& s = current->Steps();
        const uint32_t n = current->NumMoves();
        const std::vector<int32_t> noPulses(n, 0);
        JobStepSource source;
        source.moveX = s.moveX.data();
        source.moveY = s.moveY.data();
        source.dwell = s.dwell.data();
        source.pulses = noPulses.data();
        source.powerPairs = s.motorPower.data();
        source.count = s.motorPower.size() >= 2 * size_t{n} ? n : 0;
        std::vector<MovePacket> buffer(kMoveBufferPackets);
        size_t batches = 0;
        for (uint32_t next = 0; next < n; ++batches) {
            const JobBatch batch =
                EncodeJobBatch(source, next, JobBatchOptions{}, buffer.data(), buffer.size());
            if (!batch.ok) return 0;
            next = batch.nextStep;
        }
        current->FreeStepArrays();
        return batches;
    }
    // The engraver runs moves only as the session's clock passes.
    void RunOnTheSessionClock() {
        simulator.SetMoveTiming(MoveTiming::kManualClock);
        clock.onSleep = [this](DWORD ms) { simulator.AdvanceClock(ms); };
    }

    bool commandsStalled = false;
    SimulatorOptions options;
    EngraverSimulator simulator;
    HookedFakeClock clock;
    FakeMotionRegistry registry;
    std::unique_ptr<PJP> current;
    PJP* job = nullptr;
    std::unique_ptr<MachineSession> session;
    std::unique_ptr<SessionProbe> probe;
};

TEST_F(JobRunTest, EndRecordRightAfterTheHeaderEndsInStateElevenWithoutAMoveHome) {
    Start(Page{}, "empty");
    EXPECT_EQ(probe->RunJob(), kStateJobRun11);
    EXPECT_TRUE(MovePackets().empty());
    EXPECT_EQ(CountOf(kCmdStartMoves), 0u);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD(NORMAL_PRIORITY_CLASS));
}

TEST_F(JobRunTest, RasterLinesBurnThenTheHeadGoesHome) {
    Page page;
    page.sections = {{Solid(500, 200), Solid(501, 100, false), Solid(502, 255)}};
    Start(page, "lines");
    EXPECT_EQ(probe->RunJob(), kStateIdle);
    EXPECT_EQ(BurntRows().size(), 3u);
    EXPECT_GE(CountOf(kCmdStartMoves), 4u);  // three lines and the move home
    const std::vector<MovePacket> packets = MovePackets();
    ASSERT_FALSE(packets.empty());
    size_t closing = 0;
    for (const MovePacket& p : packets) closing += p.steps == kClosingCode;
    EXPECT_EQ(closing, 4u);
    // The head ends at the park position: the model's field width, in counts.
    const std::vector<SimMove> moves = simulator.Moves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().y, 0);
    EXPECT_EQ(moves.back().x, probe->Read().identity.model.parkX / 2);
    EXPECT_EQ(*BurntRows().begin(), 8 * 500);  // a raster step is a mil: 8 counts
}

TEST_F(JobRunTest, SkipPenSectionIsSkippedUpToTheNextUsablePen) {
    Page page;
    page.sections = {{Solid(500, 200)}, {Solid(600, 200), Solid(601, 200)}, {Solid(700, 200)}};
    page.skipPens = {1};
    Start(page, "skip");
    EXPECT_EQ(probe->RunJob(), kStateIdle);
    EXPECT_EQ(BurntRows().size(), 2u);
    EXPECT_EQ(current->LinesPlanned(), 2u);
}

// Two lines running the same way burn on one pass, each beam its own line.
TEST_F(JobRunTest, TwoBeamsBurnTheirOwnLines) {
    Page page;
    page.twinbeam = true;
    page.sections = {{Solid(500, 250), Solid(501, 60), Solid(502, 250, false)}};
    Start(page, "twobeam");
    probe->SetLensType(2);
    EXPECT_EQ(probe->RunJob(), kStateIdle);
    size_t differ = 0, beamTwoOnly = 0, passes = 0;
    for (const MovePacket& p : MovePackets()) {
        const uint32_t one = GetBe32(p.pulse1), two = GetBe32(p.pulse2);
        differ += one != 0 && two != 0 && one != two;
        beamTwoOnly += one != 0 && two == 0;
        passes += p.steps == kClosingCode;
    }
    EXPECT_GT(differ, 100u);       // the paired lines' levels, side by side
    EXPECT_GT(beamTwoOnly, 100u);  // the third line ran alone: beam 2 burns nothing
    EXPECT_EQ(passes, 3u);         // two passes and the move home
    // The focus correction: the focus offset plus the table's value.
    std::vector<uint32_t> focus;
    for (const SimCommand& c : simulator.Commands())
        if (c.opcode == kCmdZFocusPosition) focus.push_back(c.param1);
    ASSERT_FALSE(focus.empty());
    EXPECT_EQ(focus.front(), uint32_t(probe->Read().densityFocusTable.AValue(2, 3)));
}

TEST_F(JobRunTest, TwoBeamsWithoutTheDensityTableStop) {
    Page page;
    page.twinbeam = true;
    page.sections = {{Solid(500, 250)}};
    Start(page, "twobeam-notable");
    probe->SetLensType(3);
    EXPECT_EQ(probe->RunJob(), kStateStopped);
    EXPECT_EQ(session->TakeErrorCode(), kErrLensDensity);
}

TEST_F(JobRunTest, StopMidLineHaltsAndStops) {
    Page page;
    page.sections.resize(1);
    for (int32_t y = 500; y < 506; ++y) page.sections[0].push_back(Line{1000, y, true, Bytes(3000, 200)});
    Start(page, "stop");
    RunOnTheSessionClock();
    bool stopped = false;
    clock.onSleep = [&](DWORD ms) {
        simulator.AdvanceClock(ms / 8.0);  // the engraver is slow: the line is still running
        if (!stopped && simulator.Started()) {
            stopped = true;
            SignalCommandEvent(kCmdEvStop);
        }
    };
    EXPECT_EQ(probe->RunJob(), kStateStopped);
    EXPECT_TRUE(stopped);
    EXPECT_GE(CountOf(kCmdHalt), 1u);
    EXPECT_LT(current->LinesPlanned(), 6u);
    EXPECT_LT(BurntRows().size(), 6u);
}

// Six long lines stopped once the engraver has burnt two of them; a second run
// goes on from the interrupted line, and every line is burnt once.
class ResumeTest : public JobRunTest {
protected:
    void StopAfterTwoLines(bool twinbeam) {
        Page page;
        page.twinbeam = twinbeam;
        page.sections.resize(1);
        for (int32_t y = 500; y < 506; ++y)
            page.sections[0].push_back(Line{1000, y, y % 2 == 0, Bytes(3000, 200)});
        Start(page, twinbeam ? "resume2" : "resume");
        probe->SetLensType(2);
        probe->SetFocusOffset(100);
        RunOnTheSessionClock();
        bool stopped = false;
        clock.onSleep = [&](DWORD ms) {
            simulator.AdvanceClock(ms);
            std::set<int32_t> rows;
            for (const LaserEvent& e : simulator.LaserEvents())
                if (e.on) rows.insert(e.y);
            if (!stopped && rows.size() >= 2) {
                stopped = true;
                SignalCommandEvent(kCmdEvStop);
            }
        };
        ASSERT_EQ(probe->RunJob(), kStateStopped);
        ASSERT_TRUE(stopped);
        firstRun = current->LinesPlanned();
        probe->SetState(kStateStopped);
        clock.onSleep = [this](DWORD ms) { simulator.AdvanceClock(ms); };
    }
    uint32_t firstRun = 0;
};

TEST_F(ResumeTest, SecondRunGoesOnFromTheInterruptedLine) {
    StopAfterTwoLines(false);
    const size_t burntBefore = BurntRows().size();
    ASSERT_GT(burntBefore, 0u);
    EXPECT_NE(current->PathHead(), nullptr);  // the interrupted line's record
    EXPECT_EQ(probe->RunJob(), kStateIdle);
    EXPECT_LE(current->LinesPlanned() - firstRun, 6u - (burntBefore - 1));  // not from the start
    EXPECT_EQ(BurntRows().size(), 6u);
}

// A resumed two-beam line sets the table's focus correction alone; a fresh
// one adds it to the focus offset.
TEST_F(ResumeTest, ResumedTwoBeamLineTakesTheTablesFocusAlone) {
    StopAfterTwoLines(true);
    const std::vector<SimCommand> before = simulator.Commands();
    EXPECT_EQ(probe->RunJob(), kStateIdle);
    const uint32_t a = uint32_t(probe->Read().densityFocusTable.AValue(2, 3));
    std::vector<uint32_t> focus;
    const std::vector<SimCommand> all = simulator.Commands();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].opcode == kCmdZFocusPosition)
            focus.push_back(all[i].param1 + (i < before.size() ? 1000000 : 0));
    ASSERT_GE(focus.size(), 2u);
    EXPECT_EQ(focus.front(), 1000000 + 100 + a);  // the first run's fresh line
    bool resumed = false;
    for (uint32_t f : focus) resumed = resumed || f == a;
    EXPECT_TRUE(resumed);
}

TEST_F(JobRunTest, RefusedMoveWriteStopsTheJobWithAnError) {
    Page page;
    page.sections = {{Solid(500, 200), Solid(501, 200)}};
    Start(page, "refused");
    probe->BreakMovePipe();
    EXPECT_EQ(probe->RunJob(), kStateStopped);
    EXPECT_EQ(session->TakeErrorCode(), kErrMoveWriteFailed);
    EXPECT_EQ(current->LinesPlanned(), 1u);  // nothing after the lost batch
    EXPECT_EQ(CountOf(kCmdStartMoves), 0u);
}

TEST_F(JobRunTest, QuitDuringARunUnwindsWithThePriorityNormal) {
    Page page;
    page.sections = {{Solid(500, 200), Solid(501, 200), Solid(502, 200)}};
    Start(page, "quit");
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    DWORD during = 0;
    clock.onSleep = [&](DWORD) {
        if (during == 0 && simulator.Started()) {
            during = GetPriorityClass(GetCurrentProcess());
            SignalCommandEvent(kCmdEvQuit);
        }
    };
    probe->RunJob();
    EXPECT_EQ(during, DWORD(HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(probe->Quitting());
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), DWORD(NORMAL_PRIORITY_CLASS));
}

// The run's first status read is waited for a bounded time: the stream is
// reset while the engraver is still silent.
TEST_F(JobRunTest, SilentEngraverDoesNotHoldTheRunsFirstStatusRead) {
    Start(Page{}, "silent");
    simulator.StallReports(true);
    const DWORD silentUntil = clock.now + 30000;
    bool resetWhileSilent = false;
    clock.onSleep = [&](DWORD) {
        if (clock.now < silentUntil) {
            resetWhileSilent = resetWhileSilent || CountOf(kCmdStopMoveStream) > 0;
        } else {
            simulator.StallReports(false);
        }
    };
    EXPECT_EQ(probe->RunJob(), kStateJobRun11);
    EXPECT_TRUE(resetWhileSilent);
}

TEST_F(JobRunTest, PlannerDumpsStreamNothingAndTheLoopEnds) {
    Page page;
    page.sections = {{Solid(500, 200), Solid(501, 200)}};
    Start(page, "dumps");
    test::DumpFolder folder;
    motion_parameters().PrintToFile = true;
    set_planner_traces(false);
    const int32_t state = probe->RunJob();
    motion_parameters().PrintToFile = false;
    EXPECT_NE(state, kStateStopped);
    EXPECT_TRUE(MovePackets().empty());
    EXPECT_EQ(current->LinesPlanned(), 2u);
    EXPECT_TRUE(folder.Exists("AllMoveData.txt"));
}

// A record larger than the record buffer is never consumed: the loop stops
// on it instead of reading it for ever.
TEST_F(JobRunTest, RecordLargerThanTheBufferStopsTheJob) {
    Page page;
    page.sections = {{Solid(500, 200)}};
    Bytes big(kTransferBufferBytes + 64, 0);
    ByteVectorSink sink(page.extraRecord);
    WriteTokenRecord(sink, "COMMENT(BIG)", big.data(), big.size());
    Start(page, "large");
    EXPECT_EQ(probe->RunJob(), kStateStopped);
    EXPECT_NE(session->TakeErrorCode(), 0);
    EXPECT_EQ(BurntRows().size(), 1u);
}

// The move home at the end of a job goes on with a door open; a line does not.
TEST_F(JobRunTest, DoorOpeningDuringTheMoveHomeDoesNotStopIt) {
    Start(Page{}, "door");
    probe->SetPosition(2000, 3000);
    current->SetHead(16 * 2000, 16 * 3000);
    current->processHomeVector(probe->Read().identity.model.parkX, probe->Read().identity.model.parkY);
    const uint32_t steps = current->NumMoves();
    ASSERT_GT(steps, 0u);
    probe->SetStreamMode(1);  // the stream mode the job's raster lines left
    simulator.SetDoorOpen(EngraverDoor::kFront, true);
    EXPECT_NE(probe->SendJob(6), kStateStopped);
    EXPECT_EQ(CountOf(kCmdHalt), 0u);
    EXPECT_EQ(probe->Read().stream.stepsQueued, steps);
}

// A resume the control panel takes while the head is on its way home after a
// stop is kept for the main loop, not swallowed by the move home's loop.
TEST_F(JobRunTest, AResumeDuringTheMoveHomeIsKeptForTheMainLoop) {
    Start(Page{}, "home-resume");
    probe->SetPosition(2000, 3000);
    current->SetHead(16 * 2000, 16 * 3000);
    RunOnTheSessionClock();
    bool signalled = false;
    clock.onSleep = [&](DWORD ms) {
        simulator.AdvanceClock(ms);
        if (!signalled && simulator.Started()) {
            signalled = true;
            SignalCommandEvent(kCmdEvResume);
        }
    };
    probe->MoveHomeAndStart(0);
    ASSERT_TRUE(signalled);
    EXPECT_FALSE(simulator.Moves().empty());  // the head went home
    UniqueHandle resume(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, CommandEventName(kCmdEvResume)));
    ASSERT_TRUE(resume);
    EXPECT_EQ(WaitForSingleObject(resume.Get(), 0), DWORD(WAIT_OBJECT_0));
    ResetEvent(resume.Get());
}

// The move home's batches are written as the engraver takes them, START
// once enough is buffered. A report from before the last batch arrived may
// show the engraver idle with the earlier batches run: the stream used to be
// ended then, and the stream end found the motion without its closing packet.
// It ends once the engraver has taken that batch and run every step sent.
TEST_F(JobRunTest, TheMoveHomeEndsItsStreamOnlyOnceItsLastBatchHasRun) {
    Start(Page{}, "home-last-batch");
    const size_t batches = PlaceHeadForTheMoveHome(kFarX, kFarY);
    ASSERT_GT(batches, kBatchesBeforeStart + 1);  // START goes out before the last batch
    RunOnTheSessionClock();
    simulator.StallWritesAfter(kMovePipe, batches - 1);  // the last batch is held back
    DWORD idleSince = 0;
    clock.onSleep = [&](DWORD ms) {
        simulator.AdvanceClock(ms);
        // Once the engraver has run all it took, it stays idle a while before
        // it takes the last batch.
        if (!simulator.WritesStalled(kMovePipe) || simulator.QueuedMoves() != 0 ||
            simulator.ExecutedSteps() == 0)
            return;
        if (idleSince == 0) idleSince = clock.now;
        if (clock.now - idleSince >= kLastBatchHeldMs) simulator.StallWrites(kMovePipe, false);
    };
    probe->MoveHomeAndStart(0);
    ASSERT_NE(idleSince, 0u);
    EXPECT_TRUE(simulator.Refusals().empty());
    const std::vector<SimCommand> commands = simulator.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().opcode, kCmdEndMoveStream);
    EXPECT_EQ(simulator.QueuedMoves(), 0u);
    const ModelConstants& model = probe->Read().identity.model;
    EXPECT_EQ(probe->Read().position.posX, model.parkX / 16);
    EXPECT_EQ(probe->Read().position.posY, model.parkY / 16);
}

// An engraver that runs none of the move home is given up on after the stall
// bound. What it was sent, batches still to come, is halted and the stream
// stopped, so that the next stream end finds no motion open.
TEST_F(JobRunTest, AMoveHomeTheEngraverNeverRunsIsHaltedWhenGivenUp) {
    Start(Page{}, "home-stall");
    const size_t batches = PlaceHeadForTheMoveHome(kFarX, kFarY);
    ASSERT_GT(batches, kBatchesBeforeStart + 1);
    simulator.SetMoveTiming(MoveTiming::kManualClock);   // started moves never run
    simulator.StallWritesAfter(kMovePipe, batches - 1);  // nor is the last batch taken
    // The wait for the stall bound passes quickly once nothing more is taken.
    clock.onSleep = [&](DWORD) {
        if (simulator.WritesStalled(kMovePipe)) clock.now += kStallFastForwardMs;
    };
    probe->MoveHomeAndStart(0);
    clock.onSleep = nullptr;
    EXPECT_GE(CountOf(kCmdHalt), 1u);
    EXPECT_GE(CountOf(kCmdStopMoveStream), 2u);  // the move home's own, and the one after the halt
    probe->EndStream();                          // taken: no motion is open
}

// A START pressed while a stopped stream winds down (the panel's next start
// after a pause) used to be dropped by the streaming loop; it is kept for
// the main loop.
TEST_F(JobRunTest, AStartPressedWhileAStreamStopsIsKeptForTheMainLoop) {
    Start(Page{}, "stream-start");
    RunOnTheSessionClock();
    probe->SetState(kStateJobRunning);
    SignalCommandEvent(kCmdEvStart);
    SignalCommandEvent(kCmdEvStop);               // taken after START: the lower event comes first
    EXPECT_EQ(probe->SendJob(5), kStateStopped);  // a stream that only waits for a stop
    UniqueHandle start(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, CommandEventName(kCmdEvStart)));
    ASSERT_TRUE(start);
    EXPECT_EQ(WaitForSingleObject(start.Get(), 0), DWORD(WAIT_OBJECT_0));
}

// Moves the session's clock on a millisecond every real one while it lives.
class ClockTicker {
public:
    explicit ClockTicker(HookedFakeClock& clock)
        : thread_([this, &clock] {
            while (ticking_) {
                ++clock.now;
                ::Sleep(1);
            }
        }) {}
    ~ClockTicker() {
        ticking_ = false;
        thread_.Join();
    }
    bool Started() const { return thread_.Started(); }

private:
    std::atomic<bool> ticking_{true};
    Thread thread_;
};

// A running job's front-panel record leaves from a short-lived thread of its
// own. The engraver taking it late must not leave the command channel busy
// for ever once that thread is gone: the next command would time out (code
// 17) and stop the job.
TEST_F(JobRunTest, PanelRecordTakenLateDoesNotHoldTheNextCommand) {
    commandsStalled = true;
    Start(Page{}, "panel-late");
    // The session's clock runs on by itself: the writes' own waits end.
    ClockTicker ticker(clock);
    ASSERT_TRUE(ticker.Started());
    probe->StartPanelSender();
    ::Sleep(300);  // well past the sender's own wait for its write
    simulator.StallWrites(kCommandPipe, false);
    probe->JoinPanelSender();
    EXPECT_FALSE(probe->PanelSenderBusy());
    EXPECT_TRUE(probe->CommandAndWait(kCmdStopMoveStream));
    EXPECT_EQ(session->TakeErrorCode(), 0);
    EXPECT_EQ(CountOf(kCmdFrontPanelRecord), 1u);
}

// While the user interface holds the exchange it pushes settings on the
// command pipe and may replace the job: the running job's panel sender
// writes nothing until the exchange is handed back, and then its record.
TEST_F(JobRunTest, APanelRecordWaitsWhileTheUserInterfaceHoldsTheExchange) {
    Start(Page{}, "panel-held");
    ClockTicker ticker(clock);  // the writes' own waits end
    ASSERT_TRUE(ticker.Started());
    // The machine thread's offer runs on real time, so the test can take it.
    clock.onSleep = [](DWORD) { ::Sleep(1); };
    Thread machine([&] { probe->OnDataExchange(); });
    ASSERT_TRUE(machine.Started());
    bool taken = false;
    for (DWORD start = GetTickCount(); !taken && GetTickCount() - start < 5000; ::Sleep(0))
        taken = session->TakeExchange();
    ASSERT_TRUE(taken);
    probe->StartPanelSender();
    ::Sleep(300);  // long enough for the engraver to read a record sent at once
    EXPECT_EQ(CountOf(kCmdFrontPanelRecord), 0u);
    session->EndExchange();
    machine.Join();
    probe->JoinPanelSender();
    EXPECT_TRUE(
        simulator.WaitUntil([&](EngraverSimulator&) { return CountOf(kCmdFrontPanelRecord) == 1; }, 5000));
}

// The move home after a stop asks for the front panel's record through the
// job's panel sender: the record shows the pen the job stopped with.
TEST_F(JobRunTest, ThePanelRecordDuringTheMoveHomeCarriesTheJobsPen) {
    Start(Page{}, "home-panel");
    constexpr uint8_t kJobPen = 3;
    const std::string pen = "PENCOLOR(" + std::to_string(kJobPen) + ")";
    const int keyword = current->FindKeyword(pen.c_str(), pen.size() + 1);
    ASSERT_GE(keyword, 0);
    current->ApplyKeyword(keyword, pen.c_str(), pen.size() + 1);
    ASSERT_EQ(current->Pen().currentPen, kJobPen);
    probe->SetPosition(2000, 3000);
    current->SetHead(16 * 2000, 16 * 3000);
    RunOnTheSessionClock();
    bool signalled = false;
    clock.onSleep = [&](DWORD ms) {
        simulator.AdvanceClock(ms);
        if (!signalled && simulator.Started()) {
            signalled = true;
            SignalCommandEvent(kCmdEvUpdateLcdMenu);
        }
    };
    probe->MoveHomeAndStart(0);
    probe->JoinPanelSender();
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(
        simulator.WaitUntil([&](EngraverSimulator&) { return CountOf(kCmdFrontPanelRecord) == 1; }, 5000));
    for (const SimCommand& c : simulator.Commands()) {
        if (c.opcode != kCmdFrontPanelRecord) continue;
        ASSERT_GE(c.data.size(), 2u);
        EXPECT_EQ(c.data[1], kJobPen);  // the record's pen byte
    }
}

// The job estimate: its own processor for the job, planned and timed while
// the engraver is left alone.
class EstimateTest : public JobRunTest {
protected:
    // Lines in two pen sections, a polyline (sixteenths) and the end.
    static Page SmallJob() {
        Page page;
        page.sections = {{Solid(500, 200), Solid(501, 100, false)}, {Solid(510, 255)}};
        const PolylinePoint path[] = {{16 * 1000, 16 * 600}, {16 * 1400, 16 * 700}, {16 * 1400, 16 * 900}};
        ByteVectorSink sink(page.extraRecord);
        WritePolylineRecord(sink, path, 3);
        return page;
    }
    // Where the engraver reports the head, in mils (8 counts a mil).
    void HeadAt(int32_t x, int32_t y, int32_t r) {
        simulator.SetHeadPosition(8 * x, 8 * y, 0, 8 * r);
        probe->TakeReport();  // the report already on its way
        probe->TakeReport();
        ASSERT_EQ(probe->Read().position.posY, y);
        ASSERT_EQ(probe->Read().position.posR, r);
        head = {x, y, r};
    }
    // Where the test put the head (mils); the plans below start there rather
    // than from the session's state, which the machine thread keeps writing.
    struct {
        int32_t x, y, r;
    } head{};
    PJP& OwnProcessor() {
        estimate.reset(new PJP(current->FileName(), nullptr, 0));
        EXPECT_TRUE(estimate->MapJobFile(0, 0));
        EXPECT_TRUE(estimate->ParseHeader());
        session->SetEstimateJob(estimate.get());
        return *estimate;
    }
    double Estimate() {
        probe->EstimateJob();
        return estimate->EstimateMs();
    }
    // The job's time worked out from the processor's own plans, record by
    // record: the lines, the path, the move to the park position.
    // A rotary job's head Y is the rotary axis's position (fromR).
    double PlannedMs(bool rotary = false, bool fromR = false) {
        PJP check(current->FileName(), nullptr, 0);
        EXPECT_TRUE(check.MapJobFile(0, 0));
        EXPECT_TRUE(check.ParseHeader());
        if (rotary) check.SetFixtureType(kRotaryFixture);
        const SessionState& state = probe->Read();
        check.SetHead(16 * head.x, 16 * (fromR ? head.r : head.y));
        std::vector<uint8_t> buffer(kTransferBufferBytes);
        double ms = 0;
        const auto add = [&] {
            double piece = 0;
            for (uint32_t i = 0; i < check.NumMoves(); ++i) piece += check.Steps().dwell[i] / 1e6;
            ms += piece;
        };
        for (;;) {
            uint32_t length = 0;
            const int token = check.ReadNextToken(buffer.data(), uint32_t(buffer.size()), &length);
            if (token == TokenScan) {
                ScanLine line;
                EXPECT_TRUE(check.GetScanLine(buffer.data(), uint32_t(buffer.size()), line));
                line.presetSteps = 0;
                check.OffsetLine(line);
                check.PrepareRasterLine(line, state.settings.machineTweak, 0,
                                        state.identity.model.fieldWidth);
                add();
            } else if (token == TokenVector) {
                uint32_t count = 0;
                EXPECT_TRUE(PolylinePointCount(buffer.data(), length, count));
                auto* points = reinterpret_cast<PolylinePoint*>(buffer.data() + sizeof(PolylineRecordHead));
                check.OffsetPoints(points, count);
                check.PlanVectorPath(points, count);
                add();
            } else if (token == TokenEndOfData || token < 0) {
                check.processHomeVector(state.identity.model.parkX, state.identity.model.parkY);
                add();
                break;
            }
        }
        check.UnmapJobFile();
        return ms;
    }
    void TearDown() override {
        if (estimate) estimate->UnmapJobFile();
        estimate.reset();
        JobRunTest::TearDown();
    }
    std::unique_ptr<PJP> estimate;
};

TEST_F(EstimateTest, EstimateIsTheSumOfThePlannedDwells) {
    Start(SmallJob(), "estimate");
    HeadAt(2000, 3000, 1500);
    OwnProcessor();
    const double expected = PlannedMs();
    EXPECT_GT(expected, 100.0);
    EXPECT_EQ(Estimate(), expected);
    EXPECT_EQ(Estimate(), expected);  // a second estimate starts over
}

// A rotary job starts from the rotary axis's position, not the Y axis's.
TEST_F(EstimateTest, RotaryJobStartsFromTheRotaryAxis) {
    Start(SmallJob(), "estimate-rotary");
    HeadAt(2000, 3000, 1500);
    OwnProcessor().SetFixtureType(kRotaryFixture);
    const double expected = PlannedMs(true, true);
    ASSERT_NE(expected, PlannedMs(true, false));
    EXPECT_EQ(Estimate(), expected);
}

// A SKIP pen's section is not run, so it adds nothing.
TEST_F(EstimateTest, SkipPenSectionTakesNoTime) {
    Page plain = SmallJob();
    Start(plain, "estimate-plain");
    OwnProcessor();
    const double without = Estimate();
    TearDown();
    set_planner_traces(false);
    Page skipping = SmallJob();
    skipping.sections.insert(skipping.sections.begin() + 1, {Solid(505, 200), Solid(506, 200)});
    skipping.skipPens = {1};
    // The last section keeps its pen's values: all pens are alike.
    Start(skipping, "estimate-skip");
    OwnProcessor();
    EXPECT_DOUBLE_EQ(Estimate(), without);
}

// A second estimate asked while one runs: the control panel, holding the
// machine thread parked in one of the estimate's waits, gives it the new
// job and deletes the one it replaced. The estimate starts over on the new
// job and never reads the old one again.
TEST_F(EstimateTest, AJobReplacedDuringTheEstimateIsEstimatedFromItsStart) {
    Start(SmallJob(), "estimate-replaced");
    OwnProcessor();
    const double whole = Estimate();
    ASSERT_GT(whole, 0.0);
    std::unique_ptr<PJP> second(new PJP(current->FileName(), nullptr, 0));
    ASSERT_TRUE(second->MapJobFile(0, 0));
    ASSERT_TRUE(second->ParseHeader());
    bool replaced = false;
    clock.onSleep = [&](DWORD) {
        if (replaced) return;
        replaced = true;
        session->SetEstimateJob(second.get());
        estimate->UnmapJobFile();
        estimate.reset();
    };
    probe->EstimateJob();
    clock.onSleep = nullptr;
    EXPECT_TRUE(replaced);
    EXPECT_EQ(second->EstimateMs(), whole);
    second->UnmapJobFile();
}

TEST_F(EstimateTest, StopDuringTheEstimateGivesZero) {
    Start(SmallJob(), "estimate-stop");
    OwnProcessor();
    SignalCommandEvent(kCmdEvStop);
    EXPECT_EQ(Estimate(), 0.0);
}

// A two-beam line's partner runs on the same pass: it adds no time; a line
// running the other way is a pass of its own.
TEST_F(EstimateTest, SecondBeamsLineTakesNoTime) {
    const auto estimateOf = [&](std::vector<Line> lines, const char* name) {
        Page page;
        page.twinbeam = true;
        page.sections = {std::move(lines)};
        Start(page, name);
        probe->SetLensType(2);
        OwnProcessor();
        const double ms = Estimate();
        TearDown();
        set_planner_traces(false);
        return ms;
    };
    const double one = estimateOf({Solid(500, 250)}, "estimate-beam1");
    EXPECT_GT(one, 0.0);
    EXPECT_EQ(estimateOf({Solid(500, 250), Solid(501, 60)}, "estimate-beam2"), one);
    EXPECT_GT(estimateOf({Solid(500, 250), Solid(501, 60, false)}, "estimate-beam3"), one);
}

// Nothing reaches the engraver (status reports still come from it), and the
// session is left as it was.
TEST_F(EstimateTest, EstimateSendsNothingAndLeavesTheMachineAsItWas) {
    Start(SmallJob(), "estimate-quiet");
    OwnProcessor();
    const auto received = [this] {
        size_t n = 0;
        for (const CapturedPacket& p : simulator.Capture()) n += p.pipe != kStatusPipe;
        return n;
    };
    const size_t commands = simulator.Commands().size();
    const size_t packets = received();
    const int32_t state = probe->State();
    const HeadPosition at = probe->Read().position;
    EXPECT_GT(Estimate(), 0.0);
    EXPECT_EQ(simulator.Commands().size(), commands);
    EXPECT_EQ(received(), packets);
    EXPECT_EQ(probe->State(), state);
    EXPECT_EQ(probe->Read().position.posX, at.posX);
    EXPECT_EQ(probe->Read().position.posY, at.posY);
    EXPECT_TRUE(estimate->Steps().dwell.empty());  // no plan is left behind
    EXPECT_EQ(estimate->PathHead(), nullptr);
}

}  // namespace
}  // namespace klv
