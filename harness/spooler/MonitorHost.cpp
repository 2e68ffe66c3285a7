// The monitor host: loads the port monitor as the spooler does, hands it the
// transceive calls of this process, and serves those of other processes
// (the control panel's "Acknowledge") through a named pipe.
#include <cstddef>
#include <cstring>
#include <memory>

#include "common/base/Thread.h"
#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/SpoolerState.h"

namespace klv::spooler {
namespace {

constexpr wchar_t kPipeVariable[] = L"KLV_SPOOLER_PIPE";
// The most data one call carries through the pipe in either direction: longer input is refused,
// longer output is cut.
constexpr DWORD kMaxData = 4096;
// The name the installation registers the monitor under: the monitor name
// its ports report.
constexpr wchar_t kInstalledMonitorName[] = L"KLV";

// The one monitor of this process. A set module means loaded; a set table makes OpenXcvChannel
// call the monitor directly instead of through the pipe.
struct Monitor {
    HMODULE module = nullptr;
    MONITORINIT init{};
    HANDLE handle = nullptr;
    LPMONITOR2 table = nullptr;
    std::wstring pipeName;
    Thread server;
    // Set by the unloading thread and read by the server thread.
    volatile LONG stopping = 0;
};
Monitor g_monitor;

#pragma pack(push, 4)
// Crosses between processes as raw bytes: fixed-size fields and no pointers, so 32-bit and 64-bit
// programs agree on the layout.
struct PipeRequest {
    DWORD kind;      // XcvKind
    DWORD openOnly;  // only asks whether the object can be opened
    DWORD access;
    DWORD inputSize;
    DWORD outputSize;
    wchar_t object[64];
    wchar_t command[64];
    BYTE input[kMaxData];
};
// When result is FALSE, lastError says why the object could not be opened. Otherwise status holds
// the monitor's own answer, which may still be an error.
struct PipeReply {
    BOOL result;
    DWORD lastError;
    DWORD status;
    DWORD needed;
    BYTE output[kMaxData];
};
#pragma pack(pop)

bool SameName(const std::wstring& a, const wchar_t* b) {
    return b != nullptr && lstrcmpiW(a.c_str(), b) == 0;
}

// Whether the spooler knows the object: the installed monitor, or one of the
// ports the monitor enumerates.
bool KnownObject(XcvKind kind, const std::wstring& object) {
    if (kind == XcvKind::Monitor) return SameName(object, kInstalledMonitorName);
    DWORD needed = 0;
    DWORD count = 0;
    // The first call passes no buffer and only learns the size; needed stays 0 when there are no
    // ports.
    g_monitor.table->pfnEnumPorts(g_monitor.handle, nullptr, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    if (!g_monitor.table->pfnEnumPorts(g_monitor.handle, nullptr, 1, buffer.get(), needed, &needed, &count))
        return false;
    // The names the entries point to lie in the same buffer, so it must live until the comparison
    // is done.
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.get());
    for (DWORD i = 0; i < count; ++i)
        if (SameName(object, ports[i].pName)) return true;
    return false;
}

// Opens the monitor's transceive handle for a known object; the spooler
// refuses an unknown one before the monitor hears of it.
bool OpenAtMonitor(XcvKind kind, const std::wstring& object, ACCESS_MASK access, HANDLE* xcv) {
    if (!KnownObject(kind, object)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    return g_monitor.table->pfnXcvOpenPort(g_monitor.handle, object.c_str(), access, xcv) != FALSE;
}

// Cuts a name after 63 characters; the zeroed field supplies the terminator.
void CopyName(wchar_t (&field)[64], const wchar_t* text) {
    std::memset(field, 0, sizeof field);
    if (text) wcsncpy(field, text, 63);
}

// TRUE means only that the monitor was asked. Its error code comes back in status, so callers must
// look at both.
BOOL LocalTransact(HANDLE xcv, const wchar_t* command, const BYTE* input, DWORD inputSize, BYTE* output,
                   DWORD outputSize, DWORD* needed, DWORD* status) {
    DWORD n = 0;
    *status = g_monitor.table->pfnXcvDataPort(xcv, command, const_cast<BYTE*>(input), inputSize, output,
                                              outputSize, &n);
    if (needed) *needed = n;
    return TRUE;
}

// Answers one request: each call opens and closes its own handle at the monitor, and nothing is
// kept between calls.
void Serve(HANDLE pipe) {
    auto request = std::make_unique<PipeRequest>();
    auto reply = std::make_unique<PipeReply>();
    std::memset(reply.get(), 0, sizeof *reply);
    DWORD read = 0;
    // Everything before the input bytes must have arrived, or the sizes and names below would be
    // read from unset memory.
    if (!ReadFile(pipe, request.get(), sizeof *request, &read, nullptr) ||
        read < offsetof(PipeRequest, input))
        return;
    // The sizes come from another process and are held to the arrays: 5000 becomes 4096.
    const DWORD inputSize = request->inputSize <= kMaxData ? request->inputSize : kMaxData;
    const DWORD outputSize = request->outputSize <= kMaxData ? request->outputSize : kMaxData;
    request->object[63] = request->command[63] = L'\0';
    HANDLE xcv = nullptr;
    if (OpenAtMonitor(static_cast<XcvKind>(request->kind), request->object, request->access, &xcv)) {
        // An open-only request stops at the first operand: the monitor gets no command, and needed
        // and status stay 0 from the memset.
        reply->result =
            request->openOnly ||
            LocalTransact(xcv, request->command, inputSize ? request->input : nullptr, inputSize,
                          outputSize ? reply->output : nullptr, outputSize, &reply->needed, &reply->status);
        g_monitor.table->pfnXcvClosePort(xcv);
    } else {
        reply->lastError = GetLastError();
    }
    DWORD written = 0;
    WriteFile(pipe, reply.get(), sizeof *reply, &written, nullptr);
    // Waits until the client has read the reply; the disconnect that follows in ServerLoop would
    // discard what is still unread.
    FlushFileBuffers(pipe);
}

// Serves one client at a time with a new pipe instance for each, so calls from other processes
// reach the monitor one after another.
void ServerLoop(std::wstring name) {
    while (!g_monitor.stopping) {
        HANDLE pipe = CreateNamedPipeW(
            name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
            PIPE_UNLIMITED_INSTANCES, sizeof(PipeReply), sizeof(PipeRequest), 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return;
        // A client may connect between the two calls; ConnectNamedPipe then fails with
        // ERROR_PIPE_CONNECTED, though the connection is good.
        const BOOL connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        // Checked again after the wait, because the client may be the unloader's wake-up, which
        // sends no request.
        if (connected && !g_monitor.stopping) Serve(pipe);
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
    }
}

}  // namespace

// Splits a name such as "\\host\,XcvMonitor KLV": the server part goes up to the backslash at
// index 6, the prefix gives the kind, and "KLV" is the object. On false, kind and object are
// unchanged.
bool ParseXcvName(const wchar_t* name, XcvKind& kind, std::wstring& object) {
    if (name == nullptr) return false;
    std::wstring text(name);
    if (text.rfind(L"\\\\", 0) == 0) {
        const size_t slash = text.find(L'\\', 2);
        if (slash == std::wstring::npos) return false;
        text = text.substr(slash + 1);
    }
    const struct {
        const wchar_t* prefix;
        XcvKind kind;
    } prefixes[] = {{L",XcvPort ", XcvKind::Port}, {L",XcvMonitor ", XcvKind::Monitor}};
    for (const auto& p : prefixes) {
        if (text.rfind(p.prefix, 0) == 0) {
            kind = p.kind;
            object = text.substr(wcslen(p.prefix));
            return true;
        }
    }
    return false;
}

namespace {

// Sends one call to the host process and fails with ERROR_INVALID_HANDLE when no pipe is announced
// or the input is too long.
BOOL RemoteTransact(const XcvChannel& channel, const wchar_t* command, const BYTE* input, DWORD inputSize,
                    BYTE* output, DWORD outputSize, DWORD* needed, DWORD* status, bool openOnly = false) {
    wchar_t pipeName[128];
    // KlvSpoolLoadMonitor sets the variable in the host; programs started from it afterwards
    // inherit it.
    if (GetEnvironmentVariableW(kPipeVariable, pipeName, 128) == 0 || inputSize > kMaxData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto request = std::make_unique<PipeRequest>();
    std::memset(request.get(), 0, sizeof *request);
    request->kind = static_cast<DWORD>(channel.kind);
    request->openOnly = openOnly ? 1 : 0;
    request->access = channel.access;
    request->inputSize = input ? inputSize : 0;
    request->outputSize = output ? outputSize : 0;
    CopyName(request->object, channel.object.c_str());
    CopyName(request->command, command);
    if (input && inputSize) std::memcpy(request->input, input, inputSize);
    auto reply = std::make_unique<PipeReply>();
    DWORD read = 0;
    // Connects, writes, reads and closes in one call. The 5000 ms limit the wait for a free pipe,
    // not the monitor's answer.
    if (!CallNamedPipeW(pipeName, request.get(), sizeof *request, reply.get(), sizeof *reply, &read, 5000) ||
        read != sizeof *reply)
        return FALSE;
    if (!reply->result) {
        SetLastError(reply->lastError);
        return FALSE;
    }
    // Copies the whole requested size up to 4096 bytes; what the monitor did not fill is zero from
    // the host's memset.
    if (output && outputSize)
        std::memcpy(output, reply->output, outputSize < kMaxData ? outputSize : kMaxData);
    if (needed) *needed = reply->needed;
    *status = reply->status;
    return TRUE;
}

}  // namespace

bool OpenXcvChannel(XcvChannel& channel) {
    if (g_monitor.table != nullptr)
        return OpenAtMonitor(channel.kind, channel.object, channel.access, &channel.monitorHandle);
    // Served by the host process on each call; asked now whether it knows the object.
    DWORD status = 0;
    // No handle is kept on this path: monitorHandle stays as it was, and XcvTransact takes a null
    // one as the sign to use the pipe.
    return RemoteTransact(channel, L"", nullptr, 0, nullptr, 0, nullptr, &status, true) != FALSE;
}

BOOL XcvTransact(const XcvChannel& channel, const wchar_t* command, const BYTE* input, DWORD inputSize,
                 BYTE* output, DWORD outputSize, DWORD* needed, DWORD* status) {
    if (channel.monitorHandle != nullptr)
        return LocalTransact(channel.monitorHandle, command, input, inputSize, output, outputSize, needed,
                             status);
    return RemoteTransact(channel, command, input, inputSize, output, outputSize, needed, status);
}

void CloseXcvChannel(XcvChannel& channel) {
    if (channel.monitorHandle != nullptr && g_monitor.table != nullptr)
        g_monitor.table->pfnXcvClosePort(channel.monitorHandle);
    // Makes a second close harmless.
    channel.monitorHandle = nullptr;
}

}  // namespace klv::spooler

using namespace klv::spooler;

extern "C" {

LPMONITOR2 KlvSpoolLoadMonitor(const wchar_t* path, BOOL local, HANDLE* monitorHandle) {
    // One monitor at a time: a second load gets null until KlvSpoolUnloadMonitor has run.
    if (g_monitor.module != nullptr) return nullptr;
    HMODULE module = LoadLibraryW(path);
    if (module == nullptr) return nullptr;
    using Initialize = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);
    auto initialize = reinterpret_cast<Initialize>(
        reinterpret_cast<void*>(GetProcAddress(module, "InitializePrintMonitor2")));
    // The init block lives in g_monitor, so a pointer the monitor keeps to it outlasts this call.
    g_monitor.init.cbSize = sizeof g_monitor.init;
    g_monitor.init.bLocal = local;
    LPMONITOR2 table = initialize ? initialize(&g_monitor.init, &g_monitor.handle) : nullptr;
    if (table == nullptr) {
        FreeLibrary(module);
        return nullptr;
    }
    g_monitor.module = module;
    g_monitor.table = table;
    g_monitor.stopping = 0;
    g_monitor.pipeName = L"\\\\.\\pipe\\KlvSpoolerStandIn-" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(kPipeVariable, g_monitor.pipeName.c_str());
    // Started last, since the server uses the table and handle without checking them.
    g_monitor.server.Start([] { ServerLoop(g_monitor.pipeName); });
    if (monitorHandle) *monitorHandle = g_monitor.handle;
    return table;
}

void KlvSpoolUnloadMonitor() {
    if (g_monitor.module == nullptr) return;
    // Set before the wake-up, or the server would go back to waiting and Join would never return.
    g_monitor.stopping = 1;
    // Wake the server from its wait for a client.
    HANDLE wake = CreateFileW(g_monitor.pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (wake != INVALID_HANDLE_VALUE) CloseHandle(wake);
    // The server thread may be inside the monitor, so it must end before the shutdown and before
    // the code is unloaded.
    g_monitor.server.Join();
    g_monitor.table->pfnShutdown(g_monitor.handle);
    FreeLibrary(g_monitor.module);
    g_monitor.module = nullptr;
    g_monitor.table = nullptr;
    g_monitor.handle = nullptr;
    SetEnvironmentVariableW(kPipeVariable, nullptr);
}

// Returns the full count even when less fits: with 5 commands and a capacity of 3, three are
// written and 5 is returned. An unknown job gives 0.
DWORD KlvSpoolJobCommands(const wchar_t* printer, DWORD jobId, DWORD* commands, DWORD capacity) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.jobs.find({printer ? printer : L"", jobId});
    if (it == s.jobs.end()) return 0;
    const auto& list = it->second.commands;
    for (DWORD i = 0; i < list.size() && i < capacity; ++i) commands[i] = list[i];
    return static_cast<DWORD>(list.size());
}

DWORD KlvSpoolJobStatus(const wchar_t* printer, DWORD jobId, wchar_t* status, DWORD capacity) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.jobs.find({printer ? printer : L"", jobId});
    // A capacity of 0 must leave here, as capacity - 1 below would wrap around. An unknown job
    // leaves the buffer untouched.
    if (it == s.jobs.end() || capacity == 0) return 0;
    const std::wstring& text = it->second.status;
    // Keeps room for the terminator: a 6-character status and a capacity of 4 give 3 characters,
    // and 6 is returned.
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    wmemcpy(status, text.c_str(), n);
    status[n] = L'\0';
    return static_cast<DWORD>(text.size());
}
}
