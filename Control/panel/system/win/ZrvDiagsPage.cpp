/*
 * Shows what a ZRV engraver reports: two lasers, interlocks, head position, focus offsets, homing
 * text and a list of peripheral devices with detail rows for the selected one. Refresh drives it
 * all from the control panel's state, passing one reading of the connection flag to the row
 * helpers, and ends with the base page's rows. The head position is the exception to plain
 * reading, as the control panel is first asked to fetch it. Selecting a device runs the same
 * detail code as a refresh, so both paths show the same rows. Positions already shown are
 * remembered in the page, so an unmoved axis costs no repaint.
 */
#include "Control/panel/system/win/ZrvDiagsPage.h"

#include <iterator>
#include <vector>

#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/view/LengthFormat.h"
#include "Control/queue/JobQueue.h"
#include "Control/session/ModelTables.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

// COLORREF values carry blue in the high byte. The list background has three equal channels, which
// makes it a light grey.
constexpr COLORREF kZrvBlue = 0xFF0000, kZrvDarkBlue = 0x7F0000, kZrvListText = 0xFF0000,
                   kZrvListBackground = 0xE2E2E2;
constexpr size_t kZrvLengthChars = 32;
// The limit applies both when a name is put into the list and when it is looked up again, so the
// two strings can be compared for equality.
constexpr int kZrvListTextChars = 64;  // a device name read back from the list
constexpr int kStatusHighByteShift = 8;

// The detail title and the device list have text id 0 here; their contents are filled in by the
// refresh from the devices the engraver reports.
constexpr DiagsCaption kZrvCaptions[] = {
    {IDC_FD_LASERS_GROUP, 2082, nullptr, true},        {IDC_FD_TOP_LABEL, 2084, nullptr, false},
    {IDC_FD_BOTTOM_LABEL, 2085, nullptr, false},       {IDC_FD_INTERLOCK_GROUP, 2097, nullptr, true},
    {IDC_FD_ENCODER_GROUP, 2396, nullptr, true},       {IDC_FD_X_ENCODER_LABEL, 2397, nullptr, false},
    {IDC_FD_Y_ENCODER_LABEL, 2398, nullptr, false},    {IDC_FD_Z_ENCODER_LABEL, 2399, nullptr, false},
    {IDC_FD_OFFSETS_GROUP, 2412, nullptr, true},       {IDC_FD_AUTOFOCUS_LABEL, 2314, nullptr, false},
    {IDC_FD_FOCUS_LENGTH_LABEL, 2414, nullptr, false}, {IDC_FD_PERIPHERAL_GROUP, 2299, nullptr, true},
    {IDC_FD_DETAIL_TITLE, 0, nullptr, true},           {IDC_FD_PERIPHERAL_LIST, 0, nullptr, true},
};
constexpr int kZrvMarks[] = {IDC_FD_TOP_MARK, IDC_FD_BOTTOM_MARK};
constexpr int kZrvValues[] = {IDC_FD_TOP_POWER,           IDC_FD_TOP_VERSION,     IDC_FD_BOTTOM_POWER,
                              IDC_FD_BOTTOM_VERSION,      IDC_FD_INTERLOCK_STATE, IDC_FD_X_ENCODER,
                              IDC_FD_Y_ENCODER,           IDC_FD_Z_ENCODER,       IDC_FD_AUTOFOCUS_OFFSET,
                              IDC_FD_FOCUS_LENGTH_OFFSET, IDC_FD_HOMING_TEXT};
constexpr int kZrvEncoderControls[] = {IDC_FD_ENCODER_GROUP,   IDC_FD_X_ENCODER_LABEL, IDC_FD_Y_ENCODER_LABEL,
                                       IDC_FD_Z_ENCODER_LABEL, IDC_FD_X_ENCODER,       IDC_FD_Y_ENCODER,
                                       IDC_FD_Z_ENCODER};
// The order X, Y, Z must match the position array in RefreshEncoders and shown_, since one axis
// index is used for all three.
constexpr int kZrvEncoderValues[] = {IDC_FD_X_ENCODER, IDC_FD_Y_ENCODER, IDC_FD_Z_ENCODER};
constexpr int kZrvOffsetControls[] = {IDC_FD_OFFSETS_GROUP, IDC_FD_AUTOFOCUS_LABEL, IDC_FD_FOCUS_LENGTH_LABEL,
                                      IDC_FD_AUTOFOCUS_OFFSET, IDC_FD_FOCUS_LENGTH_OFFSET};

