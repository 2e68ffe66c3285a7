// ZRVUI under Wine: its dialog driven as a user would (controls set, OK or
// Cancel pressed) while its XcvData calls reach the real KLVMON through the
// spooler stand-in.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/ui/PortDialogIds.h"
#include "PortMon/ui/PortDialogRules.h"
#include "common/base/Thread.h"
#include "common/base/Utf16.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv::portui {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\KLV\\NRQ";
constexpr DWORD kDialogWaitMs = 10000;
constexpr uint32_t kStoredAddress = 0x0500007F;  // 127.0.0.5

// Wine's windows here are drawn by Wine itself, caption and frame, as on
// Windows: with no window manager on the test display a managed window
// would have neither, and each one closed would wait for one.
const bool kWineDrawsFrames = [] {
    // Runs while the program's globals are initialised, so the setting is in the registry before a
    // test creates its first window. The key applies to an executable named portui_tests.exe;
    // under another name it has no effect.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\portui_tests.exe\\X11 Driver", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size counts bytes and includes the terminating null: two characters.
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
    RegCloseKey(key);
    return true;
}();

std::string Narrow(const std::wstring& text) {
    return ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text.c_str()), text.size()));
}

// A null key deletes the whole section, so no port of an earlier test survives into this one. Load
// calls this before it loads the monitor.
void StorePorts(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& values) {
    WriteProfileStringW(L"ZRV", nullptr, nullptr);
    for (auto& [key, value] : values) WriteProfileStringW(L"ZRV", key, value);
}

std::wstring StoredPort(const wchar_t* key) {
    wchar_t value[80] = {};
    GetProfileStringW(L"ZRV", key, L"<none>", value, 80);
    return value;
}

// No value means that the registry value is deleted, which is the English default. A failed ASSERT
// leaves this helper, not the test that called it.
void SetLanguage(std::optional<DWORD> value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueExW(key, L"Language", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof *value);
    else
        RegDeleteValueW(key, L"Language");
    RegCloseKey(key);
}

