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

// The link's real discovery and open code against the simulator's pipes.
class UsbLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) io->state = kIoIdle;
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
        const DWORD start = GetTickCount();
        while (!channel.IsComplete()) {
            if (GetTickCount() - start > timeoutMs) return false;
            SleepEx(1, TRUE);
        }
        return true;
    }
    // Reads status reports until one answers `opcode`.
    bool ReadReply(StatusReader& reader, uint8_t opcode) {
        for (int i = 0; i < 50; ++i) {
            reader.SetIdle();
            if (!reader.RequestRead() || !Complete(reader)) return false;
            if (reader.status.replyCode == opcode) return true;
        }
        return false;
    }

    // Queues Z steps of one code and dwell on an engraver that runs them in
    // real time; true once the write has completed in full.
    bool QueueRealTimeZSteps(uint8_t code, uint32_t count, uint32_t dwellNs) {
        simulator.SetRealTimeMoves(true);
        const std::vector<uint8_t> data(count, code);
        const std::vector<uint32_t> dwells(count, dwellNs);
        moveBuffer.assign(2 * size_t(count) + 1, MovePacket{});
        const ZStepBatch batch = EncodeZStepPackets(data.data(), dwells.data(), 0, count, {},
                                                    moveBuffer.data(), moveBuffer.size());
        MoveDataPipe moves(pipes, events);
        return batch.ok && moves.WriteRetryingOnce(moveBuffer.data(), batch.packets, 500, false) &&
               Complete(moves) && moves.LastWriteInFull();
    }

    SimulatorOptions options;
    EngraverSimulator simulator;
    SimulatedDeviceControl deviceControl{simulator};
    std::vector<MovePacket> moveBuffer;  // outlives the writes that send it
    UsbPipes pipes;
    CommandEvents events;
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
    pipes.Close();
    EXPECT_EQ(pipes.statusPipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(pipes.commandPipe, INVALID_HANDLE_VALUE);
}

TEST_F(UsbLinkTest, OverlongInstanceIsCutAndItsLinkNotFound) {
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
    std::vector<uint8_t> descriptor(32, 0);
    descriptor[0] = 9;
    descriptor[18] = 7;
    struct Case {
        uint16_t packetSize;
        size_t bytes;
        bool works;
        bool highSpeed;
    };
    const Case cases[] = {{512, 32, true, true},
                          {64, 32, true, false},
                          {512, 32, false, false},
                          {512, 0, true, false},
                          {512, 29, true, false}};
    for (const Case& c : cases) {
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
    EXPECT_EQ(simulator.ReenumerateCalls(), 2);
}

TEST_F(UsbLinkTest, ConnectReportsUntilTheEndOfConnecting) {
    simulator.SetConnecting(true);
    simulator.EditConnectReport([](ConnectReport& r) {
        r.modelCode = 50;
        PutLe32(r.focalReference, 123456);
    });
    ASSERT_TRUE(pipes.Open());
    StatusReader reader(pipes, events);
    ASSERT_TRUE(reader.RequestConnectRead());
    ASSERT_TRUE(Complete(reader));
    EXPECT_EQ(StatusIo().transferred, sizeof(ConnectReport));
    EXPECT_EQ(reader.connect.modelCode, 50);
    EXPECT_EQ(GetLe32(reader.connect.focalReference), 123456u);

    CommandPipe commands(pipes, events);
    ASSERT_TRUE(commands.Command(kCmdIdle));
    EXPECT_TRUE(ReadReply(reader, kCmdIdle));  // a status report now
}

TEST_F(UsbLinkTest, ShortStatusReportsLeaveTheHeadPositionZero) {
    simulator.SetReportLength(kShortStatusReportBytes);
    ASSERT_TRUE(pipes.Open());
    StatusReader reader(pipes, events);
    reader.readLength = kShortStatusReportBytes;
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
    clock.Advance(20000);
    EXPECT_FALSE(reader.RequestRead());
    EXPECT_TRUE(reader.IsPending());
    clock.Advance(1);
    simulator.StallReports(false);
    ASSERT_TRUE(reader.RequestRead());
    EXPECT_EQ(reader.StartTick(), clock.now);
    ASSERT_TRUE(Complete(reader));
}

TEST_F(UsbLinkTest, ClosedPipesStartNothing) {
    StatusReader reader(pipes, events);
    MoveDataPipe moves(pipes, events);
    CommandPipe commands(pipes, events);
    const MovePacket packet = PlainClosingPacket(kClosingCodeTwoBeam);
    EXPECT_FALSE(reader.RequestRead());
    EXPECT_FALSE(reader.RequestConnectRead());
    EXPECT_FALSE(moves.Write(&packet, 1));
    EXPECT_FALSE(commands.Command(kCmdHomeZ));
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
    EXPECT_EQ(MoveDataPipe::WritesInFlight(), 1);
    ASSERT_TRUE(Complete(moves));
    EXPECT_TRUE(moves.LastWriteInFull());
    EXPECT_EQ(MoveDataPipe::WritesInFlight(), 0);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Moves().size() == 11; }, 3000));
    const std::vector<SimMove> recorded = simulator.Moves();
    EXPECT_EQ(recorded.back().z, 10);
    EXPECT_TRUE(recorded.back().closing);
    EXPECT_EQ(simulator.ExecutedSteps(), 10u);
    EXPECT_TRUE(simulator.LaserEvents().empty());
}

