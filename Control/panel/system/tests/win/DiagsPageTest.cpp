// The diagnostics page on the sheet: what each refresh shows for the
// connection, the presence and alarm bits, the fixture and the USB speed; a
// refresh that finds nothing new changes no window; an inactive page changes
// nothing; Close closes the sheet.
#include <windows.h>

#include <gtest/gtest.h>

#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/DiagsPage.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPageSlot.h"

namespace klv::test {
namespace {

// Both marks are written as escapes, so comparing them with a control's text does not hang on the
// encoding of the source file.
constexpr wchar_t kYes[] = L"\x221A";
constexpr wchar_t kNo[] = L"\x00D7";
// Bits 2 and 5 of the presence flags are spelled out here, so a bit that moved in the page's rules
// would fail the test instead of moving with it.
constexpr uint16_t kKeypadBit = 0x0004, kHomingBit = 0x0020;

// The helpers read the page's real child windows, so the tests compare what reached the controls
// and not what the page believes it has set. Only the state_ fields are changed to play the
// engraver; the page follows at the next refresh or when it is shown.
class DiagsPageTest : public SheetFixture {
protected:
    // The cast is unchecked and holds only as long as the diagnostics slot of the sheet contains a
    // DiagsPage.
    DiagsPage& Diags() { return *static_cast<DiagsPage*>(sheet_->Page(SheetPage::kDiagnostics)); }
    std::wstring Text(int id) { return ChildTextOf(Page(SheetPage::kDiagnostics), id); }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(SheetPage::kDiagnostics, id)) != FALSE; }
    // Reads the control's own style bit. IsWindowVisible would also ask the parent windows, so it
    // would report a shown control as hidden while another page is in front.
    bool Shown(int id) {
        return (::GetWindowLongPtrW(Item(SheetPage::kDiagnostics, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // The fixed versions give texts that can be told apart: 12 reads as "v 1.2", 31 as "v 3.1" and
    // 7 as "v 0.7". They are set even when the presence bit is clear, so an empty value must come
    // from the bit.
    void Connect(uint8_t firmware, uint16_t presence, uint8_t alarms, int32_t table, uint32_t serial,
                 int32_t usb) {
        state_.connected = true;
        // A fresh status drops whatever the previous row left behind; without it a flag from one
        // row could make the next one pass.
        state_.status = DisplayStatus{};
        state_.status.firmwareVersion = firmware;
        state_.status.fpgaVersion = 12;
        state_.status.keypadVersion = 31;
        state_.status.zHomeVersion = 7;
        state_.status.presenceFlags = presence;
        state_.status.alarmFlags = alarms;
        state_.tableKind = table;
        state_.serialNumber = serial;
        state_.usbSpeed = usb;
    }
};

TEST_F(DiagsPageTest, EachRefreshShowsWhatTheControlPanelKnows) {
    // Set before Launch, so the page first appears without an engraver and the first connected row
    // has to fill it.
    state_.connected = false;
    state_.usbSpeed = -1;
    Launch(0, kDiagnostics);
    struct Row {
        const char* name;
        bool connected;
        uint8_t firmware;
        uint16_t presence;
        uint8_t alarms;
        int32_t table;
        uint32_t serial;
        int32_t usb;
        const wchar_t* firmwareText;
        const wchar_t* serialMark;
        bool keypad, homing, hot, battery;
        int fittedMark;  // the fixture row marked, 0 for none
        const wchar_t* usbText;
    };
    // Alarm bit 0 shows the temperature row and bit 1 the battery row, so 3 shows both. Table kind
    // 0 is the table, 1 the rotary, 2 the cutting table and -1 none. The disconnected row still
    // carries a keypad bit, both alarms, a serial number and a table, so its blank page is due to
    // the missing connection alone.
    const Row rows[] = {
        {"disconnected", false, 15, kKeypadBit, 3, 0, 77, -1, L"", L"", false, false, false, false, 0, L""},
        {"connected, all", true, 15, kKeypadBit | kHomingBit, 3, 0, 77, 1, L"v 1.5", kYes, true, true, true,
         true, IDC_DG_TABLE_MARK, L"High"},
        {"no serial, full speed", true, 0, 0, 1, 2, 0, 0, L"v 0.0", kNo, false, false, true, false,
         IDC_DG_CUTTING_MARK, L"Full"},
        {"rotary, battery", true, 255, kHomingBit, 2, 1, 5, 1, L"v 25.5", kYes, false, true, false, true,
         IDC_DG_ROTARY_MARK, L"High"},
        {"no table", true, 15, 0, 0, -1, 5, 1, L"v 1.5", kYes, false, false, false, false, 0, L"High"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Connect(row.firmware, row.presence, row.alarms, row.table, row.serial, row.usb);
        // Has to come after Connect, which always sets connected to true; the other way round the
        // disconnected row would run as a connected one.
        state_.connected = row.connected;
        RefreshDiagsPage(sheet_->Page(SheetPage::kDiagnostics));
        EXPECT_EQ(Text(IDC_DG_FIRMWARE_VALUE), row.firmwareText);
        EXPECT_EQ(Text(IDC_DG_FIRMWARE_MARK), row.connected ? kYes : L"");
        EXPECT_EQ(Text(IDC_DG_FPGA_VALUE), row.connected ? L"v 1.2" : L"");
        EXPECT_EQ(Text(IDC_DG_SERIAL_MARK), row.serialMark);
        // A serial number of 0 is still printed as "0" while connected; only its mark changes to
        // kNo.
        EXPECT_EQ(Text(IDC_DG_SERIAL_VALUE), row.connected ? std::to_wstring(row.serial) : L"");
        for (int id : {IDC_DG_FIRMWARE_LABEL, IDC_DG_FPGA_LABEL, IDC_DG_SERIAL_LABEL})
            EXPECT_EQ(Enabled(id), row.connected) << id;
        EXPECT_EQ(Text(IDC_DG_KEYPAD_MARK), row.keypad ? kYes : L"");
        EXPECT_EQ(Text(IDC_DG_KEYPAD_VALUE), row.keypad ? L"v 3.1" : L"");
        EXPECT_EQ(Enabled(IDC_DG_KEYPAD_LABEL), row.keypad);
        EXPECT_EQ(Text(IDC_DG_HOMING_VALUE), row.homing ? L"v 0.7" : L"");
        EXPECT_EQ(Enabled(IDC_DG_HOMING_LABEL), row.homing);
        EXPECT_EQ(Shown(IDC_DG_TEMP_MARK), row.hot);
        EXPECT_EQ(Shown(IDC_DG_TEMP_LABEL), row.hot);
        EXPECT_EQ(Shown(IDC_DG_BATTERY_MARK), row.battery);
        EXPECT_EQ(Shown(IDC_DG_BATTERY_LABEL), row.battery);
        // The mark's text is compared only where it is shown, since what a hidden control still
        // holds makes no difference to the user.
        if (row.hot) {
            EXPECT_EQ(Text(IDC_DG_TEMP_MARK), kNo);
        }
        if (row.battery) {
            EXPECT_EQ(Text(IDC_DG_BATTERY_MARK), kNo);
        }
        const std::pair<int, int> fixtures[] = {{IDC_DG_TABLE_MARK, IDC_DG_TABLE_LABEL},
                                                {IDC_DG_CUTTING_MARK, IDC_DG_CUTTING_LABEL},
                                                {IDC_DG_ROTARY_MARK, IDC_DG_ROTARY_LABEL}};
        for (const auto& [mark, label] : fixtures) {
            // At most one fixture can be marked. A fittedMark of 0 equals none of the three ids,
            // so all three must then be empty and their labels disabled.
            EXPECT_EQ(Text(mark), mark == row.fittedMark ? kYes : L"") << mark;
            EXPECT_EQ(Enabled(label), mark == row.fittedMark) << label;
        }
        EXPECT_EQ(Text(IDC_DG_USB_VALUE), row.usbText);
        EXPECT_EQ(Enabled(IDC_DG_USB_LABEL), row.usb >= 0);
        // The computer's rows stand also without an engraver.
        EXPECT_NE(Text(IDC_DG_CPU_VALUE).find(L" GHz"), std::wstring::npos);
        // Processor and memory differ from one test computer to the next, so only the unit is
        // looked for and not the number.
        EXPECT_NE(Text(IDC_DG_MEMORY_VALUE).find(L" MB"), std::wstring::npos);
        // A refresh that finds nothing new changes no window.
        const int changes = Diags().Changes();
        // Nothing in state_ has changed since the refresh above, so the counter must stand still,
        // also for the computer's own rows.
        RefreshDiagsPage(sheet_->Page(SheetPage::kDiagnostics));
        EXPECT_EQ(Diags().Changes(), changes);
    }
}

TEST_F(DiagsPageTest, AnInactivePageChangesNothingAndFollowsOnceShown) {
    Connect(15, kKeypadBit, 0, 0, 77, 1);
    // The sheet opens on another page, so the diagnostics page exists but is not the active one.
    Launch(0, kSystem);
    const int changes = Diags().Changes();
    // Raises the temperature alarm in the state alone. The refresh that follows must leave both
    // the windows and the counter untouched.
    state_.status.alarmFlags = 1;
    RefreshDiagsPage(sheet_->Page(SheetPage::kDiagnostics));
    EXPECT_EQ(Diags().Changes(), changes);
    EXPECT_FALSE(Shown(IDC_DG_TEMP_MARK));
    // Selecting the page has to bring it up to date by itself, since no further RefreshDiagsPage
    // call is made before the check.
    Select(kDiagnostics);
    EXPECT_TRUE(Shown(IDC_DG_TEMP_MARK));
    EXPECT_GT(Diags().Changes(), changes);
}

TEST_F(DiagsPageTest, PicturesConnectedWithAnAlarmAndDisconnected) {
    // This test compares nothing; it leaves pictures for a person to look at. Alarm bit 0 puts the
    // temperature row into the first one.
    Connect(42, kKeypadBit | kHomingBit, 1, 0, 4711, 1);
    Launch(0, kDiagnostics);
    SavePicture(sheet_->Window(), L"diagnostics-connected-alarm.png");
    state_.connected = false;
    state_.usbSpeed = -1;
    // Without this refresh the second picture would still show the connected page, because
    // changing state_ touches no window.
    RefreshDiagsPage(sheet_->Page(SheetPage::kDiagnostics));
    SavePicture(sheet_->Window(), L"diagnostics-disconnected.png");
}

TEST_F(DiagsPageTest, CloseClosesTheSheet) {
    Launch(0, kDiagnostics);
    ::SendMessageW(Item(SheetPage::kDiagnostics, IDCANCEL), BM_CLICK, 0, 0);
    // The sheet may need further messages before it is closed, so the test keeps pumping until no
    // current page is left, instead of checking once right after the click.
    EXPECT_TRUE(PumpUntil([&] { return !sheet_->HasCurrentPage(); }, 3000));
}

}  // namespace
}  // namespace klv::test
