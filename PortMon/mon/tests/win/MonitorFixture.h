/*
 * Drives whole jobs as well as single calls: RunJob takes a job through open, start, write, end
 * and close, and Commands and Status then read back what the spooler recorded for that job id. A
 * test must call Load first, because Port and RunJob call through the table that Load fills.
 * SpoolFolder and SpoolFile work out from the registry where a port's spool file lies, so that
 * tests can hold, look for or delete it.
 */
#pragma once
// The port monitor loaded into the spooler stand-in, with its stored ports
// chosen by the test, and the helpers to drive jobs and commands through it.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/protocol/JobArrivalProtocol.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv::test {

inline const wchar_t kPrinter[] = L"Engraver";

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

inline void StorePorts(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values) {
    // Passing no key removes the whole section, so only the ports given here remain stored.
    WriteProfileStringW(L"ZRV", nullptr, nullptr);
    for (auto& [key, value] : values) WriteProfileStringW(L"ZRV", key, value);
}

inline std::wstring StoredPort(const wchar_t* key) {
    wchar_t value[80] = {};
    GetProfileStringW(L"ZRV", key, L"<none>", value, 80);
    return value;
}

// Reads the registry at each call, so a test that changes Common AppData changes the result at
// once.
inline std::wstring SpoolFolder() {
    wchar_t folder[MAX_PATH] = {};
    // One character of the zeroed buffer is held back, so the text keeps a terminator.
    DWORD size = sizeof folder - sizeof(wchar_t);
    RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 L"Common AppData", RRF_RT_REG_SZ, nullptr, folder, &size);
    return std::wstring(folder) + L"\\KLVZRV";
}

inline std::wstring SpoolFile(unsigned port) {
    return SpoolFolder() + L"\\" + reinterpret_cast<const wchar_t*>(protocol::SpoolFileName(port).c_str());
}

inline bool Exists(const std::wstring& path) {
    // A folder counts as existing too, and a path whose attributes cannot be read for some other
    // reason counts as absent.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// endTook covers pfnEndDocPort alone and stays zero when the start is refused. error is the
// thread's last error and has a meaning only when ok is FALSE.
struct JobResult {
    BOOL ok;
    DWORD error;
    std::chrono::milliseconds endTook;
};

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, L"Model 12", L"ZRV-1"));
    }
    void TearDown() override { Unload(); }

    void Load(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& ports) {
        // Unloading first keeps to one instance at a time and lets the new one start with the new
        // values already stored.
        Unload();
        StorePorts(ports);
        monitor = KlvSpoolLoadMonitor(L"KLVMON.dll", TRUE, &monitorHandle);
        ASSERT_NE(monitor, nullptr);
    }
    void Unload() {
        if (monitor) KlvSpoolUnloadMonitor();
        monitor = nullptr;
    }
    HANDLE Port(const wchar_t* name) {
        HANDLE port = nullptr;
        EXPECT_TRUE(monitor->pfnOpenPort(monitorHandle, const_cast<wchar_t*>(name), &port)) << name;
        return port;
    }

    // One job through the port: start, one write, end; the end's result.
    JobResult RunJob(unsigned port, DWORD jobId, const std::string& data) {
        const std::wstring name = reinterpret_cast<const wchar_t*>(protocol::PortName(port).c_str());
        HANDLE handle = Port(name.c_str());
        JobResult result{FALSE, 0, {}};
        if (!monitor->pfnStartDocPort(handle, const_cast<wchar_t*>(kPrinter), jobId, 1, nullptr)) {
            result.error = GetLastError();
            return result;
        }
        DWORD written = 0;
        EXPECT_TRUE(monitor->pfnWritePort(handle, reinterpret_cast<BYTE*>(const_cast<char*>(data.data())),
                                          static_cast<DWORD>(data.size()), &written));
        EXPECT_EQ(written, data.size());
        const auto start = std::chrono::steady_clock::now();
        result.ok = monitor->pfnEndDocPort(handle);
        // Fetched straight after the end call, before another call can overwrite the thread's last
        // error.
        result.error = GetLastError();
        result.endTook =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        monitor->pfnClosePort(handle);
        return result;
    }

    // The SetJob commands and the status text the job received.
    static std::vector<DWORD> Commands(DWORD jobId) {
        DWORD commands[8];
        const DWORD n = KlvSpoolJobCommands(kPrinter, jobId, commands, 8);
        // The count is capped at the 8 places of the array; the parentheses keep a min macro from
        // windows.h out of the call.
        return std::vector<DWORD>(commands, commands + (std::min<DWORD>)(n, 8));
    }
    static std::wstring Status(DWORD jobId) {
        wchar_t text[256] = {};
        KlvSpoolJobStatus(kPrinter, jobId, text, 256);
        return text;
    }

    // A transceive handle of the spooler stand-in with the given access.
    static HANDLE OpenXcv(ACCESS_MASK access, const wchar_t* object = L",XcvMonitor KLV") {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE xcv = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<wchar_t*>(object), &xcv, &defaults));
        return xcv;
    }
    static DWORD Xcv(HANDLE xcv, const wchar_t* command, const void* input, DWORD inputSize, void* output,
                     DWORD outputSize, DWORD* needed = nullptr) {
        DWORD n = 0;
        // Not 0 to begin with, so a call that leaves it unset does not look like success.
        DWORD status = 0xFFFFFFFF;
        EXPECT_TRUE(XcvDataW(xcv, command, static_cast<BYTE*>(const_cast<void*>(input)), inputSize,
                             static_cast<BYTE*>(output), outputSize, &n, &status));
        if (needed) *needed = n;
        return status;
    }

    LPMONITOR2 monitor = nullptr;
    HANDLE monitorHandle = nullptr;
};

}  // namespace klv::test
