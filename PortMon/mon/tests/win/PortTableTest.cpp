/*
 * Calls the monitor's port functions directly and checks the table built from stored values, the
 * buffer sizes of a listing, and the error that each kind of bad handle or control code gives.
 * Stored text goes in through Load, comes back through Enumerate as names and descriptions, and is
 * read again with StoredPort to see that start-up left it alone. Load comes before any use of the
 * monitor, its handle or Port. The last test calls the load function itself, because it expects to
 * get no monitor.
 */
#include "PortMon/mon/tests/win/MonitorFixture.h"
// After windows.h: the file-system control codes need its types.
#include <winioctl.h>

namespace klv {
namespace {

using PortTable = test::MonitorTest;

struct Listed {
    std::wstring name;
    std::wstring description;
};

// Asks twice, as callers of EnumPorts do: the first call has no buffer and learns the size, the
// second fills the buffer. Names and descriptions are copied into strings, so the result does not
// depend on the buffer, which is gone on return.
std::vector<Listed> Enumerate(LPMONITOR2 monitor, HANDLE handle) {
    DWORD needed = 0, count = 0;
    monitor->pfnEnumPorts(handle, nullptr, 2, nullptr, 0, &needed, &count);
    // The extra byte gives data() a real address even when the table is empty and needed is 0.
    std::vector<BYTE> buffer(needed + 1);
    EXPECT_TRUE(monitor->pfnEnumPorts(handle, nullptr, 2, buffer.data(), needed, &needed, &count));
    std::vector<Listed> ports;
    const auto* info = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        ports.push_back({info[i].pPortName, info[i].pDescription});
        EXPECT_STREQ(info[i].pMonitorName, L"KLV");
        EXPECT_EQ(info[i].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE));
    }
    return ports;
}

TEST_F(PortTable, StartUpFromTheStoredValues) {
    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;
        std::vector<std::pair<std::wstring, std::wstring>> ports;  // name, description
        // What must still be stored after start-up; an empty list checks nothing.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> keptValues;
    };
    // A stored value reads type, address, id. Type 0 is listed as USB, 1 by its id, 2 by its
    // address, and the unknown type 9 still makes a port. The address has its first part in the
    // low byte: 16820416 is 0x0100A8C0, bytes C0 A8 00 01, so 192.168.0.1. An empty id is
    // accepted, but a missing field or an id of seven characters makes no port.
    const Case cases[] = {
        {"one USB port",
         {{L"ZRV-2", L"0,4294967295,ZRV"}},
         {{L"ZRV-2", L"USB"}},
         {{L"ZRV-2", L"0,4294967295,ZRV"}}},
        {"fixed address", {{L"ZRV-3", L"2,16820416,ZRV"}}, {{L"ZRV-3", L"FTP: 192.168.0.1"}}, {}},
        {"network id", {{L"ZRV-1", L"1,0,ZRV07"}}, {{L"ZRV-1", L"FTP: ZRV07"}}, {}},
        {"empty network id",
         {{L"ZRV-1", L"0,4294967295,"}},
         {{L"ZRV-1", L"USB"}},
         {{L"ZRV-1", L"0,4294967295,"}}},
        {"unknown type", {{L"ZRV-4", L"9,0,ZRV"}}, {{L"ZRV-4", L"Unconfigured"}}, {}},
        {"malformed value is kept, not loaded",
         {{L"ZRV-1", L"1,0"}, {L"ZRV-2", L"0,0,ZRV"}},
         {{L"ZRV-2", L"USB"}},
         {{L"ZRV-1", L"1,0"}}},
        {"over-long id is kept, not loaded", {{L"ZRV-1", L"1,0,ZRV0123"}}, {}, {{L"ZRV-1", L"1,0,ZRV0123"}}},
    };
    for (const Case& c : cases) {
        Load(c.stored);
        const auto listed = Enumerate(monitor, monitorHandle);
        // Has to stop the test on a mismatch, since the loop below uses the listed count to index
        // the expected ports.
        ASSERT_EQ(listed.size(), c.ports.size()) << c.what;
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].name, c.ports[i].first) << c.what;
            EXPECT_EQ(listed[i].description, c.ports[i].second) << c.what;
        }
        for (auto& [key, value] : c.keptValues) EXPECT_EQ(test::StoredPort(key), value) << c.what;
    }
}

TEST_F(PortTable, EnumPortsBufferSizes) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}, {L"ZRV-3", L"0,4294967295,ZRV"}});
    struct Case {
        DWORD level;
        DWORD size;
        BOOL ok;
        DWORD needed;
        DWORD error;
    };
    const Case cases[] = {
        {2, 208, TRUE, 208, 0},
        {2, 207, FALSE, 208, ERROR_INSUFFICIENT_BUFFER},
        {1, 32, TRUE, 32, 0},
        {1, 31, FALSE, 32, ERROR_INSUFFICIENT_BUFFER},
        {3, 512, FALSE, 0, ERROR_INVALID_LEVEL},
    };
    for (const Case& c : cases) {
        // Sizes are those of the 32-bit structures; a 64-bit build's are larger.
        const DWORD fixed = c.level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
        // Two ports grow by twice the growth of one structure, 4 bytes at level 1 and 20 at level
        // 2 in a 32-bit build. Level 1 needs 2 * (4 + 12) = 32, where 12 is a name such as ZRV-1
        // with its end. With 8-byte pointers that becomes 32 + 2 * (8 - 4) = 40, and level 2
        // becomes 208 + 2 * (32 - 20) = 232.
        const DWORD grow = c.level == 3 ? 0 : 2 * (fixed - (c.level == 1 ? 4 : 20));
        std::vector<BYTE> buffer(c.size + grow);
        DWORD needed = 0, count = 99;
        SetLastError(0);
        const BOOL ok = monitor->pfnEnumPorts(monitorHandle, nullptr, c.level, buffer.data(), c.size + grow,
                                              &needed, &count);
        EXPECT_EQ(ok, c.ok) << c.level << "/" << c.size;
        if (c.level != 3) {
            EXPECT_EQ(needed, c.needed + grow) << c.level << "/" << c.size;
        }
        if (!ok) {
            EXPECT_EQ(GetLastError(), c.error) << c.level << "/" << c.size;
        }
        // A short buffer sets the count to 0, while a refused level leaves it untouched, as the 99
        // put there beforehand shows.
        EXPECT_EQ(count, ok ? 2u : (c.level == 3 ? 99u : 0u)) << c.level << "/" << c.size;
    }
}

