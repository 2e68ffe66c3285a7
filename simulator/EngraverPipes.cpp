// The engraver's side of the USB link: its three pipes served as named pipes
// (reports out on the first, move data and commands in on the others), the
// registry entries the link's discovery reads, and the two device requests
// no pipe carries. What the engraver does with what arrives is the model's.
#include <cstring>

#include "Control/link/DeviceDiscovery.h"
#include "simulator/EngraverSimulator.h"

namespace klv {

namespace {

constexpr DWORD kMaxMessageBytes = 1 << 20;

// A high-speed device: configuration, interface, two bulk endpoints of 512.
std::vector<uint8_t> HighSpeedDescriptor() {
    std::vector<uint8_t> d = {9, 2, 32, 0, 1,    1, 0, 0x80, 50, 9, 4, 0,    0, 2, 0xFF, 0,
                              0, 0, 7,  5, 0x81, 2, 0, 2,    0,  7, 5, 0x02, 2, 0, 2,    0};
    return d;
}

bool SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace

struct EngraverSimulator::Server {
    EngraverSimulator* owner = nullptr;
    int pipe = 0;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE thread = nullptr;
    HANDLE ioEvent = nullptr;
};

bool WriteDriverEnumValue(const std::wstring& value) {
    return SetString(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\KlvPrint\\Enum", L"0", value);
}

bool WriteDeviceLink(const std::wstring& productId, const std::wstring& instanceId,
                     const std::wstring& prefix) {
    const std::u16string key = DeviceParametersKey(
        UsbVendorId(), reinterpret_cast<const char16_t*>(productId.c_str()),
        std::u16string(reinterpret_cast<const char16_t*>(instanceId.c_str()), instanceId.size()));
    return SetString(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(key.c_str()), L"SymbolicName",
                     L"\\??\\pipe\\" + prefix);
}

EngraverSimulator::EngraverSimulator() : descriptor_(HighSpeedDescriptor()) {
    status_.autoInputs = kIdleAutoInputs;
}

EngraverSimulator::~EngraverSimulator() { Stop(); }

bool EngraverSimulator::Start(const SimulatorOptions& options) {
    Stop();
    if (options.writeRegistry) {
        const std::wstring enumValue = std::wstring(L"USB\\Vid_") +
                                       reinterpret_cast<const wchar_t*>(UsbVendorId()) + L"&Pid_" +
                                       options.productId + L"\\" + options.instanceId;
        if (!WriteDriverEnumValue(enumValue) ||
            !WriteDeviceLink(options.productId, options.instanceId, options.prefix))
            return false;
    }
    {
        ScopedLock guard(lock_);
        connecting_ = options.connecting;
        powerButton_ = options.powerButton;
    }
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        ScopedLock guard(lock_);
        freshReport_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        reportGone_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    static const wchar_t* const kNames[] = {L"PIPE00", L"PIPE01", L"PIPE02"};
    for (int pipe = 0; pipe < 3; ++pipe) {
        const std::wstring name = L"\\\\.\\pipe\\" + options.prefix + L"\\" + kNames[pipe];
        // No buffering: a report write completes only when the link reads it,
        // and a stalled pipe holds the link's write pending.
        const DWORD direction = pipe == 0 ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
        auto* server = new Server;
        server->owner = this;
        server->pipe = pipe;
        server->handle =
            CreateNamedPipeW(name.c_str(), direction | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
        server->ioEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        servers_.push_back(server);
        if (server->handle == INVALID_HANDLE_VALUE) {
            Stop();
            return false;
        }
    }
    for (Server* server : servers_)
        server->thread = CreateThread(nullptr, 0, ServeThread, server, 0, nullptr);
    return true;
}

void EngraverSimulator::Stop() {
    if (stop_ != nullptr) SetEvent(stop_);
    for (Server* server : servers_) {
        if (server->thread != nullptr) {
            WaitForSingleObject(server->thread, INFINITE);
            CloseHandle(server->thread);
        }
        if (server->handle != INVALID_HANDLE_VALUE) CloseHandle(server->handle);
        if (server->ioEvent != nullptr) CloseHandle(server->ioEvent);
        delete server;
    }
    servers_.clear();
    if (stop_ != nullptr) CloseHandle(stop_);
    stop_ = nullptr;
    ScopedLock guard(lock_);
    if (freshReport_ != nullptr) CloseHandle(freshReport_);
    freshReport_ = nullptr;
    if (reportGone_ != nullptr) CloseHandle(reportGone_);
    reportGone_ = nullptr;
    reportWriting_ = false;
}

DWORD WINAPI EngraverSimulator::ServeThread(void* context) {
    auto* server = static_cast<Server*>(context);
    while (server->owner->Connect(*server)) {
        if (server->pipe == 0)
            server->owner->ServeReports(*server);
        else
            server->owner->ServeWrites(*server);
        DisconnectNamedPipe(server->handle);
    }
    return 0;
}

namespace {

// Waits for an overlapped operation or the stop event; on stop the operation
// is cancelled and awaited so that its buffer may go. The stop comes first,
// so that a link that keeps the pipe busy cannot keep a stopping server
// serving: the loops below look at the stop event nowhere else.
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, DWORD& transferred, DWORD& error) {
    HANDLE waits[2] = {stop, overlapped.hEvent};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        CancelIo(pipe);
        GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
        error = ERROR_OPERATION_ABORTED;
        return false;
    }
    error = GetOverlappedResult(pipe, &overlapped, &transferred, FALSE) ? 0 : GetLastError();
    return true;
}

bool Stopped(HANDLE stop) { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }

}  // namespace

bool EngraverSimulator::Connect(Server& server) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = server.ioEvent;
    ResetEvent(server.ioEvent);
    if (ConnectNamedPipe(server.handle, &overlapped)) return !Stopped(stop_);
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return !Stopped(stop_);
    if (error != ERROR_IO_PENDING) return false;
    DWORD transferred = 0, result = 0;
    return Finish(server.handle, overlapped, stop_, transferred, result) && result == 0;
}

// Each pipe operation is a round trip through the system (a Wine server
// request under Wine), and a report is served every few milliseconds of a
// fast clock: the loops make no call they can do without. ReadFile and
// WriteFile reset the operation's event as they start.
void EngraverSimulator::ServeReports(Server& server) {
    std::vector<uint8_t> report;
    for (;;) {
        Echo echo;
        uint8_t message[3];
        if (!NextReport(report, echo, message)) {
            HANDLE waits[2] = {stop_, freshReport_};
            if (WaitForMultipleObjects(2, waits, FALSE, 1) == WAIT_OBJECT_0) return;
            continue;
        }
        // Whichever way it goes, a command waiting for this report to go
        // is let through.
        struct Gone {
            EngraverSimulator& engraver;
            ~Gone() { engraver.ReportGone(); }
        } gone{*this};
        OVERLAPPED overlapped = {};
        overlapped.hEvent = server.ioEvent;
        if (!WriteFile(server.handle, report.data(), static_cast<DWORD>(report.size()), nullptr,
                       &overlapped) &&
            GetLastError() != ERROR_IO_PENDING)
            return;
        DWORD transferred = 0, error = 0;
        HANDLE waits[3] = {stop_, overlapped.hEvent, freshReport_};
        if (WaitForMultipleObjects(3, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 2) {
            // Stale before the link took it: withdrawn and written afresh,
            // unless the link read it meanwhile.
            CancelIo(server.handle);
            if (!GetOverlappedResult(server.handle, &overlapped, &transferred, TRUE)) {
                if (GetLastError() != ERROR_OPERATION_ABORTED) return;
                Unsent(echo, message);
                continue;
            }
        } else if (!Finish(server.handle, overlapped, stop_, transferred, error) || error != 0) {
            return;
        }
        ScopedLock guard(lock_);
        capture_.push_back({0, report});
    }
}

void EngraverSimulator::SetMoveRead(const OVERLAPPED* read) {
    ScopedLock guard(lock_);
    moveRead_ = read;
}

void EngraverSimulator::AwaitMovesRead() {
    // Bounded: a read that never comes to be queued (the simulator stopping)
    // holds no command up for long.
    constexpr DWORD kMovesReadLimitMs = 2000;
    const DWORD began = GetTickCount();
    for (;;) {
        bool readNotQueued;
        {
            ScopedLock guard(lock_);
            readNotQueued = moveRead_ != nullptr && HasOverlappedIoCompleted(moveRead_);
        }
        if (!readNotQueued || GetTickCount() - began >= kMovesReadLimitMs) return;
        Sleep(0);
    }
}

void EngraverSimulator::ServeWrites(Server& server) {
    std::vector<uint8_t> message(kMaxMessageBytes);
    for (;;) {
        bool stalled;
        {
            ScopedLock guard(lock_);
            stalled = writesStalled_[server.pipe];
        }
        if (stalled) {
            if (WaitForSingleObject(stop_, 1) == WAIT_OBJECT_0) return;
            continue;
        }
        size_t used = 0;
        DWORD error = ERROR_MORE_DATA;
        // A command is read in two parts: its first byte, while the link's
        // write is still under way, tells the engraver that a command is
        // coming, so that no report leaves before it is taken.
        const bool command = server.pipe == kCommandPipe;
        // Outlives the reads: the command thread may look at it until the
        // moves it read are queued.
        OVERLAPPED overlapped = {};
        while (error == ERROR_MORE_DATA && used < message.size()) {
            overlapped = {};
            overlapped.hEvent = server.ioEvent;
            DWORD transferred = 0;
            const DWORD part = command && used == 0 ? 1 : static_cast<DWORD>(message.size() - used);
            if (used == 1 && command) CommandArriving();
            if (!command) {
                overlapped.Internal = STATUS_PENDING;  // not taken until the read says so
                SetMoveRead(&overlapped);
            }
            if (!ReadFile(server.handle, message.data() + used, part, nullptr, &overlapped)) {
                const DWORD started = GetLastError();
                if (started != ERROR_IO_PENDING && started != ERROR_MORE_DATA) {
                    if (!command) SetMoveRead(nullptr);
                    return;
                }
            }
            const bool finished = Finish(server.handle, overlapped, stop_, transferred, error);
            if (!finished && !command) SetMoveRead(nullptr);
            if (!finished) return;
            used += transferred;
        }
        if (error != 0) {
            if (command) CommandTaken();
            if (!command) SetMoveRead(nullptr);
            return;  // the link closed the pipe
        }
        if (command) {
            AwaitMovesRead();
            OnCommand(message.data(), used);
            CommandTaken();
        } else {
            OnMoves(message.data(), used);
            SetMoveRead(nullptr);
        }
        ScopedLock guard(lock_);
        size_t& left = writesBeforeStall_[server.pipe];
        if (left != 0 && --left == 0) writesStalled_[server.pipe] = true;
    }
}

void EngraverSimulator::SetConfigurationDescriptor(const std::vector<uint8_t>& bytes, bool queryWorks) {
    ScopedLock guard(lock_);
    descriptor_ = bytes;
    queryWorks_ = queryWorks;
}

void EngraverSimulator::SetReenumerateResult(bool ok) {
    ScopedLock guard(lock_);
    reenumerateOk_ = ok;
}

int EngraverSimulator::ReenumerateCalls() const {
    ScopedLock guard(lock_);
    return reenumerateCalls_;
}

bool EngraverSimulator::QueryConfiguration(HANDLE, BYTE* buffer, DWORD capacity, DWORD* returned) {
    ScopedLock guard(lock_);
    if (!queryWorks_) return false;
    const DWORD size = static_cast<DWORD>(descriptor_.size() < capacity ? descriptor_.size() : capacity);
    if (size != 0) std::memcpy(buffer, descriptor_.data(), size);
    if (returned != nullptr) *returned = size;
    return true;
}

bool EngraverSimulator::Reenumerate() {
    ScopedLock guard(lock_);
    ++reenumerateCalls_;
    return reenumerateOk_;
}

}  // namespace klv