// The message is handled on the window's own thread, so this works from the acting thread while
// the dialog runs. Text beyond 127 characters is cut.
std::wstring TextOf(HWND window) {
    wchar_t text[128] = {};
    SendMessageW(window, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
    return text;
}

// What a user does in the dialog, from another thread than the dialog's.
struct User {
    // The members send messages rather than post them: each call returns after the dialog's thread
    // has handled it, so a check on the next line sees the result.
    HWND dialog;

    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    std::wstring Text(int id) const { return TextOf(Item(id)); }
    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

    void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    void ChooseNetworkId(const wchar_t* id) const {
        HWND list = Item(IDC_NETWORK_ID);
        // Searches the whole list for an exact match. A prefix search would not do, because "ZRV"
        // is the start of every other id.
        const LRESULT index =
            SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(id));
        ASSERT_NE(index, CB_ERR) << Narrow(id);
        // As a choice in the drop-down list: the selection, then its notice.
        SendMessageW(list, CB_SETCURSEL, index, 0);
        // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so without this message the dialog
        // would not learn of the choice.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_NETWORK_ID, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    // Types into the address field, which keeps the focus.
    void TypeAddress(const wchar_t* text) const {
        // SetFocus works only on windows of the calling thread; this message makes the dialog move
        // the focus itself. TRUE says that the other parameter is a window handle, not a
        // direction.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_ADDRESS)), TRUE);
        SendMessageW(Item(IDC_ADDRESS), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    // Moves on to the next control (the address field loses the focus).
    void Tab() const { SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE); }
    // Enter: the dialog's default button, without the focus moving first.
    void PressEnter() const {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(Item(IDOK)));
    }
    // Leaves without OK: the Cancel button, or Close on the system menu.
    void Dismiss(bool fromSystemMenu) const {
        // The two ways out reach the dialog by different messages, so the cancel tests run through
        // both.
        if (fromSystemMenu)
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            Click(IDCANCEL);
    }
};

// What Run observed. `error` has a meaning only when `result` is FALSE. `dialogClosedByUser`
// becomes false only when Run had to close the dialog itself, so it stays true when no dialog
// showed.
struct UiRun {
    BOOL result = FALSE;
    DWORD error = 0;
    bool dialogShown = false;
    bool dialogClosedByUser = true;
};

// #32770 is the window class of Windows dialogs, so the STATIC owner window is passed over. A
// dialog becomes visible after its WM_INITDIALOG has run, so requiring visibility keeps the user
// from acting on half-filled controls. Returning FALSE ends the search at the first match.
BOOL CALLBACK KeepVisibleDialog(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(context) = window;
    return FALSE;
}

HWND FindDialogOf(DWORD thread) {
    HWND found = nullptr;
    // The return value tells nothing here, as it is FALSE also when the callback stops at a match;
    // `found` carries the answer.
    EnumThreadWindows(thread, KeepVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Loads the real ZRVUI.dll and calls its operations through the table it returns. A test first
// calls Load with the ports to start from, then Configure, Add or Run with the user's actions, and
// then compares the call record, the port list and the stored profile. Tests that loop over cases
// call Unload between rounds so that each round starts with a newly loaded monitor.
class PortUi : public ::testing::Test {
protected:
    void SetUp() override {
        KlvSpoolReset();
        // A language left in the registry would change the texts that the tests compare.
        SetLanguage(std::nullopt);
        library = LoadLibraryW(L"ZRVUI.dll");
        ASSERT_NE(library, nullptr);
        using Initialize = PMONITORUI(WINAPI*)();
        auto initialize = reinterpret_cast<Initialize>(
            reinterpret_cast<void*>(GetProcAddress(library, "InitializePrintMonitorUI")));
        ASSERT_NE(initialize, nullptr);
        ui = initialize();
        ASSERT_NE(ui, nullptr);
        // The operations refuse an owner that is not a window, so a real one is needed. It is not
        // shown, and FindDialogOf would skip it by its class anyway.
        owner = CreateWindowExW(0, L"STATIC", L"Printer ports", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    // Runs even when an ASSERT in SetUp failed, hence the null checks. The monitor goes first,
    // while the UI library is still loaded.
    void TearDown() override {
        Unload();
        if (owner) DestroyWindow(owner);
        if (library) FreeLibrary(library);
        SetLanguage(std::nullopt);
    }

    // The order matters: the ports are stored before the monitor loads, so that it starts with
    // them, and the record is emptied last, so that XcvCalls shows just what the operation under
    // test sends.
    void Load(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& ports) {
        StorePorts(ports);
        monitor = KlvSpoolLoadMonitor(L"KLVMON.dll", TRUE, &monitorHandle);
        ASSERT_NE(monitor, nullptr);
        KlvSpoolReset();  // the XcvData record starts here
    }
    void Unload() {
        // Does nothing when no monitor is loaded, so TearDown may follow a test that has already
        // unloaded it.
        if (monitor) KlvSpoolUnloadMonitor();
        monitor = nullptr;
    }

    // Calls the operation on this thread; `user` acts in its dialog, if one
    // shows, from another thread, and must end it.
    UiRun Run(const std::function<BOOL()>& operation, const std::function<void(const User&)>& user) {
        UiRun run;
        // Shared by the two threads, therefore atomic: it tells the acting thread to stop looking
        // for a dialog once the operation is over.
        std::atomic<bool> returned{false};
        const DWORD uiThread = GetCurrentThreadId();
        Thread acting([&] {
            HWND dialog = nullptr;
            const DWORD start = GetTickCount();
            // Ends when a dialog shows, when the operation returns without one, or after ten
            // seconds. The unsigned difference stays right when the tick count wraps around.
            while (!returned && !dialog && GetTickCount() - start < kDialogWaitMs) {
                dialog = FindDialogOf(uiThread);
                if (!dialog) Sleep(20);
            }
            if (!dialog) return;
            run.dialogShown = true;
            user(User{dialog});
            // Allows the dialog 250 times 20 ms, five seconds, to go away after the user's last
            // action.
            for (int i = 0; i < 250 && IsWindow(dialog); ++i) Sleep(20);
            if (IsWindow(dialog)) {
                run.dialogClosedByUser = false;
                // Without this a dialog left open would keep the operation, and so the whole test
                // run, waiting for good. Posting does not block this thread on the dialog's.
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            }
        });
        // Runs on the thread that owns the windows: the modal dialog's message loop is what
        // answers the messages sent by the acting thread.
        run.result = operation();
        // Read at once, since later calls may overwrite it. The last error belongs to a thread, so
        // the acting thread cannot disturb it.
        run.error = GetLastError();
        returned = true;
        // The acting thread writes into `run` and calls `user` by reference, so it must have ended
        // before this function returns.
        acting.Join();
        return run;
    }
    UiRun Configure(const wchar_t* port, const std::function<void(const User&)>& user) {
        return Run([&] { return ui->pfnConfigurePortUI(nullptr, owner, port); }, user);
    }
    UiRun Add(const std::function<void(const User&)>& user) {
        return Run([&] { return ui->pfnAddPortUI(nullptr, owner, L"KLV", &portNameOut); }, user);
    }

    // Asks the monitor for the record directly, without the UI library. Tests that compare
    // XcvCalls do so before they call this.
    PortConfig GetPort(const wchar_t* name) {
        PortConfig config{};
        // Administer access is required even for reading: the monitor checks it before it looks at
        // the command.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE xcv = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<wchar_t*>(L",XcvMonitor KLV"), &xcv, &defaults));
        DWORD needed = 0, status = 0;
        // The name is passed as 12 bytes: five characters such as "ZRV-3" and the null. The casts
        // are there because the parameter is not const.
        XcvDataW(xcv, L"GetPort", reinterpret_cast<BYTE*>(const_cast<wchar_t*>(name)), 12,
                 reinterpret_cast<BYTE*>(&config), sizeof config, &needed, &status);
        EXPECT_EQ(status, 0u) << Narrow(name);
        ClosePrinter(xcv);
        return config;
    }
    // The ports with their descriptions, as the spooler's port list shows them.
    std::vector<std::wstring> PortList() {
        BYTE buffer[1024];
        DWORD needed = 0, count = 0;
        // Level 2 is the PORT_INFO_2 form, which carries the description beside the name. The
        // strings are copied out before the buffer goes out of scope.
        EXPECT_TRUE(monitor->pfnEnumPorts(monitorHandle, nullptr, 2, buffer, sizeof buffer, &needed, &count));
        std::vector<std::wstring> list;
        const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer);
        for (DWORD i = 0; i < count; ++i)
            list.push_back(std::wstring(ports[i].pPortName) + L" " + ports[i].pDescription);
        return list;
    }
    static std::wstring XcvCalls() {
        wchar_t log[1024] = {};
        KlvSpoolXcvLog(log, 1024);
        return log;
    }

    // The null start values let TearDown tell what SetUp and Load really made.
    HMODULE library = nullptr;
    PMONITORUI ui = nullptr;
    HWND owner = nullptr;
    LPMONITOR2 monitor = nullptr;
    HANDLE monitorHandle = nullptr;
    PWSTR portNameOut = nullptr;
};

TEST_F(PortUi, TableHoldsTheThreeOperations) {
    EXPECT_EQ(ui->dwMonitorUISize, sizeof(MONITORUI));
    EXPECT_NE(ui->pfnAddPortUI, nullptr);
    EXPECT_NE(ui->pfnConfigurePortUI, nullptr);
    EXPECT_NE(ui->pfnDeletePortUI, nullptr);
}

// With all four slots taken the monitor's AddPort still reports success but returns an empty name.
// The library must turn that into ERROR_UNKNOWN_PORT and stop there: the record shows no GetPort,
// and no name is handed out.
TEST_F(PortUi, AddingAFifthPortFailsWithoutADialog) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"},
          {L"ZRV-2", L"0,4294967295,ZRV"},
          {L"ZRV-3", L"0,4294967295,ZRV"},
          {L"ZRV-4", L"0,4294967295,ZRV"}});
    const UiRun r = Add([](const User&) {});
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_UNKNOWN_PORT));
    EXPECT_FALSE(r.dialogShown);
    EXPECT_EQ(XcvCalls(), L"AddPort 0\n");
    EXPECT_EQ(portNameOut, nullptr);
}

