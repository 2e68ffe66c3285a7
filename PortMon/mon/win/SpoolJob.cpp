#include "PortMon/mon/win/SpoolJob.h"

#include <string>
#include <vector>

#include "PortMon/mon/FtpNames.h"
#include "PortMon/mon/win/FtpUpload.h"
#include "PortMon/mon/win/PortTable.h"
#include "common/base/Utf16.h"
#include "common/base/win/UniqueHandle.h"
#include "common/protocol/JobArrivalProtocol.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "common/settings/win/UserSessionMessage.h"

namespace klv {
namespace {

constexpr DWORD kCreateRetryMs = 7000;  // the control panel may still hold the previous file
constexpr DWORD kCreateRetryPauseMs = 50;
constexpr DWORD kHandOverPollMs = 200;
constexpr DWORD kHandOverLimitMs = 120000;  // the panel answers before the signal program ends

const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Why a finished job did not reach its receiver; none when it did.
struct HandOver {
    bool delivered;
    DWORD error;
    std::wstring status;  // shown with the job in the spooler's queue
};

const HandOver kDelivered{true, ERROR_SUCCESS, std::wstring()};
const HandOver kPanelNotRunning{
    false, ERROR_SERVICE_NOT_ACTIVE,
    L"Not sent: the engraver control panel is not running. Start it, then restart "
    L"this job."};
const HandOver kPanelTimedOut{
    false, ERROR_TIMEOUT, L"Not sent: the engraver control panel did not take the job. Restart this job."};
const HandOver kStopped{false, ERROR_OPERATION_ABORTED,
                        L"Not sent: the port monitor was stopped during the hand-over. Restart this job."};
const HandOver kNoNetworkId{
    false, ERROR_INVALID_PARAMETER,
    L"Not sent: this engraver port has no network id. Configure the port, then restart this job."};
const HandOver kNoSpoolFolder{false, ERROR_PATH_NOT_FOUND,
                              L"Not sent: the spool folder cannot be found. Restart this job."};
const HandOver kSpoolFileMissing{false, ERROR_FILE_NOT_FOUND,
                                 L"Not sent: the spool file was gone before the engraver control panel "
                                 L"could take it. Restart this job."};
const HandOver kUnknownType{
    false, ERROR_INVALID_PARAMETER,
    L"Not sent: this engraver port is not configured. Configure the port, then restart "
    L"this job."};

bool Acknowledged(int slot) {
    PortTableLock hold;
    return g_ports[slot].config.acknowledged != 0;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits, pumping messages, until `done` or the hand-over's time is up or the
// monitor is shut down.
template <typename Done>
HandOver WaitForHandOver(HANDLE wake, DWORD start, LONG shutdowns, Done done) {
    for (;;) {
        if (ShutdownCount() != shutdowns) return kStopped;
        if (done()) return kDelivered;
        if (GetTickCount() - start > kHandOverLimitMs) return kPanelTimedOut;
        MsgWaitForMultipleObjects(1, &wake, FALSE, kHandOverPollMs, QS_ALLINPUT);
        PumpMessages();
    }
}

// `shutdowns` is the monitor's shutdown count when the job left the port
// table: a shutdown from then on ends the wait, also one that came before the
// wait began.
HandOver SignalControlPanel(int slot, const wchar_t* path, LONG shutdowns) {
    // The file was closed a moment ago: when it is gone now, nobody took it.
    if (!FileExists(path)) return kSpoolFileMissing;
    if (ShutdownCount() != shutdowns) return kStopped;
    {
        PortTableLock hold;
        g_ports[slot].config.acknowledged = 0;
        ResetEvent(HandOverEvent(slot));
    }
    wchar_t programFiles[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"PROGRAMFILES", programFiles, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return kPanelNotRunning;
    const std::wstring folder = std::wstring(programFiles) + W(protocol::kProgramFolder);
    const std::wstring program = folder + W(protocol::kSignalProgram);
    const std::u16string line = protocol::SignalCommandLine(static_cast<unsigned>(slot + 1));
    const UniqueHandle signalProgram = StartInUserSession(program.c_str(), folder.c_str(), W(line.c_str()));
    if (!signalProgram) return kPanelNotRunning;

    // The signal program ends once the panel's window has handled the
    // message; a panel that hangs there holds it, so its wait has the same
    // limit as the acknowledgement's and ends as well on a shutdown.
    const DWORD start = GetTickCount();
    const HandOver signalled = WaitForHandOver(signalProgram.Get(), start, shutdowns, [&] {
        return WaitForSingleObject(signalProgram.Get(), 0) == WAIT_OBJECT_0;
    });
    if (!signalled.delivered) return signalled;
    return WaitForHandOver(HandOverEvent(slot), start, shutdowns,
                           [&] { return Acknowledged(slot) || !FileExists(path); });
}

// A server's reply as a status line may show it: printable characters only, and short.
std::wstring ShownReply(const std::wstring& reply) {
    constexpr size_t kShownChars = 80;
    std::wstring shown;
    for (wchar_t c : reply) {
        if (shown.size() == kShownChars) break;
        if (c >= L' ' && c != 0x7F) shown += c;
    }
    while (!shown.empty() && shown.back() == L' ') shown.pop_back();
    return shown.empty() ? shown : L" (" + shown + L")";
}

HandOver Uploaded(const UploadResult& upload, const std::wstring& host) {
    const std::wstring engraver = L"the engraver " + host;
    switch (upload.failedAt) {
    case UploadStep::None: return kDelivered;
    case UploadStep::Session:
    case UploadStep::Connect:
        return {false, ERROR_UNKNOWN_PORT,
                L"Not sent: " + engraver + L" cannot be reached" + ShownReply(upload.reply) +
                    L". Check that it is on and that the port names it, then restart this job."};
    case UploadStep::HostBusy:
        return {false, ERROR_BUSY,
                L"Not sent: another job to " + engraver +
                    L" was still being sent after 10 minutes. Restart this job."};
    case UploadStep::NoFreeName:
        return {false, ERROR_FILE_EXISTS,
                L"Not sent: " + engraver +
                    L" holds 1000 jobs already. Remove some of them, then restart "
                    L"this job."};
    case UploadStep::NameProbe:
        return {false, ERROR_WRITE_FAULT,
                L"Not sent: " + engraver + L" did not say which job names are free" +
                    ShownReply(upload.reply) + L". Restart this job."};
    case UploadStep::Put:
    default:
        return {false, ERROR_WRITE_FAULT,
                L"Not sent: " + engraver + L" did not store the job" + ShownReply(upload.reply) +
                    L". Restart this job."};
    }
}

HandOver UploadToEngraver(const PortConfig& config, const wchar_t* userAgent, const wchar_t* path) {
    const std::u16string host = UploadHost(config);
    if (host.empty()) return kNoNetworkId;
    const std::wstring hostText(host.begin(), host.end());
    return Uploaded(UploadSpoolFile(SystemWinInet(), userAgent, hostText.c_str(), path), hostText);
}

HandOver HandOverJob(int slot, const PortConfig& config, const wchar_t* userAgent, const wchar_t* path,
                     LONG shutdowns) {
    switch (config.connectionType) {
    case ConnectionUsb: return SignalControlPanel(slot, path, shutdowns);
    case ConnectionNetworkId:
    case ConnectionFixedIp: return UploadToEngraver(config, userAgent, path);
    default: return kUnknownType;
    }
}

// Leaves the job in the spooler's queue with the reason shown beside it.
void ShowJobStatus(HANDLE printer, DWORD jobId, const std::wstring& status) {
    DWORD needed = 0;
    GetJobW(printer, jobId, 1, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_1W)) return;
    std::vector<BYTE> block(needed, 0);
    if (!GetJobW(printer, jobId, 1, block.data(), needed, &needed)) return;
    auto* info = reinterpret_cast<JOB_INFO_1W*>(block.data());
    info->pStatus = const_cast<LPWSTR>(status.c_str());
    info->Position = JOB_POSITION_UNSPECIFIED;
    SetJobW(printer, jobId, 1, block.data(), 0);
}

}  // namespace

BOOL GetCommonAppDataDir(wchar_t* buffer, DWORD size) {
    DWORD bytes = 256;
    wchar_t value[129] = {};
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE,
                           L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           L"Common AppData", value, &bytes, REG_SZ))
        return FALSE;
    const size_t n = wcsnlen(value, 128);
    if (n == 0 || n + 1 > size) return FALSE;
    wmemcpy(buffer, value, n);
    buffer[n] = L'\0';
    return TRUE;
}

