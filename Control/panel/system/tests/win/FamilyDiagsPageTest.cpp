// The families' diagnostics pages on the sheet: the BRX air supply and
// doors, the TBR and GXA laser, compressor and automation port, and the ZRV
// page's peripheral list, detail rows, encoders and offsets, refreshed the
// way the control panel refreshes them after each status exchange.
#include <windows.h>

#include <gtest/gtest.h>

#include "Control/panel/AppMessages.h"
#include "Control/panel/system/FamilyDiagsRules.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/DiagsPage.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/system/win/SystemPageSlot.h"

namespace klv::test {
namespace {

// A present, healthy device shows kFamilyYes, a faulty one kFamilyNo and an absent one an empty
// mark, so the tests tell three states apart by text alone.
constexpr wchar_t kFamilyYes[] = L"\x221A";
constexpr wchar_t kFamilyNo[] = L"\x00D7";
constexpr int32_t kBrxDiagsModel = 12, kTbrDiagsModel = 50, kGxaDiagsModel = 60;
// The door and low-air bits go into alarmFlags, kNo48VBit into faultFlags and kCompressorOnBit
// into miscFlags. kTopDoorBit and kNo48VBit are both 0x20, so a bit put into the wrong byte still
// compiles but means another condition.
constexpr uint8_t kTopDoorBit = 1u << 5, kFrontDoorBit = 1u << 6, kRearDoorBit = 1u << 7,
                  kLowAirBit = 1u << 2, kNo48VBit = 1u << 5, kCompressorOnBit = 1u << 0;

// Drives the page as the panel would: a test writes state_, launches the sheet, then changes
// state_ and calls Refresh. Connect touches state_ alone and may come before Launch, but the other
// helpers go through the sheet's page and need it launched.
class FamilyDiagsPageTest : public SheetFixture {
protected:
    DiagsPage& Diags() { return *static_cast<DiagsPage*>(sheet_->Page(SheetPage::kDiagnostics)); }
    std::wstring Text(int id) { return ChildTextOf(Page(SheetPage::kDiagnostics), id); }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(SheetPage::kDiagnostics, id)) != FALSE; }
    // Reads the control's own WS_VISIBLE bit. IsWindowVisible would also ask whether the parents
    // are visible, and so report a shown control as hidden whenever the page or sheet itself is
    // not visible.
    bool Shown(int id) {
        return (::GetWindowLongPtrW(Item(SheetPage::kDiagnostics, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    void Refresh() { RefreshDiagsPage(sheet_->Page(SheetPage::kDiagnostics)); }
    // Fills in the versions whatever presence names, so a blank version on the page must come from
    // the presence flags. The versions all differ, so a text taken from the wrong field shows up
    // in a comparison.
    void Connect(uint16_t presence) {
        state_.connected = true;
        state_.usbSpeed = 1;
        state_.serialNumber = 4711;
        // Starts from a default status, so faults and alarms set for an earlier model in a loop do
        // not carry over; the fields below have to be set after this.
        state_.status = DisplayStatus{};
        DisplayStatus& s = state_.status;
        s.presenceFlags = presence;
        s.firmwareVersion = 42;
        s.fpgaVersion = 12;
        s.laser1Version = 3;
        s.laser2Version = 4;
        s.laser1Watts = 60;
        s.laser2Watts = 30;
        s.airAssistVersion = 11;
        s.compressorVersion = 21;
        s.autoPortVersion = 13;
        s.carriageVersion = 23;
        s.keypadVersion = 31;
        s.twinbeamVersion = 17;
        s.rightExhaustVersion = 14;
        s.leftExhaustVersion = 15;
        s.zHomeVersion = 7;
        s.yHomeVersion = 8;
        s.class4Version = 9;
    }
    HWND List() { return Item(SheetPage::kDiagnostics, IDC_FD_PERIPHERAL_LIST); }
    std::vector<std::wstring> ListEntries() {
        std::vector<std::wstring> entries;
        const LRESULT count = ::SendMessageW(List(), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXT takes no buffer size, so an entry may have at most 63 characters besides
            // the terminating null.
            wchar_t text[64] = {};
            ::SendMessageW(List(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    // LB_SETCURSEL sends no notification, so LBN_SELCHANGE is sent by hand, as a user's click
    // would cause it; without it the page would not hear of the selection.
    void SelectDevice(const wchar_t* name) {
        const LRESULT at = ::SendMessageW(List(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(name));
        // A failed ASSERT leaves just this helper; the test that called it goes on with the old
        // selection.
        ASSERT_NE(at, LB_ERR) << name;
        ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        ::SendMessageW(Page(SheetPage::kDiagnostics), WM_COMMAND,
                       MAKEWPARAM(IDC_FD_PERIPHERAL_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(List()));
    }
    int ShownDetailRows() {
        int shown = 0;
        // Relies on the eleven label ids being consecutive. Rows 0 to 10 cover the longest case
        // here, the automation port, which uses all of them.
        for (int row = 0; row < 11; ++row) shown += Shown(IDC_FD_DETAIL_LABEL_FIRST + row) ? 1 : 0;
        return shown;
    }
    std::wstring DetailLabel(int row) { return Text(IDC_FD_DETAIL_LABEL_FIRST + row); }
    std::wstring DetailValue(int row) { return Text(IDC_FD_DETAIL_VALUE_FIRST + row); }
};

// Runs the rows on one launched page, so a row must also wipe what the row before left behind,
// such as "No 48V" once that fault clears.
TEST_F(FamilyDiagsPageTest, BrxAirSupplyAndDoors) {
    Connect(kDevTopLaser | kDevAirAssist);
    Launch(kBrxDiagsModel, kDiagnostics);
    struct Row {
        const char* name;
        uint16_t presence;
        uint8_t faults, alarms, misc;
        const wchar_t *airMark, *airState, *compressorMark, *compressorState, *externalMark, *externalState;
        const wchar_t *top, *front, *rear;
    };
    // When two door bits are set, one door reads "Open": top with front shows the front, top with
    // rear shows the top. The second row sets both the 48 V fault and low air, and the fault
    // decides the text. The same fault bit turns the compressor's state into "Fault". External
    // reads "ON" when there is neither a compressor nor a low-air alarm.
    const Row rows[] = {
        {"air assist, no compressor", kDevAirAssist, 0, 0, 0, kFamilyYes, L"", L"", L"", kFamilyYes, L"ON",
         L"Closed", L"Closed", L"Closed"},
        {"no 48 V", kDevAirAssist, kNo48VBit, kLowAirBit, 0, kFamilyNo, L"No 48V", L"", L"", kFamilyYes, L"",
         L"Closed", L"Closed", L"Closed"},
        {"low air, top and front door", kDevAirAssist, 0, kLowAirBit | kTopDoorBit | kFrontDoorBit, 0,
         kFamilyYes, L"Low", L"", L"", kFamilyYes, L"", L"Closed", L"Open", L"Closed"},
        {"compressor on, rear door", kDevCompressor, 0, kRearDoorBit, kCompressorOnBit, L"", L"", kFamilyYes,
         L"ON", L"", L"", L"Closed", L"Closed", L"Open"},
        {"compressor fault, rear and top", kDevCompressor, kNo48VBit, kRearDoorBit | kTopDoorBit, 0, L"", L"",
         kFamilyNo, L"Fault", L"", L"", L"Open", L"Closed", L"Closed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state_.status.presenceFlags = row.presence;
        state_.status.faultFlags = row.faults;
        state_.status.alarmFlags = row.alarms;
        state_.status.miscFlags = row.misc;
        Refresh();
        EXPECT_EQ(Text(IDC_FD_AIR_MARK), row.airMark);
        EXPECT_EQ(Text(IDC_FD_AIR_STATE), row.airState);
        EXPECT_EQ(Text(IDC_FD_COMPRESSOR_MARK), row.compressorMark);
        EXPECT_EQ(Text(IDC_FD_COMPRESSOR_STATE), row.compressorState);
        EXPECT_EQ(Text(IDC_FD_EXTERNAL_MARK), row.externalMark);
        EXPECT_EQ(Text(IDC_FD_EXTERNAL_STATE), row.externalState);
        // The last digit follows the point: 11 reads "v 1.1" and 21 reads "v 2.1".
        EXPECT_EQ(Text(IDC_FD_AIR_VERSION), (row.presence & kDevAirAssist) != 0 ? L"v 1.1" : L"");
        EXPECT_EQ(Text(IDC_FD_COMPRESSOR_VERSION), (row.presence & kDevCompressor) != 0 ? L"v 2.1" : L"");
        EXPECT_EQ(Enabled(IDC_FD_AIR_LABEL), (row.presence & kDevAirAssist) != 0);
        EXPECT_EQ(Enabled(IDC_FD_EXTERNAL_LABEL), (row.presence & kDevCompressor) == 0);
        EXPECT_EQ(Text(IDC_FD_TOP_DOOR_STATE), row.top);
        EXPECT_EQ(Text(IDC_FD_FRONT_DOOR_STATE), row.front);
        EXPECT_EQ(Text(IDC_FD_REAR_DOOR_STATE), row.rear);
        // Nothing new: no window changes.
        const int changes = Diags().Changes();
        Refresh();
        EXPECT_EQ(Diags().Changes(), changes);
    }
    // Both lasers are present but the fault names the bottom one, so the top keeps its good mark
    // while the bottom turns bad. The laser version 3 reads "v 3", without a point.
    state_.status.presenceFlags = kDevTopLaser | kDevBottomLaser | kDevAirAssist;
    state_.status.faultFlags = kDevFaultBottomLaser;
    state_.status.alarmFlags = kFrontDoorBit;
    Refresh();
    EXPECT_EQ(Text(IDC_FD_TOP_MARK), kFamilyYes);
    EXPECT_EQ(Text(IDC_FD_TOP_POWER), L"60 W");
    EXPECT_EQ(Text(IDC_FD_TOP_VERSION), L"v 3");
    EXPECT_EQ(Text(IDC_FD_BOTTOM_MARK), kFamilyNo);
    SavePicture(sheet_->Window(), L"diagnostics-brx.png");

    // The status keeps its presence bits here, so the blank texts and disabled labels must follow
    // from connected being false.
    state_.connected = false;
    Refresh();
    for (int id :
         {IDC_FD_TOP_MARK, IDC_FD_TOP_POWER, IDC_FD_AIR_MARK, IDC_FD_EXTERNAL_MARK, IDC_FD_TOP_DOOR_STATE})
        EXPECT_EQ(Text(id), L"") << id;
    for (int id : {IDC_FD_TOP_LABEL, IDC_FD_AIR_LABEL, IDC_FD_EXTERNAL_LABEL, IDC_FD_TOP_DOOR_LABEL})
        EXPECT_FALSE(Enabled(id)) << id;
}

// Runs the same checks for both models, first with a compressor and no port, then with a port and
// no compressor, so one refresh has to bring up the external mark and the port's group without a
// new launch.
TEST_F(FamilyDiagsPageTest, TbrAndGxaLaserCompressorInterlockAndAutomationPort) {
    for (int32_t model : {kTbrDiagsModel, kGxaDiagsModel}) {
        SCOPED_TRACE(model);
        Connect(kDevTopLaser | kDevCompressor);
        state_.status.faultFlags = kDevFaultTopLaser;
        state_.status.alarmFlags = kTopDoorBit;
        Launch(model, kDiagnostics);
        EXPECT_EQ(Text(IDC_FD_TOP_LABEL), L"Power:");
        EXPECT_EQ(Text(IDC_FD_TOP_MARK), kFamilyNo);
        EXPECT_EQ(Text(IDC_FD_TOP_POWER), L"60 W");
        EXPECT_EQ(Text(IDC_FD_COMPRESSOR_MARK), kFamilyYes);
        EXPECT_EQ(Text(IDC_FD_EXTERNAL_MARK), L"");
        EXPECT_EQ(Text(IDC_FD_TOP_DOOR_STATE), L"Open");
        EXPECT_FALSE(Shown(IDC_FD_AUTO_GROUP));
        EXPECT_FALSE(Shown(IDC_FD_AUTO_VERSION));

        state_.status.presenceFlags = kDevTopLaser | kDevAutoPort;
        state_.status.faultFlags = 0;
        state_.status.alarmFlags = kLowAirBit;  // "External" never shows a state here
        Refresh();
        EXPECT_EQ(Text(IDC_FD_TOP_MARK), kFamilyYes);
        EXPECT_EQ(Text(IDC_FD_EXTERNAL_MARK), kFamilyYes);
        EXPECT_EQ(Text(IDC_FD_EXTERNAL_STATE), L"");
        EXPECT_EQ(Text(IDC_FD_TOP_DOOR_STATE), L"Closed");
        EXPECT_TRUE(Shown(IDC_FD_AUTO_GROUP));
        EXPECT_EQ(Text(IDC_FD_AUTO_MARK), kFamilyYes);
        EXPECT_EQ(Text(IDC_FD_AUTO_VERSION), L"v 1.3");
        SavePicture(sheet_->Window(),
                    model == kTbrDiagsModel ? L"diagnostics-tbr.png" : L"diagnostics-gxa.png");
        sheet_.reset();
    }
}

// The homing text is built from the status even without a connection, while the device texts are
// blanked and the list, detail, encoder and offset controls are hidden.
TEST_F(FamilyDiagsPageTest, ZrvNotConnectedShowsNoDevicesButTheHomingText) {
    state_.connected = false;
    state_.status = DisplayStatus{};
    state_.status.xHome = 3;
    state_.status.yHome = 4;
    Launch(kZrvModel, kDiagnostics);
    for (int id : {IDC_FD_TOP_MARK, IDC_FD_TOP_POWER, IDC_FD_BOTTOM_VERSION, IDC_FD_INTERLOCK_STATE})
        EXPECT_EQ(Text(id), L"") << id;
    for (int id :
         {IDC_FD_PERIPHERAL_LIST, IDC_FD_DETAIL_TITLE, IDC_FD_DETAIL_LABEL_FIRST, IDC_FD_DETAIL_VALUE_FIRST,
          IDC_FD_ENCODER_GROUP, IDC_FD_X_ENCODER, IDC_FD_OFFSETS_GROUP, IDC_FD_AUTOFOCUS_OFFSET})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_EQ(::SendMessageW(List(), LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(IDC_FD_HOMING_TEXT), L"stopBit = 0\nxHome = 3\nyHome = 4");
}

// Follows one launched page through devices coming and going, selections and a lost connection.
// The order of the steps matters, as later ones build on the selection and flags left by earlier
// ones.
TEST_F(FamilyDiagsPageTest, ZrvPeripheralListAndDetailRows) {
    Connect(kDevTopLaser | kDevKeypad | kDevCarriage | kDevAutoPort);
    Launch(kZrvModel, kDiagnostics);
    // One presence bit can give two entries, as kDevCarriage does here, and the top laser gives
    // none, having its own place on the page.
    EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"Keypad/LCD", L"Carriage Board", L"X-Home Sensor",
                                                        L"Automation Port"}));
    EXPECT_EQ(Text(IDC_FD_INTERLOCK_STATE), L"Closed");
    EXPECT_EQ(ShownDetailRows(), 0);
    EXPECT_EQ(Text(IDC_FD_DETAIL_TITLE), L"");

    SelectDevice(L"X-Home Sensor");
    EXPECT_EQ(Text(IDC_FD_DETAIL_TITLE), L"X-Home Sensor");
    EXPECT_EQ(DetailValue(0), L"v 2.3");  // the carriage board's version

    // Devices come and go; the selection stays on its entry.
    state_.status.presenceFlags =
        kDevTopLaser | kDevBottomLaser | kDevCarriage | kDevAutoPort | kDevTwinbeam | kDevRightExhaust;
    // With the keypad gone, X-Home Sensor moves from index 2 to 1 and Automation Port takes index
    // 2. A selection kept by index would now show the port's title.
    Refresh();
    EXPECT_EQ(ListEntries(), (std::vector<std::wstring>{L"Carriage Board", L"X-Home Sensor",
                                                        L"Automation Port", L"Twinbeam", L"Exhaust Sensor"}));
    EXPECT_EQ(Text(IDC_FD_DETAIL_TITLE), L"X-Home Sensor");

    state_.status.autoInputs = 0x01;  // input pin 1 high: "off"
    // No Refresh comes between the new inputs and this selection, so the selection itself has to
    // fill the rows from the current status.
    SelectDevice(L"Automation Port");
    EXPECT_EQ(ShownDetailRows(), 11);
    EXPECT_EQ(DetailLabel(0), L"Version:");
    EXPECT_EQ(DetailLabel(1), L"Input Pin 1:");
    EXPECT_EQ(DetailValue(1), L"off");
    // The inputs are active low: 0x01 has bit 0 set, so pin 1 is off, and bit 1 clear, so pin 2 is
    // on.
    EXPECT_EQ(DetailValue(2), L"ON");
    EXPECT_EQ(DetailLabel(4), L"Ground :");
    EXPECT_EQ(DetailValue(4), L"0");
    EXPECT_EQ(DetailLabel(10), L"Output Pin 4:");
    SavePicture(sheet_->Window(), L"diagnostics-zrv.png");

    SelectDevice(L"Exhaust Sensor");  // only the right sensor
    EXPECT_EQ(ShownDetailRows(), 2);
    EXPECT_EQ(DetailValue(0), L"v 1.4");
    EXPECT_EQ(DetailLabel(1), L"Right:");
    EXPECT_EQ(DetailValue(1), L"OK");

    state_.status.twinbeamDeflection = static_cast<uint16_t>(-1);
    SelectDevice(L"Twinbeam");
    // The deflection row depends on the queue as well as the device: until the queue is
    // processing, the version row stands alone.
    EXPECT_EQ(ShownDetailRows(), 1);
    queue_->SetMode(kQueueProcessing);
    Refresh();
    EXPECT_EQ(ShownDetailRows(), 2);
    EXPECT_EQ(DetailLabel(1), L"Deflection");
    EXPECT_EQ(DetailValue(1), L"65535 steps");
    queue_->SetMode(kQueueIdle);

    state_.connected = false;
    Refresh();
    EXPECT_EQ(::SendMessageW(List(), LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(Shown(IDC_FD_PERIPHERAL_LIST));
}

// Separates two effects of a refresh: asking for the position, which happens even when nothing
// changed, and writing to windows, which needs a changed value.
TEST_F(FamilyDiagsPageTest, ZrvEncodersAreFetchedAndWrittenOnlyOnChange) {
    Connect(kDevTopLaser);
    state_.positionX = 1000;
    state_.positionY = 255;  // the first value remembered: stays blank until it changes
    state_.positionZ = -20;
    state_.status.autofocusOffset = 500;
    Launch(kZrvModel, kDiagnostics);
    const auto fetches = [&] {
        int count = 0;
        for (const auto& message : PanelMessages()) count += message.first == kMsgReadPosition ? 1 : 0;
        return count;
    };
    EXPECT_GT(fetches(), 0);
    EXPECT_TRUE(Shown(IDC_FD_ENCODER_GROUP));
    EXPECT_TRUE(Shown(IDC_FD_OFFSETS_GROUP));
    EXPECT_NE(Text(IDC_FD_X_ENCODER), L"");
    EXPECT_EQ(Text(IDC_FD_Y_ENCODER), L"");
    EXPECT_NE(Text(IDC_FD_Z_ENCODER), L"");
    EXPECT_NE(Text(IDC_FD_AUTOFOCUS_OFFSET), L"");
    const int before = fetches();
    const int changes = Diags().Changes();
    Refresh();
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_EQ(Diags().Changes(), changes);
    state_.positionY = 256;
    Refresh();
    EXPECT_NE(Text(IDC_FD_Y_ENCODER), L"");
    // Y going from 255 to 256 is the sole change, so exactly one window write may follow.
    EXPECT_EQ(Diags().Changes(), changes + 1);
}

}  // namespace
}  // namespace klv::test