// Slot 0 is taken, so the new port is ZRV-2. The record shows the order: the port is made first,
// then read to fill the dialog, then written on OK.
TEST_F(PortUi, AddedPortIsConfiguredInTheDialog) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    const UiRun r = Add([](const User& user) {
        EXPECT_TRUE(user.Checked(IDC_USB)) << "a new port starts as USB";
        user.Click(IDC_DHCP);
        user.ChooseNetworkId(L"ZRV07");
        user.Click(IDOK);
    });
    EXPECT_TRUE(r.result) << r.error;
    EXPECT_TRUE(r.dialogClosedByUser);
    EXPECT_EQ(XcvCalls(), L"AddPort 0\nGetPort 0\nSetPort 0\n");
    const PortConfig added = GetPort(L"ZRV-2");
    EXPECT_EQ(added.connectionType, ConnectionNetworkId);
    EXPECT_EQ(FieldView(added.networkId), u"ZRV07");
    EXPECT_EQ(PortList(), (std::vector<std::wstring>{L"ZRV-1 USB", L"ZRV-2 FTP: ZRV07"}));
    // The stored fields are connection type, address and network id. The address keeps the default
    // 4294967295, all bits set, because only the type and the id were changed.
    EXPECT_EQ(StoredPort(L"ZRV-2"), L"1,4294967295,ZRV07");
}