// The detail value controls have consecutive ids: the first id up to the first plus 10 belong to
// the range, the first plus 11 does not.
bool IsDetailValue(int id) { return id >= IDC_FD_DETAIL_VALUE_FIRST && id < IDC_FD_DETAIL_VALUE_FIRST + 11; }

}  // namespace

INT_PTR ZrvDiagsPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    DressControls(kZrvCaptions, std::size(kZrvCaptions), kZrvMarks, std::size(kZrvMarks), kZrvValues,
                  std::size(kZrvValues));
    // The detail rows are emptied so that no placeholder text from the template shows before a
    // device is selected. A row whose control the template lacks is skipped, and without a sheet
    // font the controls keep the one they have.
    for (size_t row = 0; row < kZrvDetailRows; ++row)
        for (int id : {IDC_FD_DETAIL_LABEL_FIRST + static_cast<int>(row),
                       IDC_FD_DETAIL_VALUE_FIRST + static_cast<int>(row)})
            if (const HWND control = Item(id)) {
                if (Context().sheetFont != nullptr)
                    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Context().sheetFont), FALSE);
                ::SetWindowTextW(control, L"");
            }
    return DiagsPage::OnInitDialog(wParam, lParam);
}

void ZrvDiagsPage::Refresh() {
    // Besides sparing a hidden page the work, this guards the helpers below, which use the state
    // without testing it.
    if (!Built() || !Active() || Context().state == nullptr) return;
    const bool connected = Context().state->connected.load();
    const DisplayStatus& s = Context().state->status;
    ShowLaser(LaserRow(connected, (s.presenceFlags & kDevTopLaser) != 0,
                       (s.faultFlags & kDevFaultTopLaser) != 0, s.laser1Watts, s.laser1Version),
              IDC_FD_TOP_MARK, IDC_FD_TOP_POWER, IDC_FD_TOP_VERSION, IDC_FD_TOP_LABEL);
    ShowLaser(LaserRow(connected, (s.presenceFlags & kDevBottomLaser) != 0,
                       (s.faultFlags & kDevFaultBottomLaser) != 0, s.laser2Watts, s.laser2Version),
              IDC_FD_BOTTOM_MARK, IDC_FD_BOTTOM_POWER, IDC_FD_BOTTOM_VERSION, IDC_FD_BOTTOM_LABEL);
    RefreshInterlocks(connected);
    RefreshPeripherals(connected);
    RefreshEncoders(connected);
    RefreshOffsets(connected);
    SetTextIfChanged(IDC_FD_HOMING_TEXT, WideOf(HomingText(Context().state->status)));
    DiagsPage::Refresh();
}

void ZrvDiagsPage::RefreshInterlocks(bool connected) {
    const DisplayStatus& s = Context().state->status;
    EnableIfChanged(IDC_FD_INTERLOCK_STATE, connected);
    SetStateIfChanged(IDC_FD_INTERLOCK_STATE, ZrvInterlock(connected, s.alarmFlags, s.faultFlags));
}