TEST_F(PortTable, EnumPortsOfAnEmptyTable) {
    Load({});
    for (DWORD level : {1ul, 2ul}) {
        DWORD needed = 99, count = 99;
        // With an old error planted here, the 0 expected below shows that a successful call clears
        // the last error.
        SetLastError(ERROR_GEN_FAILURE);
        EXPECT_TRUE(monitor->pfnEnumPorts(monitorHandle, nullptr, level, nullptr, 0, &needed, &count))
            << level;
        EXPECT_EQ(GetLastError(), 0u) << level;
        EXPECT_EQ(needed, 0u) << level;
        EXPECT_EQ(count, 0u) << level;
    }
}

TEST_F(PortTable, HandlesAndNames) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    HANDLE port = nullptr;
    // Port names must match in case here. A failed open also overwrites the handle with
    // INVALID_HANDLE_VALUE, so a null check would not notice the failure.
    EXPECT_FALSE(monitor->pfnOpenPort(monitorHandle, const_cast<wchar_t*>(L"zrv-1"), &port));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    EXPECT_EQ(port, INVALID_HANDLE_VALUE);
    HANDLE bogus = reinterpret_cast<HANDLE>(0x10);
    DWORD n = 0;
    BYTE b[4];
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so calls with different
        // parameters fit one table.
        BOOL (*call)(LPMONITOR2, HANDLE);
    };
    const Case cases[] = {
        {"ReadPort",
         [](LPMONITOR2 m, HANDLE h) {
             DWORD r;
             BYTE x[4];
             return m->pfnReadPort(h, x, 4, &r);
         }},
        {"WritePort",
         [](LPMONITOR2 m, HANDLE h) {
             DWORD r;
             BYTE x[4]{};
             return m->pfnWritePort(h, x, 4, &r);
         }},
        {"EndDocPort", [](LPMONITOR2 m, HANDLE h) { return m->pfnEndDocPort(h); }},
        {"StartDocPort",
         [](LPMONITOR2 m, HANDLE h) { return m->pfnStartDocPort(h, nullptr, 1, 1, nullptr); }},
    };
    // The bogus value must be recognised as no port without being read through as a pointer.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call(monitor, bogus)) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT)) << c.what;
    }
    port = Port(L"ZRV-1");
    // A real port with no job started gives a different error from an unknown handle. Only
    // EndDocPort accepts the idle port.
    EXPECT_FALSE(monitor->pfnReadPort(port, b, 4, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(monitor->pfnWritePort(port, b, 4, &n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(monitor->pfnEndDocPort(port)) << "closing an idle port";
}

TEST_F(PortTable, GetPrinterDataFromPortRefusesForeignControlCodes) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    wchar_t here[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, here);
    wchar_t folder[MAX_PATH] = {};
    // Counted in bytes, less one character, so the last element of the zeroed array stays as the
    // end of the text.
    DWORD size = sizeof folder - sizeof(wchar_t);
    RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 L"Common AppData", RRF_RT_REG_SZ, nullptr, folder, &size);
    // The result is ignored because a folder that already exists serves as well.
    CreateDirectoryW((std::wstring(folder) + L"\\KLVZRV").c_str(), nullptr);
    HANDLE port = Port(L"ZRV-1");
    DWORD returned = 0;
    wchar_t out[64];
    EXPECT_FALSE(
        monitor->pfnGetPrinterDataFromPort(port, 0x10, nullptr, nullptr, 0, out, sizeof out, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "no job open";
    ASSERT_TRUE(monitor->pfnStartDocPort(port, const_cast<wchar_t*>(test::kPrinter), 5, 1, nullptr));
    // These are refused even with a job open. Two of them are real file-system codes, which a file
    // could carry out if they were simply passed on to it.
    for (DWORD code :
         {0ul, static_cast<DWORD>(FSCTL_SET_SPARSE), static_cast<DWORD>(FSCTL_SET_ZERO_DATA), 0x12345678ul}) {
        EXPECT_FALSE(
            monitor->pfnGetPrinterDataFromPort(port, code, nullptr, nullptr, 0, out, sizeof out, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << std::hex << code;
    }
    // The handle is judged before the code: 0 gave ERROR_INVALID_PARAMETER on the real port, but
    // gives ERROR_UNKNOWN_PORT here.
    EXPECT_FALSE(monitor->pfnGetPrinterDataFromPort(reinterpret_cast<HANDLE>(0x10), 0, nullptr, nullptr, 0,
                                                    out, sizeof out, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    monitor->pfnShutdown(monitorHandle);  // ends the open job without a hand-over
}

TEST_F(PortTable, RemoteSpoolerGetsNoMonitor) {
    test::StorePorts({});
    HANDLE handle = nullptr;
    // FALSE marks the spooler as not local, and the answer is a null monitor.
    EXPECT_EQ(KlvSpoolLoadMonitor(L"KLVMON.dll", FALSE, &handle), nullptr);
}

}  // namespace
}  // namespace klv