// Cancelling the new port's dialog, or closing it, adds nothing.
TEST_F(PortUi, CancelledAddLeavesNoPort) {
    // The port exists already while its dialog is open, so leaving the dialog has to take it back
    // with DeletePort. The operation still returns TRUE: cancelling is not an error.
    for (bool fromSystemMenu : {false, true}) {
        Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
        const UiRun r = Add([&](const User& user) {
            user.Click(IDC_IP_ADDRESS);
            user.Dismiss(fromSystemMenu);
        });
        EXPECT_TRUE(r.result) << fromSystemMenu;
        EXPECT_TRUE(r.dialogClosedByUser) << fromSystemMenu;
        EXPECT_EQ(XcvCalls(), L"AddPort 0\nGetPort 0\nDeletePort 0\n") << fromSystemMenu;
        EXPECT_EQ(PortList(), std::vector<std::wstring>{L"ZRV-1 USB"}) << fromSystemMenu;
        EXPECT_EQ(StoredPort(L"ZRV-2"), L"<none>") << fromSystemMenu;
        Unload();
    }
}

TEST_F(PortUi, DhcpWithANetworkIdIsSentOnOk) {
    Load({{L"ZRV-3", L"0,4294967295,ZRV"}});
    const UiRun r = Configure(L"ZRV-3", [](const User& user) {
        user.Click(IDC_DHCP);
        // Choosing DHCP opens the network id list and closes the address field, as only the id
        // identifies the engraver then.
        EXPECT_TRUE(user.Enabled(IDC_NETWORK_ID));
        EXPECT_FALSE(user.Enabled(IDC_ADDRESS));
        user.ChooseNetworkId(L"ZRV07");
        user.Click(IDOK);
    });
    EXPECT_TRUE(r.result) << r.error;
    EXPECT_EQ(XcvCalls(), L"GetPort 0\nSetPort 0\n");
    const PortConfig config = GetPort(L"ZRV-3");
    EXPECT_EQ(config.connectionType, ConnectionNetworkId);
    EXPECT_EQ(FieldView(config.networkId), u"ZRV07");
    EXPECT_EQ(config.ipAddress, 0xFFFFFFFFu) << "the address is kept as it was";
    EXPECT_EQ(PortList(), std::vector<std::wstring>{L"ZRV-3 FTP: ZRV07"});
}