void ZrvDiagsPage::RefreshPeripherals(bool connected) {
    ShowIfChanged(IDC_FD_PERIPHERAL_LIST, connected);
    ShowIfChanged(IDC_FD_DETAIL_TITLE, connected);
    const HWND list = Item(IDC_FD_PERIPHERAL_LIST);
    if (!connected) {
        // Losing the connection hides the detail rows and empties the list, and the selection goes
        // with it. After a reconnect the devices are listed again, but no details show until one
        // is selected.
        for (size_t row = 0; row < kZrvDetailRows; ++row) {
            ShowIfChanged(IDC_FD_DETAIL_LABEL_FIRST + static_cast<int>(row), false);
            ShowIfChanged(IDC_FD_DETAIL_VALUE_FIRST + static_cast<int>(row), false);
        }
        // The count is tested first so that an empty list is not cleared again at each refresh
        // while the engraver stays disconnected.
        if (list != nullptr && ::SendMessageW(list, LB_GETCOUNT, 0, 0) > 0)
            ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
        return;
    }
    if (list == nullptr) return;
    const uint16_t presence = Context().state->status.presenceFlags;
    // The list is adjusted entry by entry instead of being rebuilt, because a rebuild would lose
    // the user's selection and scroll position at each refresh. A device that is present and
    // listed, or absent and not listed, needs nothing. Deleting an entry moves the ones after it,
    // which does no harm because each device's index is looked up anew in its own pass.
    for (size_t i = 0; i < kZrvDevices; ++i) {
        const ZrvDevice device = static_cast<ZrvDevice>(i);
        const std::wstring name = PanelText(ZrvDeviceNameId(device), kZrvListTextChars);
        // A start index of -1 makes the search cover the whole list, and the exact form keeps a
        // name from matching a longer one that begins with it.
        const LRESULT at = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(name.c_str()));
        const bool listed = at != LB_ERR;
        if (ZrvDevicePresent(device, presence) && !listed)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        else if (!ZrvDevicePresent(device, presence) && listed)
            ::SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    }
    // Runs after the list was adjusted, so the details follow a selected device that has just
    // disappeared.
    RefreshDetail();
}

// Finds the selected device by its name, not by its list index, because entries come and go and an
// index says nothing about the device. With no list, no selection or no matching name, the rows
// stay empty, which clears the title and hides every detail control.
void ZrvDiagsPage::RefreshDetail() {
    const HWND list = Item(IDC_FD_PERIPHERAL_LIST);
    std::vector<DetailRow> rows;
    std::wstring title;
    const LRESULT selected = list != nullptr ? ::SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    // LB_GETTEXT takes no buffer size, so the length is checked beforehand: at most 63 characters
    // and the terminator go into the 65 elements. A longer entry shows no details.
    if (selected != LB_ERR &&
        ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0) < kZrvListTextChars) {
        wchar_t text[kZrvListTextChars + 1] = {};
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
        for (size_t i = 0; i < kZrvDevices; ++i) {
            const ZrvDevice device = static_cast<ZrvDevice>(i);
            if (PanelText(ZrvDeviceNameId(device), kZrvListTextChars) != text) continue;
            title = text;
            DetailFacts facts;
            // Without a job queue the fact keeps the value DetailFacts starts with.
            if (Context().queue != nullptr) facts.jobRunning = Context().queue->GetMode() == kQueueProcessing;
            const DisplayStatus& s = Context().state->status;
            // The lens bits travel in the high byte of the 16-bit presence word: 0x0312 shifted
            // right by 8 gives 0x03. What that byte means depends on the model family, hence the
            // model code.
            facts.lensType =
                LensTypeFromStatus(ModelFamily(Context().state->modelCode.load()),
                                   static_cast<uint8_t>(s.presenceFlags >> kStatusHighByteShift));
            facts.metric = IsMetric();
            rows = ZrvDetailRows(device, s, facts);
            break;
        }
    }
    SetTextIfChanged(IDC_FD_DETAIL_TITLE, title);
    // The row controls are fixed in number while the device decides how many rows it fills. With
    // three rows, controls 0 to 2 are shown and written, and the rest are hidden with their old
    // text left in place.
    for (size_t row = 0; row < kZrvDetailRows; ++row) {
        const int label = IDC_FD_DETAIL_LABEL_FIRST + static_cast<int>(row);
        const int value = IDC_FD_DETAIL_VALUE_FIRST + static_cast<int>(row);
        const bool filled = row < rows.size();
        ShowIfChanged(label, filled);
        ShowIfChanged(value, filled);
        if (!filled) continue;
        const DetailRow& r = rows[row];
        // In a label the resource text comes before the tail; in a value it comes after the value
        // text. An id of 0 adds nothing.
        SetTextIfChanged(label, (r.labelId != 0 ? PanelText(r.labelId) : L"") + WideOf(r.labelTail));
        SetTextIfChanged(value, WideOf(r.valueText) + (r.valueId != 0 ? PanelText(r.valueId) : L""));
    }
}

std::wstring ZrvDiagsPage::Length(int32_t mils) const {
    char16_t text[kZrvLengthChars] = {};
    FormatLength(mils, text, kZrvLengthChars);
    return WideOf(text);
}

