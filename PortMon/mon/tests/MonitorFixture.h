/*
 * Gives tests a fixture that calls the monitor through its own function table. SetUp resets the
 * spooler state and adds one printer but loads nothing, so a test calls Load before it uses
 * monitor or Port. Load replaces the stored ports and fills monitor and monitorHandle; TearDown
 * unloads. OpenXcv and Xcv go through the spooler calls instead and use neither field.
 */
#pragma once
// The port monitor loaded into the spooler stand-in, with its stored ports
// chosen by the test, and the helpers to drive jobs and commands through it.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpoolerStandIn.h"

namespace klv::test {

inline const wchar_t kPrinter[] = L"Engraver";

inline std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

inline void StorePorts(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values) {
    // A null key deletes the whole ZRV section, so ports left by an earlier test cannot mix with
    // the new ones.
    WriteProfileStringW(L"ZRV", nullptr, nullptr);
    for (auto& [key, value] : values) WriteProfileStringW(L"ZRV", key, value);
}

inline std::wstring StoredPort(const wchar_t* key) {
    wchar_t value[80] = {};
    // The default tells an absent key from one stored with an empty value.
    GetProfileStringW(L"ZRV", key, L"<none>", value, 80);
    return value;
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        KlvSpoolReset();
        ASSERT_TRUE(KlvSpoolAddPrinter(kPrinter, L"Model 12", L"ZRV-1"));
    }
    void TearDown() override { Unload(); }

    void Load(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& ports) {
        // The old instance goes before the profile changes, and the new one is loaded only after
        // the values are in place.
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
        // Starts at a value other than 0, so a status the call left unset is not read as success.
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
