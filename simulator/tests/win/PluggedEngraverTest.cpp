// The stand-in engraver as a USB device: what the control panel sees of its
// arrival and removal, its answer to the driver's configuration query, the
// burn record it leaves and the commands it takes.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/link/DeviceDiscovery.h"
#include "Control/link/win/UsbPipes.h"
#include "Control/panel/EngraverConnection.h"
#include "simulator/program/BurnRecord.h"
#include "simulator/program/ConsoleCommands.h"
#include "simulator/program/DeviceNotice.h"
#include "simulator/program/DeviceRequests.h"
#include "simulator/program/PluggedEngraver.h"

namespace klv::sim {
namespace {

constexpr wchar_t kWatcherClass[] = L"KlvDeviceWatcherTest";

// What a watching window was told, as the control panel reads it.
struct Notice {
    WPARAM event = 0;
    bool engraver = false;  // the panel's own test of the broadcast
    std::wstring name;
};
std::vector<Notice> gNotices;

LRESULT CALLBACK WatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DEVICECHANGE) return DefWindowProcW(window, message, wParam, lParam);
    const auto* header = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
    DeviceBroadcastFields fields;
    fields.size = header->dbcc_size;
    fields.deviceType = header->dbcc_devicetype;
    fields.classId.data1 = header->dbcc_classguid.Data1;
    fields.classId.data2 = header->dbcc_classguid.Data2;
    fields.classId.data3 = header->dbcc_classguid.Data3;
    for (int i = 0; i < 8; ++i) fields.classId.data4[i] = header->dbcc_classguid.Data4[i];
    fields.name = reinterpret_cast<const char16_t*>(header->dbcc_name);
    fields.nameChars =
        (header->dbcc_size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) / sizeof(wchar_t);
    gNotices.push_back({wParam, IsEngraverDevicePath(fields, UsbVendorId()), header->dbcc_name});
    return TRUE;
}

class PluggedEngraverTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNotices.clear();
        WNDCLASSW c{};
        c.lpfnWndProc = WatcherProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = kWatcherClass;
        RegisterClassW(&c);
        window_ =
            CreateWindowW(kWatcherClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, c.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        options_.device.prefix = L"klvplug" + std::to_wstring(GetCurrentProcessId());
        options_.device.productId = L"00c5";
        options_.watchers = {kWatcherClass};
    }
    void TearDown() override { DestroyWindow(window_); }

    HWND window_ = nullptr;
    PlugOptions options_;
};

bool FindsEngraver(std::wstring& productId) {
    UsbPipes pipes;
    wchar_t instance[kDevicePathChars] = {};
    if (!pipes.FindDevice(instance, kDevicePathChars)) return false;
    productId = pipes.productId;
    return true;
}

TEST_F(PluggedEngraverTest, ArrivalAndRemovalAreTheUsbStacks) {
    PluggedEngraver engraver;
    std::string error;
    ASSERT_TRUE(engraver.Plug(options_, error)) << error;
    EXPECT_EQ(engraver.ArrivalAnswers(), 1);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
    EXPECT_TRUE(gNotices[0].engraver);
    EXPECT_EQ(gNotices[0].name, DeviceInterfaceName(L"00c5", options_.device.instanceId));
    // Found through the enumeration keys, as the control panel finds it.
    std::wstring productId;
    ASSERT_TRUE(FindsEngraver(productId));
    EXPECT_EQ(productId, L"00c5");
    UsbPipes pipes;
    EXPECT_TRUE(pipes.Open());
    pipes.Close();

    EXPECT_EQ(engraver.Unplug(), 1);
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[1].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_TRUE(gNotices[1].engraver);
    // Gone from the registry and from the pipes.
    EXPECT_FALSE(FindsEngraver(productId));
    EXPECT_FALSE(pipes.Open());
    EXPECT_EQ(engraver.Unplug(), 0);  // pulled out once
}

