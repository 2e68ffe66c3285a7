/*
 * Runs the link's discovery, status, command and move classes against a simulated engraver and
 * checks what arrives at both ends. The fixture starts the simulator under a fresh pipe prefix; a
 * test then opens the pipes, which the status reader, command pipe and move pipe share. Transfers
 * finish in completion routines, so the thread that started one must wait alertably before it
 * looks at the result. A command counts as taken once a status report echoes its opcode, and
 * queued moves run only after START. The second fixture builds on the first to check what the
 * engraver refuses, in several tests with a clock moved by hand.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "Control/link/ByteOrder.h"
#include "Control/link/MovePackets.h"
#include "Control/link/tests/win/FakeLinkClock.h"
#include "Control/link/tests/win/SimulatedDeviceControl.h"
#include "Control/link/win/CommandPipe.h"
#include "Control/link/win/MoveDataPipe.h"
#include "Control/link/win/StatusReader.h"
#include "Control/link/win/UsbPipes.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

constexpr uint32_t kZStreamMode = 1;  // 215 with 1: Z steps, closed with 0xC1

// The link's real discovery and open code against the simulator's pipes.
class UsbLinkTest : public ::testing::Test {
protected:
    // The three transfer states are reached through free functions and outlive the fixture, so
    // they are put back to idle here; otherwise a state left by one test would carry over into the
    // next.
    void SetUp() override {
        for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) io->state = kIoIdle;
        // The process ID keeps parallel test runs apart and the counter keeps the tests of one run
        // apart: process 4242 uses klvlink4242_1, then klvlink4242_2.
        static int run = 0;
        options.prefix = L"klvlink" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++run);
        options.connecting = false;  // reports are built from the moment the link opens
        ASSERT_TRUE(simulator.Start(options));
        events.Create();
    }
    void TearDown() override {
        pipes.Close();
        SleepEx(0, TRUE);  // let cancelled completions run before the buffers go
        simulator.Stop();
    }
    // Alertable waits until the channel's completion routine has run.
    static bool Complete(PipeChannel& channel, DWORD timeoutMs = 3000) {
        // Real time is used here, not the fixture's fake clock, because the transfers take real
        // time. The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10
        // it gives 32.
        const DWORD start = GetTickCount();
        while (!channel.IsComplete()) {
            if (GetTickCount() - start > timeoutMs) return false;
            SleepEx(1, TRUE);
        }
        return true;
    }
    // Reads status reports until one answers `opcode`: at least 50 reports
    // and 750 ms, for a loaded machine serves many reports before the
    // engraver's command thread has run.
    bool ReadReply(StatusReader& reader, uint8_t opcode) {
        constexpr int kMinReports = 50;
        constexpr DWORD kMinWaitMs = 750;
        const DWORD start = GetTickCount();
        // The loop gives up only when both minimums are met: 50 reports within 100 ms go on until
        // 750 ms, and 10 reports within 750 ms go on to the fiftieth.
        for (int i = 0; i < kMinReports || GetTickCount() - start < kMinWaitMs; ++i) {
            // The previous read has been used up, so the channel goes back to idle before the next
            // one is requested.
            reader.SetIdle();
            // A read that cannot start, or that brings no report within Complete's 3 seconds, ends
            // the search at once instead of using up the minimums.
            if (!reader.RequestRead() || !Complete(reader)) return false;
            if (reader.status.replyCode == opcode) return true;
        }
        return false;
    }

    // The stream mode the moves that follow run in (215 with the value).
    bool SetStreamMode(uint32_t value) {
        CommandPipe commands(pipes, events);
        StatusReader reader(pipes, events);
        // The reply is looked for only if the command was sent, and true means the engraver has
        // echoed it, so moves written afterwards find the mode in place.
        return commands.CommandWith(kCmdStreamMode, value) && ReadReply(reader, kCmdStreamMode);
    }

    // START: the engraver runs the moves it has queued and those that follow.
    bool StartMoves() {
        CommandPipe commands(pipes, events);
        StatusReader reader(pipes, events);
        return commands.CommandWith(kCmdStartMoves, 1) && ReadReply(reader, kCmdStartMoves);
    }

    // Queues Z steps of one code and dwell on an engraver that runs them in
    // real time, and starts them; true once the write has completed in full.
    bool QueueRealTimeZSteps(uint8_t code, uint32_t count, uint32_t dwellNs) {
        simulator.SetRealTimeMoves(true);
        const std::vector<uint8_t> data(count, code);
        const std::vector<uint32_t> dwells(count, dwellNs);
        // Room for two packets a step and a closing one: 100 steps reserve 201 entries. The
        // encoder may need fewer, and batch.packets says how many are sent.
        moveBuffer.assign(2 * size_t(count) + 1, MovePacket{});
        const ZStepBatch batch = EncodeZStepPackets(data.data(), dwells.data(), 0, count, {},
                                                    moveBuffer.data(), moveBuffer.size());
        MoveDataPipe moves(pipes, events);
        // The order counts and the chain stops at the first failure: the mode is echoed before the
        // data goes out, and the data has been written whole before START.
        return batch.ok && SetStreamMode(kZStreamMode) &&
               moves.WriteRetryingOnce(moveBuffer.data(), batch.packets, 500, false) && Complete(moves) &&
               moves.LastWriteInFull() && StartMoves();
    }

    SimulatorOptions options;
    EngraverSimulator simulator;
    // Declared after the simulator because it holds a reference to it. Members are destroyed in
    // reverse order, so the device control is withdrawn while the simulator still exists.
    SimulatedDeviceControl deviceControl{simulator};
    std::vector<MovePacket> moveBuffer;  // outlives the writes that send it
    UsbPipes pipes;
    CommandEvents events;
    // Only channels built with this clock as their third argument follow it; it starts at tick
    // 1000.
    FakeLinkClock clock;
};

TEST_F(UsbLinkTest, DiscoveryFindsAndOpensTheThreePipes) {
    ASSERT_TRUE(pipes.Open());
    EXPECT_STREQ(pipes.productId, L"0A12");
    wchar_t instance[256];
    ASSERT_TRUE(pipes.FindDevice(instance, 256));
    EXPECT_EQ(std::wstring(instance), options.instanceId);
    wchar_t path[256];
    ASSERT_TRUE(pipes.GetDevicePath(path, 256));
    EXPECT_EQ(std::wstring(path), L"\\\\.\\pipe\\" + options.prefix);
    EXPECT_EQ(UsbPipes::OpenPipe(path, 3), INVALID_HANDLE_VALUE);
    // Close puts the handles back to INVALID_HANDLE_VALUE, the same value that a failed Open
    // leaves behind.
    pipes.Close();
    EXPECT_EQ(pipes.statusPipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(pipes.commandPipe, INVALID_HANDLE_VALUE);
}

TEST_F(UsbLinkTest, OverlongInstanceIsCutAndItsLinkNotFound) {
    // With 300 characters the instance does not fit the 256-character buffer: 255 of them and the
    // terminator are kept. FindDevice still succeeds, but the shortened name leads to no device
    // link, so Open fails and leaves the status pipe closed.
    const std::wstring instance(300, L'7');
    ASSERT_TRUE(WriteDriverEnumValue(std::wstring(L"USB\\Vid_") +
                                     reinterpret_cast<const wchar_t*>(UsbVendorId()) + L"&Pid_0A12\\" +
                                     instance));
    wchar_t found[256];
    ASSERT_TRUE(pipes.FindDevice(found, 256));
    EXPECT_EQ(std::wstring(found), std::wstring(255, L'7'));
    EXPECT_FALSE(pipes.Open());
    EXPECT_EQ(pipes.statusPipe, INVALID_HANDLE_VALUE);
}

TEST_F(UsbLinkTest, HighSpeedTestReadsOnlyWhatTheQueryReturned) {
    ASSERT_TRUE(pipes.Open());
    // In the standard USB layout a 9-byte configuration, a 9-byte interface and a 7-byte endpoint
    // descriptor come first, so the second endpoint starts at 25. Its maximum packet size lies 4
    // bytes further on, at 29 and 30, and its 7 bytes end the buffer at 32.
    std::vector<uint8_t> descriptor(32, 0);
    descriptor[0] = 9;
    descriptor[18] = 7;
    struct Case {
        uint16_t packetSize;
        size_t bytes;
        bool works;
        bool highSpeed;
    };
    // Only a successful query that returns a packet size of 512 counts as high speed. The last
    // case returns 29 bytes, offsets 0 to 28, which stop just before the packet size, so the 512
    // must not be taken from bytes the query did not deliver.
    const Case cases[] = {{512, 32, true, true},
                          {64, 32, true, false},
                          {512, 32, false, false},
                          {512, 0, true, false},
                          {512, 29, true, false}};
    for (const Case& c : cases) {
        // The low byte goes first: 512 is stored as 0x00, 0x02 and 64 as 0x40, 0x00.
        descriptor[29] = uint8_t(c.packetSize);
        descriptor[30] = uint8_t(c.packetSize >> 8);
        simulator.SetConfigurationDescriptor(
            std::vector<uint8_t>(descriptor.begin(), descriptor.begin() + c.bytes), c.works);
        EXPECT_EQ(IsHighSpeedDevice(pipes.movePipe), c.highSpeed) << c.packetSize << " " << c.bytes;
    }
    EXPECT_FALSE(IsHighSpeedDevice(INVALID_HANDLE_VALUE));
}

TEST_F(UsbLinkTest, RescanGoesThroughTheDeviceControl) {
    EXPECT_TRUE(RescanDevices());
    simulator.SetReenumerateResult(false);
    EXPECT_FALSE(RescanDevices());
    // Both rescans reached the simulator, the failed one too, and neither was repeated.
    EXPECT_EQ(simulator.ReenumerateCalls(), 2);
}

TEST_F(UsbLinkTest, ConnectReportsUntilTheEndOfConnecting) {
    // The connecting state and the report's contents are set before the pipes open, because
    // reports are built from the moment the link opens.
    simulator.SetConnecting(true);
    simulator.EditConnectReport([](ConnectReport& r) {
        r.modelCode = 50;
        PutLe32(r.focalReference, 123456);
    });
    ASSERT_TRUE(pipes.Open());
    StatusReader reader(pipes, events);
    ASSERT_TRUE(reader.RequestConnectRead());
    ASSERT_TRUE(Complete(reader));
    // The transfer length shows that a whole connect report came.
    EXPECT_EQ(StatusIo().transferred, sizeof(ConnectReport));
    EXPECT_EQ(reader.connect.modelCode, 50);
    EXPECT_EQ(GetLe32(reader.connect.focalReference), 123456u);

    CommandPipe commands(pipes, events);
    // This command ends the connecting phase: the engraver sent a connect report before it and
    // answers with status reports after it.
    ASSERT_TRUE(commands.Command(kCmdIdle));
    EXPECT_TRUE(ReadReply(reader, kCmdIdle));   // a status report now
    EXPECT_EQ(reader.status.autoInputs, 0xFF);  // the automation inputs are active low: idle reads high
}

TEST_F(UsbLinkTest, ShortStatusReportsLeaveTheHeadPositionZero) {
    simulator.SetReportLength(kShortStatusReportBytes);
    ASSERT_TRUE(pipes.Open());
    StatusReader reader(pipes, events);
    reader.readLength = kShortStatusReportBytes;
    // The 0xEE fill tells three kinds of bytes apart after a short read: those the report carried,
    // those cleared beforehand, which read 0, and those left alone, which still read 0xEE.
    std::memset(&reader.status, 0xEE, sizeof reader.status);
    ASSERT_TRUE(reader.RequestRead());
    ASSERT_TRUE(Complete(reader));
    EXPECT_EQ(StatusIo().error, 0u);
    EXPECT_EQ(StatusIo().transferred, kShortStatusReportBytes);
    EXPECT_EQ(GetLe32(reader.status.headX), 0u);  // not carried, cleared before the read
    EXPECT_EQ(GetLe32(reader.status.headZ), 0u);
    EXPECT_EQ(reader.status.displayB, 0xEE);  // neither cleared nor carried
}

TEST_F(UsbLinkTest, EngraverStateAndFrontPanelMessagesReachTheReports) {
    simulator.StallReports(true);  // nothing built ahead of the changes below
    ASSERT_TRUE(pipes.Open());
    simulator.EditStatus([](StatusPacket& s) {
        s.doors = 0x08;    // front door open
        s.statusA = 0x01;  // over-temperature
        s.statusC = 0x40;  // powered
        s.autoInputs = 0xFE;
    });
    simulator.SendDeviceMessage(16, 0x1234);
    simulator.StallReports(false);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(reader.RequestRead());
    ASSERT_TRUE(Complete(reader));
    EXPECT_EQ(reader.status.doors, 0x08);
    EXPECT_EQ(reader.status.statusA, 0x01);
    EXPECT_EQ(reader.status.statusC, 0x40);
    EXPECT_EQ(reader.status.autoInputs, 0xFE);
    // The first message byte is the code, 16, and the value follows low byte first, so 0x1234
    // arrives as 0x34, 0x12.
    EXPECT_EQ(reader.status.message[0], 16);
    EXPECT_EQ(GetLe16(reader.status.message + 1), 0x1234);
    reader.SetIdle();
    ASSERT_TRUE(reader.RequestRead());
    ASSERT_TRUE(Complete(reader));
    EXPECT_EQ(reader.status.message[0], 0);  // a message is reported once
}

TEST_F(UsbLinkTest, PendingReadIsReplacedOnlyAfterTwentySeconds) {
    simulator.StallReports(true);
    ASSERT_TRUE(pipes.Open());
    StatusReader reader(pipes, events, clock);
    ASSERT_TRUE(reader.RequestRead());
    EXPECT_TRUE(reader.IsPending());
    // The limit is exclusive: after exactly 20000 ms the old read is kept and the request is
    // refused, and one more millisecond lets it be replaced. Reading the clock costs no time here
    // because autoStep is 0, so the boundary can be hit exactly.
    clock.Advance(20000);
    EXPECT_FALSE(reader.RequestRead());
    EXPECT_TRUE(reader.IsPending());
    clock.Advance(1);
    // Reports flow again before the new request, so that the replacement read has something to
    // complete with.
    simulator.StallReports(false);
    ASSERT_TRUE(reader.RequestRead());
    // The replacement starts its own twenty seconds; had it kept the old start tick, it would
    // already be overdue.
    EXPECT_EQ(reader.StartTick(), clock.now);
    ASSERT_TRUE(Complete(reader));
}

TEST_F(UsbLinkTest, ClosedPipesStartNothing) {
    // The pipes are never opened in this test, so each start below meets an invalid handle.
    StatusReader reader(pipes, events);
    MoveDataPipe moves(pipes, events);
    CommandPipe commands(pipes, events);
    const MovePacket packet = PlainClosingPacket(kClosingCodeTwoBeam);
    EXPECT_FALSE(reader.RequestRead());
    EXPECT_FALSE(reader.RequestConnectRead());
    EXPECT_FALSE(moves.Write(&packet, 1));
    EXPECT_FALSE(commands.Command(kCmdHomeZ));
    // A start that failed must not leave its channel pending, or a caller would wait for a
    // completion that never comes.
    EXPECT_FALSE(reader.IsPending());
    EXPECT_FALSE(moves.IsPending());
}

TEST_F(UsbLinkTest, ZStepsReachTheEngraver) {
    ASSERT_TRUE(pipes.Open());
    std::vector<uint8_t> data(10, 1);  // Z up
    std::vector<uint32_t> dwells(10, 100000);
    std::vector<MovePacket> buffer(kMoveBufferPackets);
    const ZStepBatch batch =
        EncodeZStepPackets(data.data(), dwells.data(), 0, 10, {1, 2, 3}, buffer.data(), buffer.size());
    ASSERT_TRUE(batch.ok);
    MoveDataPipe moves(pipes, events);
    ASSERT_TRUE(moves.Write(buffer.data(), batch.packets));
    // The completion routine lowers this count, and it runs only in an alertable wait, so the
    // count stays 1 until Complete, even if the pipe has already taken the data.
    EXPECT_EQ(MoveDataPipe::WritesInFlight(), 1);
    ASSERT_TRUE(Complete(moves));
    EXPECT_TRUE(moves.LastWriteInFull());
    EXPECT_EQ(MoveDataPipe::WritesInFlight(), 0);
    // Queued, not run, until START.
    Sleep(50);
    EXPECT_TRUE(simulator.Moves().empty());
    // Ten step packets and the closing packet make 11.
    EXPECT_EQ(simulator.QueuedMoves(), 11u);
    ASSERT_TRUE(SetStreamMode(kZStreamMode));
    ASSERT_TRUE(StartMoves());
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Moves().size() == 11; }, 3000));
    const std::vector<SimMove> recorded = simulator.Moves();
    EXPECT_EQ(recorded.back().z, 10);
    EXPECT_TRUE(recorded.back().closing);
    // The closing packet is recorded as a move but is not counted as a step: 11 moves, 10 steps,
    // and Z ends at 10.
    EXPECT_EQ(simulator.ExecutedSteps(), 10u);
    EXPECT_TRUE(simulator.LaserEvents().empty());
}

TEST_F(UsbLinkTest, RealTimeEngraverReportsStepsAsTheirDwellsPass) {
    ASSERT_TRUE(pipes.Open());
    ASSERT_TRUE(QueueRealTimeZSteps(2, 100, 1000000));  // Z down, 1 ms each
    StatusReader reader(pipes, events);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() > 0; }, 3000));
    // The 100 steps need about 100 ms, so just after the first one some must still be left; an
    // engraver that ran the whole queue at once would fail here.
    EXPECT_LT(simulator.ExecutedSteps(), 100u);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() == 100; }, 3000));
    for (int i = 0; i < 2; ++i) {  // the first report may have been built before
        reader.SetIdle();
        ASSERT_TRUE(reader.RequestRead());
        ASSERT_TRUE(Complete(reader));
    }
    // With no command left to answer, replyValue carries the number of steps executed.
    EXPECT_EQ(GetLe32(reader.status.replyValue), 100u);
    // The position is a signed number held in unsigned bytes: 100 steps down from 0 read as
    // 0xFFFFFF9C.
    EXPECT_EQ(GetLe32(reader.status.posZ), uint32_t(-100));
    EXPECT_NE(reader.status.statusB & 4, 0);
}

TEST_F(UsbLinkTest, HaltAbandonsTheQueuedMovesAndReportsWhereTheHeadStopped) {
    ASSERT_TRUE(pipes.Open());
    // 400 steps of 10 ms last 4 seconds, which leaves time for the halt to arrive while the queue
    // is still running.
    ASSERT_TRUE(QueueRealTimeZSteps(1, 400, 10000000));  // Z up, 10 ms each
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() > 0; }, 3000));
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(commands.Command(kCmdHalt));
    ASSERT_TRUE(ReadReply(reader, kCmdHalt));
    // Every step goes up by one from 0, so the Z position equals the number of steps executed and
    // can be compared with the simulator's count below.
    const uint32_t stopped = GetLe32(reader.status.posZ);
    EXPECT_GT(stopped, 0u);
    EXPECT_LT(stopped, 400u);
    SleepEx(100, TRUE);  // ten more dwells would have passed
    EXPECT_EQ(simulator.ExecutedSteps(), stopped);
    reader.SetIdle();
    ASSERT_TRUE(reader.RequestRead());
    ASSERT_TRUE(Complete(reader));
    EXPECT_NE(reader.status.statusB & 4, 0);  // nothing left to run
}

TEST_F(UsbLinkTest, StalledMoveWriteStaysPending) {
    ASSERT_TRUE(pipes.Open());
    simulator.StallWrites(kMovePipe, true);
    MoveDataPipe moves(pipes, events);
    const MovePacket packet = MakeMovePacket(0x40, 48, 1, 1, 0, 96, 96);
    ASSERT_TRUE(moves.Write(&packet, 1));
    // The wait is alertable, so a completion that had arrived would have run by now; the write is
    // therefore really pending and not just unnoticed.
    SleepEx(50, TRUE);
    EXPECT_TRUE(moves.IsPending());
    EXPECT_FALSE(moves.LastWriteInFull());
    simulator.StallWrites(kMovePipe, false);
    ASSERT_TRUE(Complete(moves));
    EXPECT_TRUE(moves.LastWriteInFull());
    // The packet was queued without a stream mode; the mode has to be set before START, which runs
    // the queue.
    ASSERT_TRUE(SetStreamMode(0));
    ASSERT_TRUE(StartMoves());
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return !s.LaserEvents().empty(); }, 3000));
    EXPECT_TRUE(simulator.LaserEvents()[0].on);
    EXPECT_EQ(simulator.LaserEvents()[0].x, 1);
}

// The machine thread and the short-lived front-panel sender write through
// the one command pipe: each command leaves whole, never written over by the
// other's while it waits to leave.
TEST_F(UsbLinkTest, TwoWritersNeverShareTheCommandPacket) {
    ASSERT_TRUE(pipes.Open());
    CommandPipe commands(pipes, events);
    constexpr int kEach = 300;
    // The context points to a struct on the test's stack, so the thread must be finished with it
    // before the test returns; the wait on the thread handle sees to that.
    struct Sender {
        CommandPipe* pipe;
        static DWORD WINAPI Run(void* context) {
            const uint8_t record[5] = {1, 2, 3, 4, 5};  // a short front-panel record
            for (int i = 0; i < kEach; ++i)
                static_cast<Sender*>(context)->pipe->Send(kFrontPanelOpcode, 5, 0, 0, record, 5, false);
            // Windows delivers a completion routine to the thread that issued the write, and a
            // thread that exits takes its outstanding I/O with it, so the sender stays alertable
            // for a while before it returns.
            SleepEx(100, TRUE);  // its last write completes on this thread
            return 0;
        }
    } sender{&commands};
    HANDLE thread = CreateThread(nullptr, 0, Sender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // This loop runs alongside the sender's, so the two threads compete for the one packet buffer
    // 300 times each.
    for (int i = 0; i < kEach; ++i) commands.CommandWith(kCmdPenCommandByte, 3);
    SleepEx(100, TRUE);
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    // All 600 commands must arrive, 300 from each thread; a lost or merged packet leaves the count
    // short and the wait fails.
    ASSERT_TRUE(
        simulator.WaitUntil([](EngraverSimulator& e) { return e.Commands().size() == 2 * kEach; }, 5000))
        << simulator.Commands().size();
    // A packet mixed from both writers may still be counted, but it would break the engraver's
    // rules on opcode or length, so each refusal is reported with its reason.
    for (const SimRefusal& r : simulator.Refusals())
        ADD_FAILURE() << "refused " << int(r.command.opcode) << ": " << r.reason;
}

TEST_F(UsbLinkTest, CommandsAreEchoedWithTheirReplyValues) {
    ASSERT_TRUE(pipes.Open());
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    struct Case {
        uint8_t opcode;
        uint8_t length;
        uint32_t p1;
        uint32_t p2;
        uint32_t reply;
    };
    // The order matters: the second case writes 777 to parameter 64, and the third reads it back
    // as its reply value.
    const Case cases[] = {
        {kCmdSetModelCode, 1, 50, 0, 50},
        {kCmdWriteParameter, 4, 777, 64, 0},
        {kCmdReadParameter, 0, 0, 64, 777},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(commands.Send(c.opcode, c.length, c.p1, c.p2, nullptr, 0, true));
        EXPECT_EQ(commands.LastOpcode(), c.opcode);
        ASSERT_TRUE(ReadReply(reader, c.opcode)) << int(c.opcode);
        EXPECT_EQ(GetLe32(reader.status.replyValue), c.reply) << int(c.opcode);
    }
    const uint8_t record[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(commands.SendFrontPanelRecord(record, 5, true));
    EXPECT_EQ(commands.LastOpcode(), kCmdReadParameter);  // quiet records are not awaited
    // The three commands of the table and the front-panel record make four.
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Commands().size() == 4; }, 3000));
    const SimCommand last = simulator.Commands().back();
    EXPECT_EQ(last.opcode, kCmdFrontPanelRecord);
    EXPECT_EQ(last.data, std::vector<uint8_t>(record, record + 5));
    // The 5 record bytes follow 10 bytes of opcode, length and parameters, so the packet is only
    // as long as its contents need.
    EXPECT_EQ(simulator.Capture().back().bytes.size(), 15u);
}

TEST_F(UsbLinkTest, CommandWaitingForThePreviousOneLeavesItIntact) {
    simulator.StallWrites(kCommandPipe, true);
    ASSERT_TRUE(pipes.Open());
    // Each reading of the clock moves it 5 ms, so a loop that waits for a deadline reaches it
    // without that much real time passing.
    clock.autoStep = 5;
    CommandPipe commands(pipes, events, clock);
    EXPECT_FALSE(commands.CommandWith(kCmdSetModelCode, 50));  // still on its way
    // The hook runs inside the clock's Sleep, so the pipe is released only once the second command
    // is already waiting for the first.
    clock.onSleep = [this] { simulator.StallWrites(kCommandPipe, false); };
    EXPECT_TRUE(commands.CommandWith(kCmdPanelLanguage, 3));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Commands().size() == 2; }, 3000));
    // Both the order and the values count: had the second command been written into the packet
    // while the first was still leaving, the first would arrive with the wrong opcode or
    // parameter.
    const std::vector<SimCommand> seen = simulator.Commands();
    EXPECT_EQ(seen[0].opcode, kCmdSetModelCode);
    EXPECT_EQ(seen[0].param1, 50u);
    EXPECT_EQ(seen[1].opcode, kCmdPanelLanguage);
    EXPECT_EQ(seen[1].param1, 3u);
}

// Callbacks get their context as a void pointer, so this struct carries both the pipes to cancel
// and the counts the test checks afterwards.
struct TimeoutProbe {
    UsbPipes* pipes = nullptr;
    int calls = 0;
    int exchanges = 0;
};

TEST_F(UsbLinkTest, StalledCommandIsReportedAndTheTimeoutCancelsAllPipes) {
    // Reports and commands are both stalled, so a read and a write are outstanding when the
    // timeout cancels the pipes.
    simulator.StallReports(true);
    simulator.StallWrites(kCommandPipe, true);
    ASSERT_TRUE(pipes.Open());
    clock.autoStep = 5;
    TimeoutProbe probe{&pipes};
    CommandPipe commands(pipes, events, clock);
    commands.SetTimeoutCallback(
        [](void* p) {
            auto* probe = static_cast<TimeoutProbe*>(p);
            ++probe->calls;
            CancelAllPipeIo(*probe->pipes);
        },
        &probe);
    commands.SetDataExchangeCallback([](void* p) { ++static_cast<TimeoutProbe*>(p)->exchanges; }, &probe);
    StatusReader reader(pipes, events, clock);
    ASSERT_TRUE(reader.RequestRead());

    // While the write hangs: a data exchange is served, every other request
    // (the jog keys too) is raised again for the caller's own loop.
    SignalCommandEvent(kCmdEvStepLeft);
    SignalCommandEvent(kCmdEvMoveLeft);
    SignalCommandEvent(kCmdEvStepZUp);
    SignalCommandEvent(kCmdEvDataExchange);
    // False means only that the command has not left in time: its write is still pending and is
    // not cancelled yet.
    EXPECT_FALSE(commands.Command(kCmdHomeZ));
    EXPECT_TRUE(commands.IsPending());
    EXPECT_EQ(probe.exchanges, 1);
    // A wait reports the lowest signalled index first, so the requests come back in index order,
    // step left, step Z up, move left, and not in the order they were raised. The data exchange is
    // not among them, because it was already served.
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvStepLeft));
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvStepZUp));
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvMoveLeft));
    EXPECT_EQ(events.Wait(0), DWORD(WAIT_TIMEOUT));

    const DWORD before = clock.now;
    // The new command has to wait for the stalled one. When the limit has passed on the fake
    // clock, the timeout callback runs once and the new command is given up.
    EXPECT_FALSE(commands.Command(kCmdRedDotOn));
    EXPECT_GE(clock.now - before, kCommandLeaveLimitMs);
    EXPECT_EQ(probe.calls, 1);
    // After the cancelling no channel may stay pending, not even the move channel, which had
    // nothing on its way.
    for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) EXPECT_EQ(io->state, kIoComplete);

    // The command that timed out left nothing half-sent behind.
    EXPECT_EQ(simulator.Commands().size(), 0u);
    // Once the engraver reads again the link carries on.
    simulator.StallWrites(kCommandPipe, false);
    // Readings no longer move the clock, so the next command does not use up its time limit just
    // by looking at it.
    clock.autoStep = 0;
    EXPECT_TRUE(commands.Command(kCmdRedDotOff));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return !s.Commands().empty(); }, 3000));
    EXPECT_EQ(simulator.Commands().back().opcode, kCmdRedDotOff);
    EXPECT_EQ(simulator.Commands().size(), 1u);
}

// --- The engraver refuses what a real one would -----------------------------

class StrictEngraverTest : public UsbLinkTest {
protected:
    // Sends one command as built here and tells whether the engraver echoed it.
    bool Echoed(uint8_t opcode, uint8_t length, uint32_t p1 = 0, uint32_t p2 = 0) {
        CommandPipe commands(pipes, events);
        StatusReader reader(pipes, events);
        // False here means that the command did not get out; a command that was sent but refused
        // shows up only as a missing echo, which costs ReadReply's full 50 reports and 750 ms.
        if (!commands.Send(opcode, length, p1, p2, nullptr, 0, true)) return false;
        return ReadReply(reader, opcode);
    }
    // A plain report built after this call: the one already waiting in the
    // pipe may have been built before.
    bool FreshReport(StatusReader& reader) { return ReadReply(reader, 0) && ReadReply(reader, 0); }
    // Writes the packets and waits until the engraver has taken them in.
    bool WriteMoves(const std::vector<MovePacket>& packets) {
        // Counts the move-pipe entries in the capture; each comparison adds 0 or 1.
        const auto moveWrites = [](EngraverSimulator& e) {
            size_t n = 0;
            for (const CapturedPacket& p : e.Capture()) n += p.pipe == kMovePipe;
            return n;
        };
        // Taken before the write, so that the wait below recognises the new packet even if the
        // engraver reads it at once.
        const size_t before = moveWrites(simulator);
        // The write sends straight from this memory, and the argument may be a temporary, so the
        // packets are copied into the fixture's buffer, which outlives the write.
        moveBuffer = packets;
        MoveDataPipe moves(pipes, events);
        // A completed write shows only that the pipe took the bytes. The capture shows that the
        // engraver has read them, so callers may check its queue or refusals straight away.
        return moves.Write(moveBuffer.data(), moveBuffer.size()) && Complete(moves) &&
               simulator.WaitUntil([&](EngraverSimulator& e) { return moveWrites(e) > before; }, 3000);
    }
};

TEST_F(StrictEngraverTest, LengthBytesFollowTheCommandTable) {
    ASSERT_TRUE(pipes.Open());
    struct Case {
        const char* what;
        uint8_t opcode, length;
        uint32_t p2;
        bool taken;
    };
    // The permitted length depends on the opcode, and for a parameter write on the parameter in p2
    // as well: the focus offset takes 4 bytes, the serial number 2. Home X/Y accepts two lengths,
    // 0 and 1.
    const Case cases[] = {
        {"start with a 1-byte value", kCmdStartMoves, 1, 0, true},
        {"start with 4", kCmdStartMoves, 4, 0, false},
        {"lens code with 4", kCmdSetLensType, 4, 0, false},
        {"Z axis limit with 4", kCmdZAxisLimit, 4, 0, false},
        {"before positioning with 4", kCmdBeforePositioning, 4, 0, false},
        {"stream mode with 4", kCmdStreamMode, 4, 0, false},
        {"stream mode with 1", kCmdStreamMode, 1, 0, true},
        {"parameter write with 4", kCmdWriteParameter, 4, kParamFocusOffset, true},
        {"serial number write with 4", kCmdWriteParameter, 4, kParamSerialNumber, false},
        {"serial number write with 2", kCmdWriteParameter, 2, kParamSerialNumber, true},
        {"home X/Y", kCmdHomeXY, 0, 0, true},
        {"homing stage", kCmdHomeXY, 1, 0, true},
        {"home X/Y with 2", kCmdHomeXY, 2, 0, false},
        {"unknown opcode", 99, 0, 0, false},
    };
    size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Echoed(c.opcode, c.length, 0, c.p2), c.taken);
        refused += c.taken ? 0 : 1;
        // The refusal list grows through the whole table, so it is compared with a running total:
        // each refused case adds exactly one entry and each taken case none.
        ASSERT_EQ(simulator.Refusals().size(), refused);
    }
    EXPECT_NE(simulator.Refusals()[0].reason.find("wrong length"), std::string::npos);
    EXPECT_EQ(simulator.Parameter(kParamSerialNumber), 0u) << "a refused write changes nothing";
}

TEST_F(StrictEngraverTest, MovesWaitForStartAndPassWithTheirDwells) {
    // With the manual clock, move time passes only in AdvanceClock, so the step counts below are
    // exact however loaded the machine is.
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    ASSERT_TRUE(pipes.Open());
    // Ten X steps of 1 ms (48,000 units) each, then a closing packet.
    ASSERT_TRUE(Echoed(kCmdStreamMode, 1));
    std::vector<MovePacket> packets(10, MakeMovePacket(0x40, 48000, 1, 1, 0, 0, 0));
    packets.push_back(PlainClosingPacket(kClosingCodeTwoBeam));
    ASSERT_TRUE(WriteMoves(packets));
    simulator.AdvanceClock(100);
    EXPECT_EQ(simulator.ExecutedSteps(), 0u) << "nothing runs before START";
    ASSERT_TRUE(Echoed(kCmdStartMoves, 1));
    EXPECT_TRUE(simulator.Started());
    simulator.AdvanceClock(4.5);
    // After 4.5 ms four steps of 1 ms have ended and the fifth is still under way, so it is not
    // counted.
    EXPECT_EQ(simulator.ExecutedSteps(), 4u);
    simulator.AdvanceClock(10);
    EXPECT_EQ(simulator.ExecutedSteps(), 10u);
    EXPECT_EQ(simulator.Moves().back().x, 10);
    // The stream stop abandons what is queued; the end resets the count.
    ASSERT_TRUE(WriteMoves(packets));
    // The engraver is still started, so the second batch runs without another START, and 2.5 ms
    // complete two of its steps.
    simulator.AdvanceClock(2.5);
    ASSERT_TRUE(Echoed(kCmdStopMoveStream, 0));
    EXPECT_FALSE(simulator.Started());
    EXPECT_EQ(simulator.QueuedMoves(), 0u);
    simulator.AdvanceClock(100);
    // The stop drops the queue but keeps the count: 10 steps of the first batch and 2 of the
    // second make 12, and further time adds none.
    EXPECT_EQ(simulator.ExecutedSteps(), 12u);
    ASSERT_TRUE(Echoed(kCmdEndMoveStream, 0));
    EXPECT_EQ(simulator.ExecutedSteps(), 0u);
}

// A report is what the engraver says when the link reads it: the first one
// read after the engraver took a command carries that command's echo, once;
// a report written before the command is not what the link gets.
TEST_F(StrictEngraverTest, TheFirstReportAfterATakenCommandCarriesItsEcho) {
    ASSERT_TRUE(pipes.Open());
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(FreshReport(reader));  // a report waits in the pipe from now on
    struct Case {
        uint8_t opcode;
        uint8_t length;
        uint32_t p1;
    };
    const Case cases[] = {
        {kCmdPenCommandByte, 1, 3},
        {kCmdStopMoveStream, 0, 0},
        {kCmdEndMoveStream, 0, 0},
        {kCmdStartMoves, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opcode));
        // Taken before sending, so the wait sees the count rise even if the engraver takes the
        // command at once.
        const size_t before = simulator.Commands().size();
        ASSERT_TRUE(commands.Send(c.opcode, c.length, c.p1, 0, nullptr, 0, true));
        // The report is requested only after the engraver has taken the command; a read started
        // earlier could rightly bring a report without the echo.
        ASSERT_TRUE(
            simulator.WaitUntil([&](EngraverSimulator& e) { return e.Commands().size() > before; }, 3000));
        // The first report must carry the opcode and the second must be plain again, which shows
        // that an echo is neither delayed nor repeated.
        for (const uint8_t expected : {c.opcode, uint8_t(0)}) {
            reader.SetIdle();
            ASSERT_TRUE(reader.RequestRead());
            ASSERT_TRUE(Complete(reader));
            EXPECT_EQ(reader.status.replyCode, expected);
        }
    }
}

// No echo is lost: commands taken before a report went out are answered in
// order, one echo a report (the connect sequence's parameter reads rely on it).
TEST_F(StrictEngraverTest, EchoesOfCommandsTakenBetweenReportsComeInOrder) {
    ASSERT_TRUE(pipes.Open());
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(FreshReport(reader));
    // No report is read between the two commands, so both echoes are waiting when the first read
    // starts.
    ASSERT_TRUE(commands.CommandWith(kCmdPenCommandByte, 3));
    ASSERT_TRUE(commands.CommandWith(kCmdStartMoves, 1));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.Commands().size() == 2; }, 3000));
    for (const uint8_t expected : {uint8_t(kCmdPenCommandByte), uint8_t(kCmdStartMoves), uint8_t(0)}) {
        reader.SetIdle();
        ASSERT_TRUE(reader.RequestRead());
        ASSERT_TRUE(Complete(reader));
        EXPECT_EQ(reader.status.replyCode, expected);
    }
}

// The engraver records each time its started queue ran dry: from the end of
// the last move to the start of the next, and what the link sent meanwhile.
TEST_F(StrictEngraverTest, DryQueueIsRecordedWithTheCommandsAroundIt) {
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    ASSERT_TRUE(pipes.Open());
    ASSERT_TRUE(Echoed(kCmdStreamMode, 1));
    std::vector<MovePacket> packets(10, MakeMovePacket(0x40, 48000, 1, 1, 0, 0, 0));  // 1 ms each
    packets.push_back(PlainClosingPacket(kClosingCodeTwoBeam));
    ASSERT_TRUE(WriteMoves(packets));
    // These 3 ms pass before START, so the run begins at 3 on the engraver's clock and its ten
    // steps end at 13.
    simulator.AdvanceClock(3);
    ASSERT_TRUE(Echoed(kCmdStartMoves, 1));
    simulator.AdvanceClock(10.5);  // the last move ends 10 ms after START
    EXPECT_TRUE(simulator.IdlePeriods().empty()) << "a queue still dry is not listed yet";
    ASSERT_TRUE(Echoed(kCmdPenCommandByte, 1, 3));
    // The clock now stands at 3 + 10.5 + 4.5 = 18 ms. The echoed command in between moved it by
    // nothing, since only AdvanceClock does.
    simulator.AdvanceClock(4.5);
    ASSERT_TRUE(WriteMoves(packets));  // runs at once: the engraver is started
    const std::vector<IdlePeriod> idles = simulator.IdlePeriods();
    ASSERT_EQ(idles.size(), 1u);
    // The queue ran dry at 13 ms and the next batch started at 18 ms, so the gap lasts 5 ms.
    EXPECT_NEAR(idles[0].atMs, 13, 1e-9);
    EXPECT_NEAR(idles[0].ms, 5, 1e-9);
    // The last command before the gap is kept apart from those that arrived during it: START came
    // before, the pen command within.
    EXPECT_EQ(idles[0].afterCommand, kCmdStartMoves);
    EXPECT_EQ(idles[0].commands, std::vector<uint8_t>{uint8_t(kCmdPenCommandByte)});
    // The second batch needs 10 of these 20 ms, so the queue is dry again, but that gap has no end
    // yet and the list stays at one.
    simulator.AdvanceClock(20);
    EXPECT_EQ(simulator.IdlePeriods().size(), 1u);
}

// The move pipe takes a batch only in the stream mode it needs, closed with
// the byte that mode takes, within the batch limit, and a motion must be
// closed before the stream ends. Each case starts from a halted, ended
// stream; the stream mode lasts from one case to the next, as it does on the
// engraver, so the case without one comes first.
TEST_F(StrictEngraverTest, MovePipeTakesOnlyWhatTheStreamModeTakes) {
    ASSERT_TRUE(pipes.Open());
    enum Act { kMode, kRaster, kBatch, kStart, kEnd, kHalt };
    // One action of a case; the two defaulted fields have a meaning only for the actions named
    // beside them.
    struct Step {
        Act act;
        uint32_t value = 0;   // kMode: the mode; kBatch: step packets
        uint8_t closing = 0;  // kBatch: the last packet's byte 0, or 0 for none
    };
    constexpr uint8_t kXStep = 0x40;  // one X step
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* refusal;  // a part of the reason, or nullptr when all is taken
        uint32_t executed;    // X steps run
    };
    // Some rows mark a boundary. The closing packet does not count towards the batch limit: 3570
    // steps and a closing one pass, while 3571 steps are refused with or without it. The closing
    // byte is judged by the mode that START finds, so a batch closed with 0xC0 and queued under
    // mode 1 runs once mode 0 has been set. A batch written after START is judged when it arrives.
    const Case cases[] = {
        {"a move before any stream mode", {{kBatch, 10, 0xC1}, {kStart}}, "before a stream mode", 0},
        {"a vector chunk", {{kMode, 0}, {kBatch, 10, 0xC1}, {kStart}}, nullptr, 10},
        {"the move home after vectors", {{kMode, 0}, {kBatch, 10, 0xC0}, {kStart}}, nullptr, 10},
        {"a raster line", {{kRaster}, {kBatch, 10, 0xC0}, {kStart}}, nullptr, 10},
        {"a raster line closed with 0xC1", {{kRaster}, {kBatch, 10, 0xC1}, {kStart}}, "0xC0, not 0xC1", 0},
        {"Z steps closed with 0xC0", {{kMode, 1}, {kBatch, 10, 0xC0}, {kStart}}, "0xC1, not 0xC0", 0},
        {"a jog closed with 0xC1", {{kMode, 5}, {kBatch, 10, 0xC1}, {kStart}}, nullptr, 10},
        {"the wrong byte once started", {{kRaster}, {kStart}, {kBatch, 10, 0xC1}}, "0xC0, not 0xC1", 0},
        {"queued before its mode, run in the one START finds",
         {{kMode, 1}, {kBatch, 10, 0xC0}, {kMode, 0}, {kStart}},
         nullptr,
         10},
        {"3570 packets", {{kMode, 0}, {kBatch, 3570, 0xC1}, {kStart}}, nullptr, 3570},
        {"3571 packets", {{kMode, 0}, {kBatch, 3571, 0xC1}, {kStart}}, "over 3570", 0},
        {"3571 packets without a closing one", {{kMode, 0}, {kBatch, 3571, 0}, {kStart}}, "over 3570", 0},
        {"X code 3 that is no closing packet",
         {{kMode, 0}, {kBatch, 10, 0xC4}, {kStart}},
         "not 0xC0 or 0xC1",
         0},
        {"a batch without its closing packet, then the stream end",
         {{kMode, 0}, {kBatch, 10, 0}, {kStart}, {kEnd}},
         "without its closing packet",
         10},
        {"a batch without its closing packet, then a new mode",
         {{kMode, 0}, {kBatch, 10, 0}, {kStart}, {kRaster}},
         "without its closing packet",
         10},
        {"a motion in two batches",
         {{kMode, 0}, {kBatch, 10, 0}, {kBatch, 10, 0xC1}, {kStart}, {kEnd}},
         nullptr,
         20},
        {"an open motion the halt abandons",
         {{kMode, 0}, {kBatch, 10, 0}, {kStart}, {kHalt}, {kEnd}},
         nullptr,
         10},
    };
    size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Echoed(kCmdHalt, 0));
        ASSERT_TRUE(Echoed(kCmdEndMoveStream, 0));
        uint32_t executedBeforeEnd = 0;  // a stream end resets the count
        for (const Step& step : c.steps) {
            switch (step.act) {
            case kMode: ASSERT_TRUE(Echoed(kCmdStreamMode, 1, step.value)); break;
            case kRaster: ASSERT_TRUE(Echoed(kCmdStreamModeOne, 0)); break;
            case kStart: ASSERT_TRUE(Echoed(kCmdStartMoves, 1, 1)); break;
            // The count is saved before the command goes out, because the stream end sets it back
            // to 0.
            case kEnd:
                executedBeforeEnd = simulator.ExecutedSteps();
                ASSERT_TRUE(Echoed(kCmdEndMoveStream, 0));
                break;
            case kHalt: ASSERT_TRUE(Echoed(kCmdHalt, 0)); break;
            case kBatch: {
                std::vector<MovePacket> packets(step.value, MakeMovePacket(kXStep, 480, 1, 1, 0, 0, 0));
                // Closing byte 0 leaves the motion open. Other values are sent as they stand, so
                // that 0xC4 can test a last packet that is not a valid closing one.
                if (step.closing != 0) packets.push_back(PlainClosingPacket(step.closing));
                ASSERT_TRUE(WriteMoves(packets));
                break;
            }
            }
        }
        // A case that finishes with the stream end is checked against the saved count; the others
        // can still ask the simulator.
        EXPECT_EQ(c.steps.back().act == kEnd ? executedBeforeEnd : simulator.ExecutedSteps(), c.executed);
        const std::vector<SimRefusal> refusals = simulator.Refusals();
        // Refusals pile up over the table, so a refusing case must add exactly one entry, and its
        // reason must name the rule that was broken.
        ASSERT_EQ(refusals.size(), refused + (c.refusal != nullptr ? 1 : 0));
        if (c.refusal == nullptr) continue;
        ++refused;
        EXPECT_EQ(refusals.back().command.opcode, 0) << "move data, not a command";
        EXPECT_NE(refusals.back().reason.find("move data"), std::string::npos) << refusals.back().reason;
        EXPECT_NE(refusals.back().reason.find(c.refusal), std::string::npos) << refusals.back().reason;
    }
}

TEST_F(StrictEngraverTest, MovesGoToTheSinkInsteadOfTheRecord) {
    simulator.SetMoveTiming(MoveTiming::kManualClock);
    std::vector<SimMove> sunk;
    simulator.SetMoveSink([&](const SimMove& m) { sunk.push_back(m); });
    ASSERT_TRUE(pipes.Open());
    ASSERT_TRUE(Echoed(kCmdStreamMode, 1));
    std::vector<MovePacket> packets(10, MakeMovePacket(0x40, 48000, 1, 1, 0, 0, 0));
    packets.push_back(PlainClosingPacket(kClosingCodeTwoBeam));
    moveBuffer = packets;
    MoveDataPipe moves(pipes, events);
    // WriteMoves cannot be used here: it waits for the packet to appear in the capture, and with a
    // sink move data is not kept there. The queue length of 11 shows instead that the engraver has
    // taken the batch.
    ASSERT_TRUE(moves.Write(moveBuffer.data(), moveBuffer.size()) && Complete(moves));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.QueuedMoves() == 11; }, 3000));
    ASSERT_TRUE(Echoed(kCmdStartMoves, 1));
    simulator.AdvanceClock(100);
    // Taken and run as before, handed over in order, and kept nowhere else.
    EXPECT_EQ(simulator.ExecutedSteps(), 10u);
    ASSERT_EQ(sunk.size(), 11u);
    // The sink gets the moves in the order they ran: index 9 is the tenth step, at X 10, and index
    // 10 the closing packet.
    EXPECT_EQ(sunk[9].x, 10);
    EXPECT_TRUE(sunk[10].closing);
    EXPECT_TRUE(simulator.Moves().empty());
    for (const CapturedPacket& p : simulator.Capture()) EXPECT_NE(p.pipe, kMovePipe);
}

TEST_F(StrictEngraverTest, SwitchedOffEngraverRefusesMotionAndLaser) {
    options.powerButton = true;
    // SetUp has already started the simulator with the earlier options; it is started again so
    // that the power button setting takes effect before the pipes open.
    ASSERT_TRUE(simulator.Start(options));
    ASSERT_TRUE(pipes.Open());
    EXPECT_FALSE(Echoed(kCmdStartMoves, 1));
    EXPECT_FALSE(Echoed(kCmdHomeXY, 0));
    EXPECT_FALSE(Echoed(kCmdPenCommandByte, 1, 3));
    EXPECT_TRUE(Echoed(kCmdReadParameter, 0, 0, kParamFocusOffset)) << "reads are answered";
    // WriteMoves succeeds although the packet is refused, because the engraver still reads and
    // captures it.
    ASSERT_TRUE(WriteMoves({MakeMovePacket(0x40, 480, 1, 1, 0, 96, 96)}));
    EXPECT_EQ(simulator.RefusedMovePackets(), 1u);
    // The three refused commands account for all the entries: the parameter read was answered, and
    // the refused move packet is counted separately.
    EXPECT_EQ(simulator.Refusals().size(), 3u);
    EXPECT_NE(simulator.Refusals()[0].reason.find("switched off"), std::string::npos);
    ASSERT_TRUE(Echoed(kCmdActivate, 0));
    // No stream mode has been set since the start, so one is needed before the moves can run.
    ASSERT_TRUE(Echoed(kCmdStreamMode, 1));
    EXPECT_TRUE(Echoed(kCmdStartMoves, 1));
    ASSERT_TRUE(WriteMoves({MakeMovePacket(0x40, 480, 1, 1, 0, 96, 96)}));
    EXPECT_TRUE(simulator.WaitUntil([](EngraverSimulator& e) { return e.ExecutedSteps() == 1; }, 3000));
    EXPECT_TRUE(simulator.Moves().back().laserOn);
    ASSERT_TRUE(Echoed(kCmdDeactivate, 0));
    EXPECT_FALSE(Echoed(kCmdHomeZ, 0));
}

TEST_F(StrictEngraverTest, HomingRunsOntoTheSwitchesUnlessOneIsDead) {
    ASSERT_TRUE(pipes.Open());
    // The head starts away from its home position, so that homing has to change both X and Y to
    // pass.
    simulator.SetHeadPosition(500, 700, 10, 0);
    simulator.SetHomePosition(128000, 0);
    simulator.SetZLimits(-4000, 400);
    simulator.SetTableProbe(300);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(Echoed(kCmdHomeXY, 0));
    ASSERT_TRUE(FreshReport(reader));
    EXPECT_EQ(GetLe32(reader.status.posX), 128000u);
    EXPECT_EQ(GetLe32(reader.status.posY), 0u);
    // Z is still 10, between the limits of -4000 and 400 and below the probe's 300, so all three
    // low bits are clear.
    EXPECT_EQ(reader.status.statusC & 7, 0) << "Z between its limits, off the table";
    ASSERT_TRUE(Echoed(kCmdHomeZ, 0));
    ASSERT_TRUE(FreshReport(reader));
    EXPECT_EQ(GetLe32(reader.status.posZ), 400u);
    // Homing took Z to the upper limit of 400, which is also past the probe's 300: bit 1 for the
    // limit and bit 4 for the probe make 5.
    EXPECT_EQ(reader.status.statusC & 7, 5) << "at the upper limit, the probe touching";
    // Z 350 lies between the probe's 300 and the limit of 400, so only the probe bit remains. X
    // also goes back to 0, which lets the last homing show whether that axis moves.
    simulator.SetHeadPosition(0, 0, 350, 0);
    ASSERT_TRUE(FreshReport(reader));
    EXPECT_EQ(reader.status.statusC & 7, 4) << "the probe touches the table";
    simulator.SetSwitchDead(EngraverSwitch::kTableProbe, true);
    ASSERT_TRUE(FreshReport(reader));
    EXPECT_EQ(reader.status.statusC & 7, 0) << "a dead probe never touches";
    // A dead home switch: the homing never ends, the axis stays.
    simulator.SetSwitchDead(EngraverSwitch::kHomeY, true);
    // The echo comes when homing ends, so with the Y switch dead it never comes, though X still
    // runs from 0 to its switch at 128000.
    EXPECT_FALSE(Echoed(kCmdHomeXY, 0));
    ASSERT_TRUE(FreshReport(reader));
    EXPECT_EQ(GetLe32(reader.status.posX), 128000u);
    EXPECT_EQ(GetLe32(reader.status.posY), 0u);
}

TEST_F(StrictEngraverTest, InfoBytesLensReferenceDoorsAndAir) {
    ASSERT_TRUE(pipes.Open());
    simulator.SetInfoBytes(1, 2, 3, 4);
    simulator.SetLensReference(90210);
    simulator.SetDoorOpen(EngraverDoor::kFront, true);
    simulator.SetAirPressureGood(false);
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(commands.Command(kCmdReadInfoBytes));
    ASSERT_TRUE(ReadReply(reader, kCmdReadInfoBytes));
    // The bytes are read by their offset in the raw report, where the middle two are swapped: 1,
    // 2, 3, 4 as set above arrive at offsets 23, 25, 24 and 26.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&reader.status);
    EXPECT_EQ(bytes[23], 1);  // info byte 0
    EXPECT_EQ(bytes[24], 3);  // info byte 2
    EXPECT_EQ(bytes[25], 2);  // info byte 1
    EXPECT_EQ(bytes[26], 4);  // info byte 4
    EXPECT_EQ(reader.status.doors, 1 << 3);
    // This bit is set when the air pressure is not good, so a clear bit is the normal state.
    EXPECT_NE(reader.status.statusA & 4, 0);
    ASSERT_TRUE(commands.Command(kCmdReadLensReference));
    ASSERT_TRUE(ReadReply(reader, kCmdReadLensReference));
    EXPECT_EQ(GetLe32(reader.status.replyValue), 90210u);
}

}  // namespace
}  // namespace klv
