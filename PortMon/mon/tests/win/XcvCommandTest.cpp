/*
 * Sends named commands with raw byte input through transceive handles and checks status, needed
 * size, output bytes and what ends up stored. Text and Config build the exact bytes a caller would
 * send or receive, and Xcv carries them to the monitor over a handle from OpenXcv. The commands
 * share one port table, so the order of calls matters within a test. Load sets that table up
 * before any handle is opened, and further tests cover the rights of each handle and the object
 * names that the spooler will open.
 */
#include <cstring>
#include <string>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/mon/tests/win/MonitorFixture.h"
#include "common/base/Utf16.h"

namespace klv {
namespace {

using test::MonitorTest;

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }
// Gives text as a block of exactly the asked size, zero-filled after the end mark. Text(L"zrv", 8)
// is three characters and the end, while a size of 10 adds two zero bytes.
std::string Text(const wchar_t* text, size_t bytes) {
    std::string out(bytes, '\0');
    // The smaller size wins, so neither the text nor the block is overrun. The brackets round
    // std::min keep the Windows min macro from taking it.
    std::memcpy(out.data(), text, (std::min)(bytes, (wcslen(text) + 1) * sizeof(wchar_t)));
    return out;
}
// The index counts from 0, so index 1 is ZRV-2. GetPort output is compared with this byte for
// byte, including the unused end of the id.
std::string Config(uint8_t index, uint8_t type, uint32_t ip, const char16_t* id, bool terminated = true) {
    PortConfig c{};
    c.cbSize = kPortConfigSize;
    c.index = index;
    c.connectionType = type;
    c.ipAddress = ip;
    if (terminated) {
        CopyToField(c.networkId, id);
    } else {
        // Fills the whole field, leaving no room for an end mark, to make an id that SetPort must
        // refuse.
        for (char16_t& ch : c.networkId) ch = u'Z';
    }
    return Bytes(&c, sizeof c);
}

using XcvCommands = MonitorTest;

// Run in order: each row sees the table the rows before it left.
TEST_F(XcvCommands, CommandTable) {
    Load({});
    HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
    HANDLE user = OpenXcv(SERVER_ACCESS_ENUMERATE);
    // Eight bytes is the input size AddPort accepts; the same text in ten bytes is refused below.
    const std::string zrv = Text(L"zrv", 8);
    struct Case {
        const char* what;
        HANDLE* handle;
        const wchar_t* command;
        std::string input;
        DWORD outputSize;
        DWORD status;
        // Left unchecked when 0, as the output is when its expected text is empty.
        DWORD needed;
        std::string output;  // expected output when status is 0 and output given
    };
    // A failed AddPort takes no place: after the short output the next port is still ZRV-2. The
    // table holds four ports, and a fifth AddPort succeeds with an all-zero name, so callers must
    // look at the name as well as the status. SetPort counts ports from 0 but Acknowledge from 1:
    // index 2 changes ZRV-3, and Acknowledge 1 fails once ZRV-1 is deleted. Rights are checked
    // before the command name, so an unknown command is denied to the user but invalid for the
    // administrator.
    const Case cases[] = {
        {"first AddPort", &admin, L"AddPort", zrv, 12, 0, 12, Text(L"ZRV-1", 12)},
        {"AddPort short output", &admin, L"AddPort", zrv, 11, ERROR_INSUFFICIENT_BUFFER, 12, ""},
        {"AddPort 10-byte input", &admin, L"AddPort", Text(L"zrv", 10), 12, ERROR_INVALID_PARAMETER, 0, ""},
        {"AddPort wrong prefix", &admin, L"AddPort", Text(L"ABC", 8), 12, ERROR_INVALID_PARAMETER, 0, ""},
        {"AddPort 2", &admin, L"AddPort", Text(L"ZRV", 8), 12, 0, 12, Text(L"ZRV-2", 12)},
        {"AddPort 3", &admin, L"AddPort", zrv, 12, 0, 12, Text(L"ZRV-3", 12)},
        {"AddPort 4", &admin, L"AddPort", zrv, 12, 0, 12, Text(L"ZRV-4", 12)},
        {"fifth AddPort", &admin, L"AddPort", zrv, 12, 0, 12, std::string(12, '\0')},
        {"GetPort small output", &admin, L"GetPort", Text(L"ZRV-2", 12), 10, ERROR_INSUFFICIENT_BUFFER, 24,
         ""},
        {"GetPort", &admin, L"GetPort", Text(L"ZRV-2", 12), 24, 0, 24, Config(1, 0, 0xFFFFFFFF, u"ZRV")},
        {"GetPort other case", &admin, L"GetPort", Text(L"zrv-2", 12), 24, ERROR_INVALID_PARAMETER, 0, ""},
        {"GetPort unknown", &admin, L"GetPort", Text(L"ZRV-9", 12), 24, ERROR_INVALID_PARAMETER, 0, ""},
        {"SetPort", &admin, L"SetPort", Config(2, 2, 16820416, u"ZRV"), 0, 0, 0, ""},
        {"GetPort after SetPort", &admin, L"GetPort", Text(L"ZRV-3", 12), 24, 0, 24,
         Config(2, 2, 16820416, u"ZRV")},
        {"SetPort short", &admin, L"SetPort", Config(2, 0, 0, u"ZRV").substr(0, 20), 0,
         ERROR_INVALID_PARAMETER, 0, ""},
        {"SetPort id without end", &admin, L"SetPort", Config(2, 1, 0, u"", false), 0,
         ERROR_INVALID_PARAMETER, 0, ""},
        {"SetPort bad index", &admin, L"SetPort", Config(5, 0, 0, u"ZRV"), 0, ERROR_INVALID_PARAMETER, 0, ""},
        {"Acknowledge 0", &admin, L"Acknowledge", std::string(1, '\0'), 0, ERROR_INVALID_PARAMETER, 0, ""},
        {"Acknowledge 5", &admin, L"Acknowledge", std::string(1, '\5'), 0, ERROR_INVALID_PARAMETER, 0, ""},
        {"Acknowledge 2", &admin, L"Acknowledge", std::string(1, '\2'), 0, 0, 0, ""},
        {"Acknowledge two bytes", &admin, L"Acknowledge", std::string(2, '\2'), 0, ERROR_INVALID_PARAMETER, 0,
         ""},
        {"MonitorUI small", &admin, L"MonitorUI", "", 19, ERROR_INSUFFICIENT_BUFFER, 20, ""},
        {"MonitorUI", &admin, L"MonitorUI", "", 20, 0, 20, Text(L"ZRVUI.dll", 20)},
        {"DeletePort", &admin, L"DeletePort", Text(L"ZRV-1", 12), 0, 0, 0, ""},
        {"GetPort deleted", &admin, L"GetPort", Text(L"ZRV-1", 12), 24, ERROR_INVALID_PARAMETER, 0, ""},
        {"Acknowledge free port", &admin, L"Acknowledge", std::string(1, '\1'), 0, ERROR_INVALID_PARAMETER, 0,
         ""},
        {"unknown command", &admin, L"Bogus", "", 0, ERROR_INVALID_PARAMETER, 0, ""},
        {"user: unknown command", &user, L"Bogus", "", 0, ERROR_ACCESS_DENIED, 0, ""},
        {"user: GetPort", &user, L"GetPort", Text(L"ZRV-2", 12), 24, ERROR_ACCESS_DENIED, 0, ""},
        {"user: AddPort", &user, L"AddPort", zrv, 12, ERROR_ACCESS_DENIED, 0, ""},
    };
    for (const Case& c : cases) {
        // The filler shows which bytes the monitor wrote; without it the zeros of the fifth
        // AddPort would prove nothing.
        std::string output(c.outputSize, '\x55');
        DWORD needed = 0;
        const DWORD status = Xcv(*c.handle, c.command, c.input.data(), static_cast<DWORD>(c.input.size()),
                                 c.outputSize ? output.data() : nullptr, c.outputSize, &needed);
        EXPECT_EQ(status, c.status) << c.what;
        if (c.needed) {
            EXPECT_EQ(needed, c.needed) << c.what;
        }
        if (!c.output.empty()) {
            EXPECT_EQ(output, c.output) << c.what;
        }
    }
    // Read while the monitor is still loaded, so each command must store its change at once. ZRV-4
    // has the values AddPort gives a new port, ZRV-3 those of the SetPort row.
    EXPECT_EQ(test::StoredPort(L"ZRV-1"), L"<none>");
    EXPECT_EQ(test::StoredPort(L"ZRV-3"), L"2,16820416,ZRV");
    EXPECT_EQ(test::StoredPort(L"ZRV-4"), L"0,4294967295,ZRV");
    // Twelve bytes are five characters and the end, two bytes each.
    for (const wchar_t* name : {L"ZRV-2", L"ZRV-3", L"ZRV-4"})
        EXPECT_EQ(Xcv(admin, L"DeletePort", name, 12, nullptr, 0), 0u);
    wchar_t section[16];
    EXPECT_EQ(GetProfileSectionW(L"ZRV", section, 16), 0u) << "the section goes with the last port";
    ClosePrinter(user);
    ClosePrinter(admin);
}

// Only ZRV-2 gets into the table, since the value of ZRV-1 lacks a field. Deleting ZRV-2 therefore
// empties the table, yet must not clear the whole section as it does when nothing else is stored
// there.
TEST_F(XcvCommands, DeletingTheLastPortKeepsAnUnreadableStoredValue) {
    Load({{L"ZRV-1", L"1,0"}, {L"ZRV-2", L"0,4294967295,ZRV"}});
    HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
    EXPECT_EQ(Xcv(admin, L"DeletePort", L"ZRV-2", 12, nullptr, 0), 0u);
    EXPECT_EQ(test::StoredPort(L"ZRV-2"), L"<none>");
    EXPECT_EQ(test::StoredPort(L"ZRV-1"), L"1,0") << "a value start-up could not read stays to be put right";
    ClosePrinter(admin);
}

// Three handles are open at once, with the user's between two administrators'. If the monitor kept
// one shared access value, the last open would let the user in or a close would shut the first
// administrator out.
TEST_F(XcvCommands, AccessBelongsToEachHandle) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    const std::string name = Text(L"ZRV-1", 12);
    char output[24];
    HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
    HANDLE user = OpenXcv(0);
    HANDLE later = OpenXcv(SERVER_ACCESS_ADMINISTER);  // an administrator opening after the user
    EXPECT_EQ(Xcv(user, L"GetPort", name.data(), 12, output, 24), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Xcv(admin, L"GetPort", name.data(), 12, output, 24), 0u);
    ClosePrinter(later);  // closing one handle takes no rights from the others
    EXPECT_EQ(Xcv(admin, L"GetPort", name.data(), 12, output, 24), 0u);
    EXPECT_EQ(Xcv(user, L"GetPort", name.data(), 12, output, 24), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ClosePrinter(user);
    ClosePrinter(admin);
    // A handle that was never given out is refused with FALSE.
    EXPECT_FALSE(monitor->pfnXcvClosePort(reinterpret_cast<HANDLE>(0x1234)));
}

// The spooler opens a transceive object only for its installed monitor or
// one of that monitor's ports, whatever the case of the name.
TEST_F(XcvCommands, SpoolerOpensOnlyKnownTransceiveObjects) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    struct Case {
        const wchar_t* object;
        bool opens;
    };
    // The monitor or port name may be in either case and a server name may come first, but the
    // word XcvPort must match exactly. An empty port name opens nothing.
    const Case cases[] = {
        {L",XcvMonitor KLV", true}, {L",XcvMonitor klv", true}, {L"\\\\SERVER\\,XcvMonitor KLV", true},
        {L",XcvPort ZRV-1", true},  {L",XcvPort zrv-1", true},  {L",XcvMonitor Local Port", false},
        {L",XcvPort ZRV-2", false},  // not one of the monitor's ports
        {L",XcvPort ", false},      {L",xcvport ZRV-1", false},
    };
    for (const Case& c : cases) {
        // Every row asks for administrator rights, so a refusal comes from the name and not from
        // the access asked for.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE xcv = nullptr;
        const BOOL opened = OpenPrinterW(const_cast<wchar_t*>(c.object), &xcv, &defaults);
        EXPECT_EQ(opened != FALSE, c.opens) << std::string(c.object, c.object + wcslen(c.object));
        // Only a successful open leaves a handle to close; a failed one must give the error for a
        // bad name.
        if (opened)
            ClosePrinter(xcv);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
}

}  // namespace
}  // namespace klv