BOOL BuildSpoolFileName(wchar_t* buffer, size_t size, unsigned port) {
    wchar_t folder[MAX_PATH];
    if (buffer == nullptr || !GetCommonAppDataDir(folder, MAX_PATH)) return FALSE;
    const std::wstring path = std::wstring(L"\\\\?\\") + folder + W(protocol::kSpoolFolder) +
                              W(protocol::SpoolFileName(port).c_str());
    if (path.size() + 1 > size) return FALSE;
    wmemcpy(buffer, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL FileExists(const wchar_t* path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    FindClose(search);
    return TRUE;
}

UniqueHandle StartInUserSession(const wchar_t* program, const wchar_t* folder, const wchar_t* commandLine) {
    UniqueHandle token;
    {
        const UniqueHandle panel(FindProcessByName(W(protocol::kPanelProgramPrefix)));
        if (!panel) return UniqueHandle();
        if (!OpenProcessToken(panel.Get(),
                              TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY | READ_CONTROL,
                              token.Put()))
            return UniqueHandle();
    }
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    std::wstring line(commandLine);
    const BOOL created =
        CreateProcessAsUserW(token.Get(), program, line.data(), nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, nullptr, folder, &startup, &process);
    if (!created) return UniqueHandle();
    const UniqueHandle thread(process.hThread);
    return UniqueHandle(process.hProcess);
}

BOOL WINAPI StartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD, LPBYTE) {
    const int slot = PortSlot(port);
    if (slot < 0) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    // What the entry was before the lock is left: checked again once the file exists.
    const LONG shutdowns = ShutdownCount();
    wchar_t portName[6];
    {
        PortTableLock hold;
        if (HasOpenJob(g_ports[slot])) return TRUE;
        wmemcpy(portName, g_ports[slot].portName, 6);
        portName[5] = L'\0';
    }
    // The printer is opened and the file created without the lock: the wait
    // for a file the control panel still holds must not stop other ports.
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName, &printer, nullptr)) return FALSE;
    wchar_t path[MAX_PATH + 8];
    HANDLE file = INVALID_HANDLE_VALUE;
    if (BuildSpoolFileName(path, MAX_PATH + 8, static_cast<unsigned>(slot + 1))) {
        const DWORD first = GetTickCount();
        for (;;) {
            file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_FLAG_WRITE_THROUGH | FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE || GetTickCount() - first > kCreateRetryMs) break;
            Sleep(kCreateRetryPauseMs);
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        ClosePrinter(printer);
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    PortTableLock hold;
    PortEntry& entry = g_ports[slot];
    // Meanwhile the port may have been deleted, the monitor shut down or
    // another job started on it: the entry is not ours to fill any more.
    if (ShutdownCount() != shutdowns || !InUse(entry) || lstrcmpW(entry.portName, portName) != 0 ||
        HasOpenJob(entry)) {
        CloseHandle(file);
        DeleteFileW(path);
        ClosePrinter(printer);
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    entry.spoolFile = file;
    entry.printer = printer;
    entry.jobId = jobId;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
    const int slot = PortSlot(port);
    if (slot < 0) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    DWORD done = 0;
    if (written) *written = 0;
    const HANDLE file = g_ports[slot].spoolFile;
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const BOOL ok = WriteFile(file, buffer, size, &done, nullptr);
    if (written) *written = done;
    if (!ok) return FALSE;
    if (done != size) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI ReadPort(HANDLE port, LPBYTE, DWORD, LPDWORD read) {
    if (read) *read = 0;
    SetLastError(PortSlot(port) < 0 ? ERROR_UNKNOWN_PORT : ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL WINAPI EndDocPort(HANDLE port) {
    const int slot = PortSlot(port);
    if (slot < 0) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    UniqueHandle file;
    HANDLE printer;
    DWORD jobId;
    PortConfig config;
    wchar_t monitorName[4];
    LONG shutdowns;
    {
        // The job leaves the table here: from now on it is ours alone, and a
        // shutdown meanwhile cannot close its handles under us.
        PortTableLock hold;
        shutdowns = ShutdownCount();
        PortEntry& entry = g_ports[slot];
        file.Reset(entry.spoolFile);
        printer = entry.printer;
        jobId = entry.jobId;
        config = entry.config;
        wmemcpy(monitorName, entry.monitorName, 4);
        monitorName[3] = L'\0';
        entry.spoolFile = INVALID_HANDLE_VALUE;
        entry.jobId = 0;
        entry.printer = nullptr;
    }
    HandOver result = kDelivered;
    if (file) {
        FlushFileBuffers(file.Get());
        file.Reset();  // closed before the file is handed over
        wchar_t path[MAX_PATH + 8];
        if (BuildSpoolFileName(path, MAX_PATH + 8, static_cast<unsigned>(slot + 1))) {
            result = HandOverJob(slot, config, monitorName, path, shutdowns);
            // What is left was taken already, or stays in the spooler's queue.
            if (FileExists(path)) DeleteFileW(path);
        } else {
            result = kNoSpoolFolder;
        }
        if (result.delivered) {
            SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
        } else {
            ShowJobStatus(printer, jobId, result.status);
        }
        ClosePrinter(printer);
    }
    SetLastError(result.error);
    return result.delivered ? TRUE : FALSE;
}

}  // namespace klv