void ZrvDiagsPage::RefreshEncoders(bool connected) {
    for (int id : kZrvEncoderControls) ShowIfChanged(id, connected);
    if (!connected) return;
    // The control panel copies the head position into its state before it answers.
    if (Context().panelWindow != nullptr) ::SendMessageW(Context().panelWindow, kMsgReadPosition, 0, 0);
    // SendMessage returns only once the control panel has handled the request, so the loads below
    // see the fetched position. Without a panel window they give the position stored last.
    const PanelState& state = *Context().state;
    const int32_t position[3] = {state.positionX.load(), state.positionY.load(), state.positionZ.load()};
    for (int axis = 0; axis < 3; ++axis) {
        // Numbers are compared, not texts, which saves formatting and repainting an axis at rest.
        // If the last pass showed 1000, 1500, 0 and the head is now at 1000, 2000, 0, only Y is
        // rewritten.
        if (position[axis] == shown_[axis]) continue;
        SetTextIfChanged(kZrvEncoderValues[axis], Length(position[axis]));
        ::InvalidateRect(Item(kZrvEncoderValues[axis]), nullptr, TRUE);
        shown_[axis] = position[axis];
    }
}

void ZrvDiagsPage::RefreshOffsets(bool connected) {
    // The group box stands for all the offset controls. Its own style bit is read because
    // IsWindowVisible would also answer false while a parent window is hidden, and the group would
    // then be switched for the wrong reason.
    const bool groupShown = (::GetWindowLongPtrW(Item(IDC_FD_OFFSETS_GROUP), GWL_STYLE) & WS_VISIBLE) != 0;
    if (groupShown && !connected)
        for (int id : kZrvOffsetControls) ShowIfChanged(id, false);
    if (!groupShown && connected)
        for (int id : kZrvOffsetControls) ShowIfChanged(id, true);
    const DisplayStatus& s = Context().state->status;
    // The texts are written even while the group is hidden, so they are already in place when it
    // appears.
    SetTextIfChanged(IDC_FD_AUTOFOCUS_OFFSET, Length(s.autofocusOffset));
    SetTextIfChanged(IDC_FD_FOCUS_LENGTH_OFFSET, Length(s.focusLengthOffset));
}

INT_PTR ZrvDiagsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The details change at once with the user's selection instead of waiting for the next
    // refresh. The list sends this notification for the user's choices, not for the messages
    // RefreshPeripherals uses to add and delete entries.
    if (LOWORD(wParam) == IDC_FD_PERIPHERAL_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
        if (Context().state != nullptr) RefreshDetail();
        return 0;
    }
    return DiagsPage::OnCommand(wParam, lParam);
}

INT_PTR ZrvDiagsPage::OnCtlColorListBox(HDC dc, HWND window) {
    // The background colour set here is used behind the characters, while the returned brush fills
    // the rest of the list, so both are needed for an even background. Windows does not free the
    // brush it is given.
    if (::GetDlgCtrlID(window) != IDC_FD_PERIPHERAL_LIST) return DiagsPage::OnCtlColorListBox(dc, window);
    ::SetTextColor(dc, kZrvListText);
    ::SetBkColor(dc, kZrvListBackground);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

INT_PTR ZrvDiagsPage::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    // Tested before the switch because the detail values form a range of ids and have no case
    // labels of their own.
    if (IsDetailValue(id)) return ColourStatic(dc, kZrvBlue);
    switch (id) {
    case IDC_FD_TOP_MARK:
    case IDC_FD_BOTTOM_MARK: return ColourStatic(dc, MarkColour(window));
    case IDC_FD_TOP_POWER:
    case IDC_FD_BOTTOM_POWER:
    case IDC_FD_X_ENCODER:
    case IDC_FD_Y_ENCODER:
    case IDC_FD_Z_ENCODER:
    case IDC_FD_AUTOFOCUS_OFFSET:
    case IDC_FD_FOCUS_LENGTH_OFFSET:
    case IDC_FD_HOMING_TEXT: return ColourStatic(dc, kZrvBlue);
    case IDC_FD_INTERLOCK_STATE: return ColourStatic(dc, OpenTextColour(window));
    case IDC_FD_TOP_VERSION:
    case IDC_FD_BOTTOM_VERSION: return ColourStatic(dc, kZrvDarkBlue);
    default: return DiagsPage::OnCtlColorStatic(dc, window);
    }
}

}  // namespace klv