TEST_F(UsbLinkTest, RealTimeEngraverReportsStepsAsTheirDwellsPass) {
    ASSERT_TRUE(pipes.Open());
    ASSERT_TRUE(QueueRealTimeZSteps(2, 100, 1000000));  // Z down, 1 ms each
    StatusReader reader(pipes, events);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() > 0; }, 3000));
    EXPECT_LT(simulator.ExecutedSteps(), 100u);
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() == 100; }, 3000));
    for (int i = 0; i < 2; ++i) {  // the first report may have been built before
        reader.SetIdle();
        ASSERT_TRUE(reader.RequestRead());
        ASSERT_TRUE(Complete(reader));
    }
    EXPECT_EQ(GetLe32(reader.status.replyValue), 100u);
    EXPECT_EQ(GetLe32(reader.status.posZ), uint32_t(-100));
    EXPECT_NE(reader.status.statusB & 4, 0);
}

TEST_F(UsbLinkTest, HaltAbandonsTheQueuedMovesAndReportsWhereTheHeadStopped) {
    ASSERT_TRUE(pipes.Open());
    ASSERT_TRUE(QueueRealTimeZSteps(1, 400, 10000000));  // Z up, 10 ms each
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.ExecutedSteps() > 0; }, 3000));
    CommandPipe commands(pipes, events);
    StatusReader reader(pipes, events);
    ASSERT_TRUE(commands.Command(kCmdHalt));
    ASSERT_TRUE(ReadReply(reader, kCmdHalt));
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
    SleepEx(50, TRUE);
    EXPECT_TRUE(moves.IsPending());
    EXPECT_FALSE(moves.LastWriteInFull());
    simulator.StallWrites(kMovePipe, false);
    ASSERT_TRUE(Complete(moves));
    EXPECT_TRUE(moves.LastWriteInFull());
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return !s.LaserEvents().empty(); }, 3000));
    EXPECT_TRUE(simulator.LaserEvents()[0].on);
    EXPECT_EQ(simulator.LaserEvents()[0].x, 1);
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
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Commands().size() == 4; }, 3000));
    const SimCommand last = simulator.Commands().back();
    EXPECT_EQ(last.opcode, kCmdFrontPanelRecord);
    EXPECT_EQ(last.data, std::vector<uint8_t>(record, record + 5));
    EXPECT_EQ(simulator.Capture().back().bytes.size(), 15u);
}

TEST_F(UsbLinkTest, CommandWaitingForThePreviousOneLeavesItIntact) {
    simulator.StallWrites(kCommandPipe, true);
    ASSERT_TRUE(pipes.Open());
    clock.autoStep = 5;
    CommandPipe commands(pipes, events, clock);
    EXPECT_FALSE(commands.CommandByte(kCmdSetModelCode, 50));  // still on its way
    clock.onSleep = [this] { simulator.StallWrites(kCommandPipe, false); };
    EXPECT_TRUE(commands.CommandWord(kCmdPanelLanguage, 3));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return s.Commands().size() == 2; }, 3000));
    const std::vector<SimCommand> seen = simulator.Commands();
    EXPECT_EQ(seen[0].opcode, kCmdSetModelCode);
    EXPECT_EQ(seen[0].param1, 50u);
    EXPECT_EQ(seen[1].opcode, kCmdPanelLanguage);
    EXPECT_EQ(seen[1].param1, 3u);
}

struct TimeoutProbe {
    UsbPipes* pipes = nullptr;
    int calls = 0;
    int exchanges = 0;
};

TEST_F(UsbLinkTest, StalledCommandIsReportedAndTheTimeoutCancelsAllPipes) {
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

    // While the write hangs: jog steps are dropped, a data exchange is served,
    // other requests are raised again for the caller's own loop.
    SignalCommandEvent(kCmdEvStepLeft);
    SignalCommandEvent(kCmdEvStepZUp);
    SignalCommandEvent(kCmdEvDataExchange);
    EXPECT_FALSE(commands.Command(kCmdHomeZ));
    EXPECT_TRUE(commands.IsPending());
    EXPECT_EQ(probe.exchanges, 1);
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvStepZUp));
    EXPECT_EQ(events.Wait(0), DWORD(WAIT_TIMEOUT));

    const DWORD before = clock.now;
    EXPECT_FALSE(commands.Command(kCmdRedDotOn));
    EXPECT_GE(clock.now - before, kCommandLeaveLimitMs);
    EXPECT_EQ(probe.calls, 1);
    for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) EXPECT_EQ(io->state, kIoComplete);

    // The command that timed out left nothing half-sent behind.
    EXPECT_EQ(simulator.Commands().size(), 0u);
    // Once the engraver reads again the link carries on.
    simulator.StallWrites(kCommandPipe, false);
    clock.autoStep = 0;
    EXPECT_TRUE(commands.Command(kCmdRedDotOff));
    ASSERT_TRUE(simulator.WaitUntil([](EngraverSimulator& s) { return !s.Commands().empty(); }, 3000));
    EXPECT_EQ(simulator.Commands().back().opcode, kCmdRedDotOff);
    EXPECT_EQ(simulator.Commands().size(), 1u);
}

}  // namespace
}  // namespace klv
