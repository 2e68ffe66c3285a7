#pragma once
// The engraver the control panel's link tests connect to: the simulator as
// a model 12 without a rotary fixture, and the wait until the connection
// reports the machine idle with its doors closed.
#include <windows.h>

#include <string>

#include "Control/link/win/PipeChannel.h"
#include "Control/panel/win/EngraverLink.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"
#include "simulator/EngraverSimulator.h"

namespace klv::test {

constexpr int32_t kLinkTestModel = 12;

// Starts the simulator under a name no other run of the test program uses.
inline bool StartLinkTestEngraver(EngraverSimulator& simulator, const wchar_t* name) {
    for (IoState* io : {&StatusIo(), &MoveIo(), &CommandIo()}) io->state = kIoIdle;
    static int run = 0;
    SimulatorOptions options;
    options.prefix = name + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++run);
    options.productId = L"00a5";
    if (!simulator.Start(options)) return false;
    simulator.EditConnectReport([](ConnectReport& r) { r.modelCode = kLinkTestModel; });
    simulator.EditStatus([](StatusPacket& s) { s.statusC |= 0x08; });  // no rotary fixture
    return true;
}

// One look at the connection: the machine idle, the doors reported closed.
// Not to be asked too often: a parked machine thread reads no status.
inline bool LinkReady(EngraverLink& link) {
    Sleep(300);
    if (!link.SyncMachine()) return false;
    const bool ready = link.Snapshot().machineState == kStateIdle &&
                       SessionProbe(*link.Session()).Read().report.doors.AllClosed();
    link.ReleaseMachine();
    return ready;
}

}  // namespace klv::test