TEST_F(PluggedEngraverTest, TheInterfaceNameCarriesTheVendorProductAndInstance) {
    const std::wstring name = DeviceInterfaceName(L"00e5", L"5&1a2b3c&0&1");
    const std::wstring vendor(reinterpret_cast<const wchar_t*>(UsbVendorId()));
    EXPECT_EQ(name,
              L"\\\\?\\USB#Vid_" + vendor + L"&Pid_00e5#5&1a2b3c&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
}

TEST_F(PluggedEngraverTest, TheConfigurationQueryIsTheEngraversToAnswer) {
    PluggedEngraver engraver;
    std::string error;
    ASSERT_TRUE(engraver.Plug(options_, error)) << error;
    BYTE descriptor[kDescriptorCapacity] = {};
    DWORD returned = 0;
    ASSERT_TRUE(AskConfiguration(options_.device.prefix, descriptor, sizeof descriptor, &returned));
    EXPECT_TRUE(IsHighSpeedDescriptor(descriptor, returned));
    // A device that does not answer the query is not made to.
    engraver.Engraver().SetConfigurationDescriptor({9, 2}, false);
    EXPECT_FALSE(AskConfiguration(options_.device.prefix, descriptor, sizeof descriptor, &returned));
    engraver.Unplug();
    EXPECT_FALSE(AskConfiguration(options_.device.prefix, descriptor, sizeof descriptor, &returned));
}

// One control panel after another asks while the engraver stays plugged in
// (a console lock ends one, the session watcher starts the next). An asker
// that keeps the pipe a moment after its answer lets go while the engraver
// already waits for that: the next asker is answered all the same.
TEST_F(PluggedEngraverTest, EveryAskerInTurnIsAnsweredAlsoOneThatLetsGoLate) {
    constexpr DWORD kHeldAfterAnswerMs = 200;
    constexpr int kAskers = 3;
    PluggedEngraver engraver;
    std::string error;
    ASSERT_TRUE(engraver.Plug(options_, error)) << error;
    const std::wstring name = L"\\\\.\\pipe\\" + options_.device.prefix + L"\\" + kDeviceRequestPipe;
    for (int asker = 0; asker < kAskers; ++asker) {
        ASSERT_TRUE(WaitNamedPipeW(name.c_str(), 2000)) << "asker " << asker << " finds no engraver to ask";
        UniqueHandle pipe(
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(pipe) << "asker " << asker;
        DWORD mode = PIPE_READMODE_MESSAGE;
        ASSERT_TRUE(SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr));
        uint8_t answer[kDescriptorCapacity + 1] = {};
        DWORD got = 0;
        ASSERT_TRUE(TransactNamedPipe(pipe.Get(), const_cast<uint8_t*>(&kRequestConfiguration), 1, answer,
                                      sizeof answer, &got, nullptr))
            << "asker " << asker;
        EXPECT_EQ(answer[0], kAnswerOk) << "asker " << asker;
        Sleep(kHeldAfterAnswerMs);
    }
    BYTE descriptor[kDescriptorCapacity] = {};
    DWORD returned = 0;
    EXPECT_TRUE(AskConfiguration(options_.device.prefix, descriptor, sizeof descriptor, &returned));
}

// A homed engraver stands at its home: the right end of its X travel (where
// the control panel parks the head) and the top of its Y travel. There the
// connect's 200-mil back-off leaves its X count inside the travel; at count 0
// (its left end, where no homed engraver stands) it went below zero, which no
// engraver's counter reports. Homed without its travel it does not plug in.
TEST_F(PluggedEngraverTest, AHomedEngraverStandsAtTheRightEndOfItsTravel) {
    PluggedEngraver engraver;
    std::string error;
    options_.homed = true;
    EXPECT_FALSE(engraver.Plug(options_, error));
    EXPECT_NE(error, "");
    options_.fieldWidthMils = 36000;
    ASSERT_TRUE(engraver.Plug(options_, error)) << error;
    int32_t counts[4] = {};
    engraver.Engraver().HeadPosition(counts);
    constexpr int32_t kCountsPerMil = 8;
    EXPECT_EQ(counts[0], 36000 * kCountsPerMil);
    EXPECT_EQ(counts[1], 0);
    EXPECT_GE(counts[0] - 200 * kCountsPerMil, 0);  // after the back-off
    // The program's "head" says the same.
    EXPECT_EQ(RunConsoleCommand(engraver, "head"),
              "ok head x=288000 y=0 z=" + std::to_string(counts[2]) + " r=" + std::to_string(counts[3]));
}

TEST_F(PluggedEngraverTest, CommandsAreAnsweredOneLineEach) {
    PluggedEngraver engraver;
    std::string error;
    ASSERT_TRUE(engraver.Plug(options_, error)) << error;
    EXPECT_EQ(RunConsoleCommand(engraver, "key start"), "ok key");
    EXPECT_EQ(RunConsoleCommand(engraver, "report"),
              "report connected=0 started=0 queued=0 steps=0 laser=0 halts=0 commands=0 reports=0 "
              "positionings=0 refused=0 idle=0.0 idles=0");
    EXPECT_EQ(RunConsoleCommand(engraver, "jump"), "error unknown command: jump");
    EXPECT_EQ(RunConsoleCommand(engraver, "remove"), "ok removed, 1 windows told");
    EXPECT_EQ(RunConsoleCommand(engraver, "key pause"), "error the engraver is not plugged in");
}

TEST(BurnRecord, ReadsBackWhatWasWrittenAndRefusesACutRecord) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path =
        std::wstring(folder) + L"klv-burns-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    BurnRecord written;
    written.movePackets = 5000000000ull;
    written.dwellUnits = 48000000ull * 130;
    written.burns = {{-8, 16, 480, 960}, {2147483647, -2147483647 - 1, 0, 65535}};
    ASSERT_TRUE(WriteBurnRecord(path, written));
    BurnRecord read;
    ASSERT_TRUE(ReadBurnRecord(path, read));
    EXPECT_EQ(read.movePackets, written.movePackets);
    EXPECT_EQ(read.dwellUnits, written.dwellUnits);
    ASSERT_EQ(read.burns.size(), 2u);
    EXPECT_EQ(read.burns[1].x, 2147483647);
    EXPECT_EQ(read.burns[1].y, -2147483647 - 1);
    EXPECT_EQ(read.burns[0].dwell, 960u);
    // One byte short: the count no longer fits.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, -1, nullptr, FILE_END);
    SetEndOfFile(file);
    CloseHandle(file);
    EXPECT_FALSE(ReadBurnRecord(path, read));
    EXPECT_TRUE(read.burns.empty());
    DeleteFileW(path.c_str());
    EXPECT_FALSE(ReadBurnRecord(path, read));
}

}  // namespace
}  // namespace klv::sim
