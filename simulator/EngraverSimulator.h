#pragma once
// A stand-in engraver for tests and for running the control panel without a
// machine. It serves the device's three pipes as named pipes under one
// prefix, writes the registry values the link's discovery reads, answers
// commands as the engraver does and records what the laser did. It knows the
// link only by its wire formats; the two device requests no pipe carries
// (configuration query, re-enumeration) it answers through plain calls that a
// test may route the link's device control to.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Control/link/Packets.h"
#include "common/framework/CriticalSection.h"

namespace klv {

struct SimulatorOptions {
    std::wstring prefix = L"klvsim";
    std::wstring productId = L"0A12";
    std::wstring instanceId = L"5&1a2b3c&0&1";
    bool writeRegistry = true;
    bool connecting = true;  // serve connect reports until command 134
};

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
    int32_t x = 0, y = 0, z = 0, r = 0;  // head counts after the packet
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
    // Off (the default): moves run the moment they arrive. On: each move takes
    // its dwell, and reports show the steps done so far.
    void SetRealTimeMoves(bool realTime);
    void SetConnecting(bool connecting);  // serve connect reports (ends with command 134)
    void SetReplyValue(uint8_t opcode, uint32_t value);
    void SendDeviceMessage(uint8_t code, uint16_t value);  // front-panel message, once
    void StallReports(bool stalled);                       // no report is sent while set
    void StallWrites(int pipe, bool stalled);              // pipe 1 or 2 is not read while set
    void SetConfigurationDescriptor(const std::vector<uint8_t>& bytes, bool queryWorks);
    void SetReenumerateResult(bool ok);

    // What happened.
    std::vector<CapturedPacket> Capture() const;
    std::vector<SimCommand> Commands() const;
    std::vector<SimMove> Moves();
    std::vector<LaserEvent> LaserEvents();
    uint32_t ExecutedSteps();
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
    bool NextReport(std::vector<uint8_t>& report);
    void OnCommand(const uint8_t* bytes, size_t count);
    void OnMoves(const uint8_t* bytes, size_t count);
    uint32_t ReplyValue(const SimCommand& command);
    StatusPacket LiveStatus();
    void Execute(const MovePacket& packet);
    void RunDueMoves();

    mutable CriticalSection lock_;
    std::vector<Server*> servers_;
    HANDLE stop_ = nullptr;

    StatusPacket status_ = {};
    ConnectReport connect_ = {};
    DWORD reportLength_ = kStatusReportBytes;
    bool connecting_ = true;
    bool reportsStalled_ = false;
    bool writesStalled_[3] = {};
    std::vector<std::vector<uint8_t>> replies_;
    std::map<uint8_t, uint32_t> replyOverrides_;
    std::map<uint32_t, uint32_t> parameters_;
    uint8_t message_[3] = {};
    int32_t head_[4] = {};
    bool laserOn_ = false;
    uint32_t steps_ = 0;
    bool realTime_ = false;
    std::vector<MovePacket> queued_;  // real-time moves not yet run
    double queueDue_ = 0;             // when the next queued move ends, in ms

    std::vector<CapturedPacket> capture_;
    std::vector<SimCommand> commands_;
    std::vector<SimMove> moves_;
    std::vector<LaserEvent> laser_;

    std::vector<uint8_t> descriptor_;
    bool queryWorks_ = true;
    bool reenumerateOk_ = true;
    int reenumerateCalls_ = 0;
};

}  // namespace klv