TEST_F(PortUi, AddressThatIsNoAddressRevertsToTheStoredOne) {
    // 83886207 is 0x0500007F. The low byte 0x7F, or 127, is the first number of the address and
    // the high byte 5 is the last.
    Load({{L"ZRV-1", L"2,83886207,ZRV"}});  // 127.0.0.5
    const UiRun r = Configure(L"ZRV-1", [](const User& user) {
        EXPECT_EQ(user.Text(IDC_ADDRESS), L"127.0.0.5");
        user.TypeAddress(L"300.1.1.1");
        // The check of the typed text happens when the field loses the focus. 300 does not fit an
        // octet, so the dialog puts the last good address back; the second address is valid and
        // stays.
        user.Tab();
        EXPECT_EQ(user.Text(IDC_ADDRESS), L"127.0.0.5");
        user.TypeAddress(L"127.0.0.9");
        user.Tab();
        EXPECT_EQ(user.Text(IDC_ADDRESS), L"127.0.0.9");
        user.Click(IDOK);
    });
    EXPECT_TRUE(r.result) << r.error;
    EXPECT_EQ(GetPort(L"ZRV-1").ipAddress, 0x0900007Fu);
    EXPECT_EQ(PortList(), std::vector<std::wstring>{L"ZRV-1 FTP: 127.0.0.9"});
}

// No Tab here: the focus stays in the field, so OK itself has to take over the typed text. If the
// dialog relied on the loss of focus, the old address would be sent.
TEST_F(PortUi, EnterInTheAddressFieldTakesWhatWasTyped) {
    Load({{L"ZRV-1", L"2,83886207,ZRV"}});
    const UiRun r = Configure(L"ZRV-1", [](const User& user) {
        user.TypeAddress(L"127.0.0.9");
        user.PressEnter();
    });
    EXPECT_TRUE(r.result) << r.error;
    EXPECT_EQ(GetPort(L"ZRV-1").ipAddress, 0x0900007Fu);
}

// Cancel, or Close from the system menu, after changes sends nothing.
TEST_F(PortUi, CancelAfterChangesSendsNothing) {
    for (bool fromSystemMenu : {false, true}) {
        Load({{L"ZRV-2", L"2,83886207,ZRV"}});
        const UiRun r = Configure(L"ZRV-2", [&](const User& user) {
            user.Click(IDC_DHCP);
            user.ChooseNetworkId(L"ZRV12");
            user.Dismiss(fromSystemMenu);
        });
        EXPECT_TRUE(r.result) << fromSystemMenu;
        EXPECT_TRUE(r.dialogClosedByUser) << fromSystemMenu;
        // The one GetPort is the read that fills the dialog. A SetPort here would mean that a
        // change was sent before OK.
        EXPECT_EQ(XcvCalls(), L"GetPort 0\n") << fromSystemMenu;
        EXPECT_EQ(StoredPort(L"ZRV-2"), L"2,83886207,ZRV") << fromSystemMenu;
        Unload();
    }
}

// The dialog opens on the port's record: the check mark, the enabled parts,
// the address and the network id.
TEST_F(PortUi, DialogShowsTheStoredRecord) {
    struct Case {
        const wchar_t* stored;
        int checked;  // 0: none
        // Whether the network id list and its group box are enabled.
        bool networkId;
        // Whether the address field and its group box are enabled.
        bool address;
        const wchar_t* addressText;
        const wchar_t* networkIdText;
    };
    // The first stored number selects the radio button: 0 is USB, 1 DHCP, 2 the fixed address. 3
    // matches none of them, so nothing is checked and both parts are disabled, yet the dialog
    // still opens and shows the address and the id.
    const Case cases[] = {
        {L"0,4294967295,ZRV", IDC_USB, false, false, L"255.255.255.255", L"ZRV"},
        {L"1,0,ZRV07", IDC_DHCP, true, false, L"0.0.0.0", L"ZRV07"},
        {L"2,83886207,ZRV20", IDC_IP_ADDRESS, false, true, L"127.0.0.5", L"ZRV20"},
        {L"3,0,ZRV", 0, false, false, L"0.0.0.0", L"ZRV"},
    };
    for (const Case& c : cases) {
        Load({{L"ZRV-4", c.stored}});
        const std::string what = Narrow(c.stored);
        Configure(L"ZRV-4", [&](const User& user) {
            // Each of the three buttons is compared, so a second check mark fails the test as well
            // as a missing one.
            for (int radio : {IDC_USB, IDC_DHCP, IDC_IP_ADDRESS})
                EXPECT_EQ(user.Checked(radio), radio == c.checked) << what << " radio " << radio;
            EXPECT_EQ(user.Enabled(IDC_NETWORK_ID), c.networkId) << what;
            EXPECT_EQ(user.Enabled(IDC_NETWORK_GROUP), c.networkId) << what;
            EXPECT_EQ(user.Enabled(IDC_ADDRESS), c.address) << what;
            EXPECT_EQ(user.Enabled(IDC_ADDRESS_GROUP), c.address) << what;
            EXPECT_EQ(user.Text(IDC_ADDRESS), c.addressText) << what;
            EXPECT_EQ(user.Text(IDC_NETWORK_ID), c.networkIdText) << what;
            // "ZRV" and the twenty numbered ids.
            EXPECT_EQ(SendMessageW(user.Item(IDC_NETWORK_ID), CB_GETCOUNT, 0, 0), 21) << what;
            user.Click(IDCANCEL);
        });
        Unload();
    }
}

// The texts come from the block of the stored language; what a block lacks
// comes from English.
TEST_F(PortUi, LanguageValueChoosesTheTexts) {
    struct Case {
        std::optional<DWORD> language;
        const wchar_t* title;
        const wchar_t* networkGroup;
    };
    const Case cases[] = {
        {std::nullopt, L"Configure ZRV Port", L"Printer Network ID"},
        {4, L"Configure ZRV Port", L"Printer Network ID"},  // German block, English texts
        {8, L"Config ZRV Port", L"Network ID"},             // Portuguese block
        {6, L"Configure ZRV Port", L"Printer Network ID"},  // Japanese block: "USB" only
        {12, L"Configure ZRV Port", L"Printer Network ID"},
    };
    for (const Case& c : cases) {
        Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
        // Set after the library was loaded in SetUp, so the rows pass only if the value is read
        // when the dialog opens, not once at load time.
        SetLanguage(c.language);
        // Failure messages show -1 for the row without a value.
        const int what = c.language ? static_cast<int>(*c.language) : -1;
        Configure(L"ZRV-1", [&](const User& user) {
            EXPECT_EQ(TextOf(user.dialog), c.title) << what;
            EXPECT_EQ(user.Text(IDC_NETWORK_GROUP), c.networkGroup) << what;
            EXPECT_EQ(user.Text(IDC_CONNECTION_GROUP), L"Connection Type") << what;
            EXPECT_EQ(user.Text(IDC_USB), L"USB") << what;
            EXPECT_EQ(user.Text(IDCANCEL), L"Cancel") << what;
            user.Click(IDCANCEL);
        });
        Unload();
    }
}

// Each block starts with its language's name, where the table says it is.
TEST_F(PortUi, LanguageBlocksAreWhereTheTableSays) {
    for (const UiLanguage& language : kUiLanguages) {
        wchar_t name[32] = {};
        // A missing string leaves the name empty, which then fails the comparison.
        LoadStringW(library, language.base, name, 32);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), language.name) << language.base;
    }
    // The name of the registry value has the id 1000, below the first block at 2000, as it must be
    // known before a language is chosen.
    wchar_t valueName[32] = {};
    LoadStringW(library, IDS_LANGUAGE_VALUE, valueName, 32);
    EXPECT_STREQ(valueName, L"Language");
}

TEST_F(PortUi, DeletePortAsksNothing) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}, {L"ZRV-2", L"1,0,ZRV07"}});
    // The user does nothing here. Should a dialog show after all, Run records it and closes it
    // after its five seconds, so the test fails instead of hanging.
    const UiRun r = Run([&] { return ui->pfnDeletePortUI(nullptr, owner, L"ZRV-2"); }, [](const User&) {});
    EXPECT_TRUE(r.result) << r.error;
    EXPECT_FALSE(r.dialogShown);
    EXPECT_EQ(PortList(), std::vector<std::wstring>{L"ZRV-1 USB"});
    EXPECT_EQ(StoredPort(L"ZRV-2"), L"<none>");
    EXPECT_FALSE(ui->pfnDeletePortUI(nullptr, owner, L"ZRV-3")) << "no such port";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(PortUi, OwnerMustBeAWindow) {
    Load({{L"ZRV-1", L"0,4294967295,ZRV"}});
    // A handle that was valid once and is not any more, beside the plain null: the owner has to be
    // tested as a window, not just compared with null.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    for (HWND notWindow : {static_cast<HWND>(nullptr), gone}) {
        // Clears what an earlier call left, so that the first error checked in this round comes
        // from this round.
        SetLastError(0);
        EXPECT_FALSE(ui->pfnAddPortUI(nullptr, notWindow, L"KLV", &portNameOut));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(ui->pfnConfigurePortUI(nullptr, notWindow, L"ZRV-1"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(ui->pfnDeletePortUI(nullptr, notWindow, L"ZRV-1"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    // The empty record proves that the owner is checked before anything is sent to the monitor.
    EXPECT_EQ(XcvCalls(), L"");
    EXPECT_EQ(PortList(), std::vector<std::wstring>{L"ZRV-1 USB"});
}

// The dialog's size and every control's place follow the control table (in
// dialog units); the picture of the dialog shows the controls there.
TEST_F(PortUi, DialogLayoutMatchesItsTable) {
    // `units` uses a RECT for left, top, width and height because MapDialogRect scales its four
    // values independently; the edges are worked out after the mapping.
    struct Placement {
        int id;
        RECT units;  // left, top, width, height
        bool checkHeight;
    };
    const Placement table[] = {
        {IDC_USB, {19, 19, 29, 10}, true},
        {IDC_DHCP, {19, 32, 94, 10}, true},
        {IDC_IP_ADDRESS, {19, 45, 94, 10}, true},
        {IDC_NETWORK_ID, {17, 85, 93, 90}, false},  // 90 is the open list's height
        {IDC_ADDRESS, {19, 126, 88, 14}, true},
        {IDOK, {21, 159, 40, 14}, true},
        {IDCANCEL, {63, 159, 40, 14}, true},
        {IDC_CONNECTION_GROUP, {6, 4, 114, 60}, true},
        {IDC_ADDRESS_GROUP, {6, 112, 114, 38}, true},
        {IDC_NETWORK_GROUP, {6, 70, 114, 38}, true},
    };
    Load({{L"ZRV-1", L"2,83886207,ZRV07"}});
    // Filled while the dialog is open and examined after it has closed, so these live outside the
    // user's function.
    test::WindowPicture picture;
    RECT clientInWindow{};
    std::vector<RECT> placed;
    Configure(L"ZRV-1", [&](const User& user) {
        RECT size{0, 0, 126, 180};
        MapDialogRect(user.dialog, &size);
        RECT client;
        GetClientRect(user.dialog, &client);
        EXPECT_EQ(client.right, size.right) << "dialog width";
        EXPECT_EQ(client.bottom, size.bottom) << "dialog height";
        for (const Placement& p : table) {
            // Position and size are mapped each on its own, as the dialog manager does.
            RECT expected = p.units;
            // With a font whose base width is 6 pixels, left 19 and width 29 become 29 and 44
            // pixels, so the right edge is 73. Mapping the sum, 48, would give 72 and miss by a
            // pixel.
            MapDialogRect(user.dialog, &expected);
            expected.right += expected.left;
            expected.bottom += expected.top;
            RECT actual;
            GetWindowRect(user.Item(p.id), &actual);
            // GetWindowRect gives screen coordinates. The RECT is converted to the dialog's client
            // area as two points, its top left and bottom right corners.
            MapWindowPoints(nullptr, user.dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left) << p.id;
            EXPECT_EQ(actual.top, expected.top) << p.id;
            EXPECT_EQ(actual.right, expected.right) << p.id;
            // The network id list is left out: its window has the height of the closed box, while
            // the table gives that of the opened list.
            if (p.checkHeight) {
                EXPECT_EQ(actual.bottom, expected.bottom) << p.id;
            }
            placed.push_back(actual);
        }
        RECT window;
        GetWindowRect(user.dialog, &window);
        POINT origin{0, 0};
        ClientToScreen(user.dialog, &origin);
        // The picture covers the whole window with its caption and frame, while the controls are
        // measured from the client area; this offset leads from one to the other. Width and height
        // are not used.
        clientInWindow = {origin.x - window.left, origin.y - window.top, 0, 0};
        // Draws the dialog and its controls before the picture is taken, so that it does not catch
        // parts still waiting to be painted.
        RedrawWindow(user.dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
        EXPECT_TRUE(test::TakeWindowPicture(user.dialog, picture));
        EXPECT_EQ(picture.width, window.right - window.left);
        EXPECT_EQ(picture.height, window.bottom - window.top);
        user.Click(IDCANCEL);
    });
    // The loop below indexes `placed` and reads pixels, so the test stops here if the dialog did
    // not open or the picture failed.
    ASSERT_EQ(placed.size(), std::size(table));
    ASSERT_FALSE(picture.pixels.empty());
    EXPECT_TRUE(test::SavePng(picture, L"port-dialog.png"));
    // In the picture: the dialog's face just outside each push button and the
    // address field, and their edges drawn where the table puts them.
    const uint32_t face = picture.At(clientInWindow.left + 2, clientInWindow.top + 2);
    // The indexes follow the table's order: 4 is the address field, 5 OK and 6 Cancel. A new row
    // put before them would shift these numbers.
    for (size_t i : {4u, 5u, 6u}) {
        const RECT r = placed[i];
        const int middle = clientInWindow.top + (r.top + r.bottom) / 2;
        const int left = clientInWindow.left + r.left;
        EXPECT_EQ(picture.At(left - 2, middle), face) << "outside control " << table[i].id;
        EXPECT_NE(picture.At(left, middle), face) << "left edge of control " << table[i].id;
        // The right side of a RECT lies just past the control, so its last column is one less. Two
        // further on is plain background again, as is the point two before the left edge.
        const int right = clientInWindow.left + r.right - 1;
        EXPECT_NE(picture.At(right, middle), face) << "right edge of control " << table[i].id;
        EXPECT_EQ(picture.At(right + 2, middle), face) << "outside control " << table[i].id;
    }
}

}  // namespace
}  // namespace klv::portui
