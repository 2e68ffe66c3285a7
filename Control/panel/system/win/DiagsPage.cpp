/*
 * Shows the engraver's versions, devices, alarms and fixtures together with the computer's USB
 * speed, processor and memory. Refresh copies the shared state into the controls, but only once
 * the dialog is built, while the page is active and when there is a state to read. The setters
 * compare before they write, so repeated refreshes neither repaint unchanged controls nor raise
 * changes_. Colours are worked out at paint time from the control's id or text. Derived pages
 * dress extra controls with DressControls, use the same setters and colour helpers, and call the
 * base Refresh and OnInitDialog.
 */
#include "Control/panel/system/win/DiagsPage.h"

#include <prsht.h>

#include "Control/panel/system/DiagsRules.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kDiagsTitleId = 2004, kDiagsTabCaptionId = 2004;  // "Diagnostics"
constexpr int kDiagsDarkBand = 20;
constexpr int kMarkFontHeight = 15;
constexpr int kTextLimit = 128;        // texts this long or longer are not set
constexpr int kStringIdChars = 32;     // a caption from a string id is compared over this much
constexpr wchar_t kYes[] = L"\x221A";  // "√"
constexpr wchar_t kNo[] = L"\x00D7";   // "×"
constexpr uint32_t kUsbHigh = 2111, kUsbFull = 2112;
// A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000
// blue.
constexpr COLORREF kGreen = 0x008000, kRed = 0x0000FF, kBlue = 0xFF0000, kDarkBlue = 0x7F0000,
                   kUnmarkedText = 0;
// The values that tableKind is compared with in RefreshFixtures.
constexpr int32_t kEngravingTable = 0, kRotary = 1, kCuttingTable = 2;
constexpr wchar_t kProcessorKey[] = L"HARDWARE\\DESCRIPTION\\SYSTEM\\CentralProcessor\\0";
constexpr wchar_t kProcessorValue[] = L"~MHz";

constexpr ControlCaption kDiagsCaptions[] = {
    {IDC_DG_ENGRAVER_GROUP, 2086, true}, {IDC_DG_FIRMWARE_LABEL, 2087, false},
    {IDC_DG_FPGA_LABEL, 2088, false},    {IDC_DG_SERIAL_LABEL, 2280, false},
    {IDC_DG_DEVICES_GROUP, 2093, true},  {IDC_DG_KEYPAD_LABEL, 2094, false},
    {IDC_DG_HOMING_LABEL, 2095, false},  {IDC_DG_SYSTEM_GROUP, 2003, true},
    {IDC_DG_USB_LABEL, 2108, false},     {IDC_DG_CPU_LABEL, 2109, false},
    {IDC_DG_MEMORY_LABEL, 2110, false},  {IDC_DG_ALARMS_GROUP, 2096, true},
    {IDC_DG_BATTERY_LABEL, 2098, false}, {IDC_DG_TEMP_LABEL, 2099, false},
    {IDC_DG_FIXTURES_GROUP, 2154, true}, {IDC_DG_TABLE_LABEL, 2238, false},
    {IDC_DG_CUTTING_LABEL, 2155, false}, {IDC_DG_ROTARY_LABEL, 2042, false},
};
constexpr int kMarks[] = {IDC_DG_FIRMWARE_MARK, IDC_DG_FPGA_MARK,  IDC_DG_SERIAL_MARK,  IDC_DG_KEYPAD_MARK,
                          IDC_DG_HOMING_MARK,   IDC_DG_TEMP_MARK,  IDC_DG_BATTERY_MARK, IDC_DG_TABLE_MARK,
                          IDC_DG_CUTTING_MARK,  IDC_DG_ROTARY_MARK};
constexpr int kValueIds[] = {IDC_DG_FIRMWARE_VALUE, IDC_DG_FPGA_VALUE,   IDC_DG_SERIAL_VALUE,
                             IDC_DG_KEYPAD_VALUE,   IDC_DG_HOMING_VALUE, IDC_DG_USB_VALUE,
                             IDC_DG_CPU_VALUE,      IDC_DG_MEMORY_VALUE};
// Hidden at the start and shown by RefreshAlarms while their alarm is set.
constexpr int kAlarmControls[] = {IDC_DG_BATTERY_MARK, IDC_DG_BATTERY_LABEL, IDC_DG_TEMP_MARK,
                                  IDC_DG_TEMP_LABEL};

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Reads up to chars characters. The buffer size given to Windows includes the closing zero, so 1
// asks for two places and returns one character, and 128 uses all 129. A missing window gives an
// empty text.
std::wstring WindowText(HWND window, int chars) {
    wchar_t text[kTextLimit + 1] = {};
    ::GetWindowTextW(window, text, chars + 1 < kTextLimit + 1 ? chars + 1 : kTextLimit + 1);
    return text;
}

}  // namespace

DiagsPage::DiagsPage(FamilyPageKind kind, int templateId, const SheetContext& context)
    : FamilyPage(kind, templateId, kDiagsDarkBand, kDiagsTitleId, kDiagsTabCaptionId, context.sheetFont)
    , context_(context) {
    // Made in the constructor, so it exists when a derived page dresses its marks before the base
    // OnInitDialog runs.
    markFont_ =
        ::CreateFontW(kMarkFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
}

// WM_SETFONT does not hand the font over to a control, so the page still owns it and deletes it
// here.
DiagsPage::~DiagsPage() {
    if (markFont_ != nullptr) ::DeleteObject(markFont_);
}

INT_PTR DiagsPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    FamilyPage::OnInitDialog(wParam, lParam);
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    // Templates differ in the controls they have, so ids that are not found are skipped here and
    // in the loops below.
    for (const ControlCaption& caption : kDiagsCaptions)
        if (const HWND control = Item(caption.id)) {
            ::SetWindowTextW(control, PanelText(caption.text, kStringIdChars).c_str());
            const HFONT font = caption.group ? system : context_.sheetFont;
            if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    for (int id : kMarks)
        if (const HWND mark = Item(id)) {
            ::SendMessageW(mark, WM_SETFONT, reinterpret_cast<WPARAM>(markFont_), FALSE);
            ::SetWindowTextW(mark, L"");
        }
    for (int id : kValueIds)
        if (const HWND value = Item(id)) {
            if (context_.sheetFont != nullptr)
                ::SendMessageW(value, WM_SETFONT, reinterpret_cast<WPARAM>(context_.sheetFont), FALSE);
            ::SetWindowTextW(value, L"");
        }
    for (int id : kAlarmControls) ::ShowWindow(Item(id), SW_HIDE);
    // Set only when the controls are dressed and blank, since Refresh does nothing before. The
    // call after it is virtual, so a derived page's Refresh runs, and it still returns early if
    // the page is not active.
    built_ = true;
    Refresh();
    return 1;
}

INT_PTR DiagsPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The base handles the notification first and its result is returned unchanged; only the
    // active flag and the refresh are added here.
    const INT_PTR result = FamilyPage::OnNotify(wParam, lParam);
    if (header != nullptr && header->code == PSN_SETACTIVE) {
        // Set before Refresh, which would otherwise return at once. The controls may be out of
        // date by now, as nothing is written while the page is inactive.
        active_ = true;
        Refresh();
    }
    if (header != nullptr && header->code == PSN_KILLACTIVE) active_ = false;
    return result;
}

// The compared length covers the longest text allowed: 127 characters are set, 128 are not. A
// longer text is dropped whole, not cut, and the control keeps what it had.
void DiagsPage::SetTextIfChanged(int id, const std::wstring& text) {
    const HWND control = Item(id);
    if (control == nullptr || text.size() >= static_cast<size_t>(kTextLimit)) return;
    if (WindowText(control, kTextLimit) == text) return;
    ::SetWindowTextW(control, text.c_str());
    ++changes_;
}

// Both the wanted caption and the shown text are limited by kStringIdChars, so the comparison is
// made over the same length. The base text setter is not used, as it compares over kTextLimit.
void DiagsPage::SetTextFromStringIdIfChanged(int id, uint32_t stringId) {
    const HWND control = Item(id);
    if (control == nullptr) return;
    const std::wstring text = PanelText(stringId, kStringIdChars);
    if (WindowText(control, kStringIdChars) == text) return;
    ::SetWindowTextW(control, text.c_str());
    ++changes_;
}

// Id 0 stands for "no state" and empties the control instead of looking up a string.
void DiagsPage::SetStateIfChanged(int id, uint32_t stringId) {
    if (stringId == 0) {
        SetTextIfChanged(id, L"");
    } else {
        SetTextFromStringIdIfChanged(id, stringId);
    }
}

// The background colour fills behind the letters and the returned brush fills the rest of the
// control. The brush is shared and must not be deleted by a caller.
INT_PTR DiagsPage::ColourStatic(HDC dc, COLORREF text) {
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

COLORREF DiagsPage::MarkColour(HWND window) {
    // One character is enough, because a mark is a tick, a cross or empty. An empty text matches
    // neither and gets the unmarked colour.
    const std::wstring text = WindowText(window, 1);
    return text == kYes ? kGreen : text == kNo ? kRed : kUnmarkedText;
}

// Compares with the string as it is in the panel's texts, so the test does not depend on the
// language. Whatever else is shown, an empty text included, is blue.
COLORREF DiagsPage::OpenTextColour(HWND window) {
    constexpr uint32_t kOpenId = 2105;
    return WindowText(window, kStringIdChars) == PanelText(kOpenId, kStringIdChars) ? kRed : kBlue;
}

void DiagsPage::DressControls(const DiagsCaption* captions, size_t count, const int* marks, size_t markCount,
                              const int* values, size_t valueCount) {
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    for (size_t i = 0; i < count; ++i)
        if (const HWND control = Item(captions[i].id)) {
            // With string id 0 the caption starts empty and consists of the tail alone; with both,
            // the tail is appended to the looked-up text.
            std::wstring text = captions[i].text != 0 ? PanelText(captions[i].text, kStringIdChars) : L"";
            if (captions[i].tail != nullptr) text += captions[i].tail;
            ::SetWindowTextW(control, text.c_str());
            const HFONT font = captions[i].system ? system : context_.sheetFont;
            if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    // Marks and values are blanked so that the template's text is not seen before the first
    // refresh. This must come before values are shown, not after.
    for (size_t i = 0; i < markCount; ++i)
        if (const HWND mark = Item(marks[i])) {
            ::SendMessageW(mark, WM_SETFONT, reinterpret_cast<WPARAM>(markFont_), FALSE);
            ::SetWindowTextW(mark, L"");
        }
    for (size_t i = 0; i < valueCount; ++i)
        if (const HWND value = Item(values[i])) {
            if (context_.sheetFont != nullptr)
                ::SendMessageW(value, WM_SETFONT, reinterpret_cast<WPARAM>(context_.sheetFont), FALSE);
            ::SetWindowTextW(value, L"");
        }
}

void DiagsPage::ShowMarkView(int id, Mark mark) {
    // A mark that is neither yes nor no empties the control, which is different from showing a
    // cross.
    SetTextIfChanged(id, mark == Mark::kYes ? kYes : mark == Mark::kNo ? kNo : L"");
}

void DiagsPage::ShowLaser(const LaserRowView& view, int mark, int power, int version, int label) {
    ShowMarkView(mark, view.mark);
    SetTextIfChanged(power, Wide(view.power));
    SetTextIfChanged(version, Wide(view.version));
    EnableIfChanged(label, view.labelEnabled);
}

void DiagsPage::SetMark(int id, bool yes) { SetTextIfChanged(id, yes ? kYes : kNo); }

void DiagsPage::EnableIfChanged(int id, bool on) {
    const HWND control = Item(id);
    // IsWindowEnabled returns a BOOL whose true value need not be 1, so it is turned into a bool
    // before it is compared with on.
    if (control == nullptr || (::IsWindowEnabled(control) != FALSE) == on) return;
    ::EnableWindow(control, on);
    ++changes_;
}

void DiagsPage::ShowIfChanged(int id, bool show) {
    const HWND control = Item(id);
    if (control == nullptr) return;
    // The control's own visibility style: it holds also while the page is hidden.
    const bool visible = (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    // The comparison uses this control's style because IsWindowVisible would also be false when
    // only a parent is hidden, and a control would then be shown and counted again on each
    // refresh.
    if (visible == show) return;
    ::ShowWindow(control, show ? SW_SHOWNA : SW_HIDE);
    ++changes_;
}

void DiagsPage::Refresh() {
    if (!built_ || !active_ || context_.state == nullptr) return;
    // Loaded once and handed on, so the sections below agree on it even if the connection changes
    // during the pass.
    const bool connected = context_.state->connected.load();
    RefreshEngraver(connected);
    // The devices and fixtures groups are missing from some templates, and their group box tells
    // whether the rows are there. The system values are refreshed without regard to the
    // connection.
    if (Item(IDC_DG_DEVICES_GROUP) != nullptr) RefreshDevices(connected);
    RefreshAlarms(connected);
    if (Item(IDC_DG_FIXTURES_GROUP) != nullptr) RefreshFixtures(connected);
    RefreshSystem();
}

void DiagsPage::RefreshEngraver(bool connected) {
    for (int id : {IDC_DG_FIRMWARE_LABEL, IDC_DG_FPGA_LABEL, IDC_DG_SERIAL_LABEL})
        EnableIfChanged(id, connected);
    // Emptying the marks and values keeps the data of the engraver last connected from staying on
    // the page.
    if (!connected) {
        for (int id : {IDC_DG_FIRMWARE_MARK, IDC_DG_FIRMWARE_VALUE, IDC_DG_FPGA_MARK, IDC_DG_FPGA_VALUE,
                       IDC_DG_SERIAL_MARK, IDC_DG_SERIAL_VALUE})
            SetTextIfChanged(id, L"");
        return;
    }
    const DisplayStatus& status = context_.state->status;
    // Taken once, so that the mark and the number below describe the same serial. A serial of 0
    // gets a cross, any other a tick.
    const uint32_t serial = context_.state->serialNumber.load();
    SetMark(IDC_DG_FIRMWARE_MARK, true);
    SetTextIfChanged(IDC_DG_FIRMWARE_VALUE, Wide(VersionText(status.firmwareVersion)));
    SetMark(IDC_DG_FPGA_MARK, true);
    SetTextIfChanged(IDC_DG_FPGA_VALUE, Wide(VersionText(status.fpgaVersion)));
    SetMark(IDC_DG_SERIAL_MARK, serial != 0);
    SetTextIfChanged(IDC_DG_SERIAL_VALUE, Wide(NumberText(serial)));
}

void DiagsPage::RefreshDevices(bool connected) {
    const DisplayStatus& status = context_.state->status;
    // An absent keypad is no fault, so it gets an empty mark and a disabled label, not a cross.
    // Being disconnected counts as absent.
    const bool keypad = connected && (status.presenceFlags & kPresenceKeypad) != 0;
    SetTextIfChanged(IDC_DG_KEYPAD_MARK, keypad ? kYes : L"");
    SetTextIfChanged(IDC_DG_KEYPAD_VALUE, keypad ? Wide(VersionText(status.keypadVersion)) : L"");
    EnableIfChanged(IDC_DG_KEYPAD_LABEL, keypad);
    constexpr uint16_t kPresenceZHome = 0x0020;  // the Z-home (homing) sensor
    const bool homing = connected && (status.presenceFlags & kPresenceZHome) != 0;
    SetTextIfChanged(IDC_DG_HOMING_MARK, homing ? kYes : L"");
    SetTextIfChanged(IDC_DG_HOMING_VALUE, homing ? Wide(VersionText(status.zHomeVersion)) : L"");
    EnableIfChanged(IDC_DG_HOMING_LABEL, homing);
}

void DiagsPage::RefreshAlarms(bool connected) {
    // With no connection the flags say nothing current, so both alarms are hidden whatever was
    // last received.
    if (!connected) {
        for (int id : {IDC_DG_TEMP_MARK, IDC_DG_TEMP_LABEL, IDC_DG_BATTERY_MARK, IDC_DG_BATTERY_LABEL})
            ShowIfChanged(id, false);
        return;
    }
    const uint8_t alarms = context_.state->status.alarmFlags;
    const bool hot = (alarms & kAlarmOverTemperature) != 0;
    ShowIfChanged(IDC_DG_TEMP_MARK, hot);
    ShowIfChanged(IDC_DG_TEMP_LABEL, hot);
    // The mark is a cross even without an alarm; hiding it is what makes a good state look empty.
    // The text stays the same, so after the first refresh this writes nothing more.
    SetMark(IDC_DG_TEMP_MARK, false);
    const bool battery = (alarms & kAlarmLowBattery) != 0;
    ShowIfChanged(IDC_DG_BATTERY_MARK, battery);
    ShowIfChanged(IDC_DG_BATTERY_LABEL, battery);
    SetMark(IDC_DG_BATTERY_MARK, false);
}

void DiagsPage::RefreshFixtures(bool connected) {
    const int32_t table = context_.state->tableKind.load();
    const struct {
        int32_t kind;
        int mark;
        int label;
    } rows[] = {{kEngravingTable, IDC_DG_TABLE_MARK, IDC_DG_TABLE_LABEL},
                {kCuttingTable, IDC_DG_CUTTING_MARK, IDC_DG_CUTTING_LABEL},
                {kRotary, IDC_DG_ROTARY_MARK, IDC_DG_ROTARY_LABEL}};
    for (const auto& row : rows) {
        // The fixtures exclude one another, as tableKind holds one value. With 1 the rotary row
        // gets the tick and an enabled label, and the two table rows are emptied and disabled.
        const bool fitted = connected && table == row.kind;
        SetTextIfChanged(row.mark, fitted ? kYes : L"");
        EnableIfChanged(row.label, fitted);
    }
}

void DiagsPage::RefreshSystem() {
    const int32_t usb = context_.state->usbSpeed.load();
    // A negative speed means there is none to show. 0 gives the full speed text and a positive
    // value the high speed one.
    if (usb < 0) {
        SetTextIfChanged(IDC_DG_USB_VALUE, L"");
        EnableIfChanged(IDC_DG_USB_LABEL, false);
    } else {
        EnableIfChanged(IDC_DG_USB_LABEL, true);
        SetTextFromStringIdIfChanged(IDC_DG_USB_VALUE, usb > 0 ? kUsbHigh : kUsbFull);
    }
    DWORD megahertz = 0, type = 0;
    // The type is checked because the four bytes are a number only if the value is a REG_DWORD. If
    // the read fails, the control keeps its text.
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, kProcessorKey, kProcessorValue, &megahertz, sizeof megahertz,
                          &type) &&
        type == REG_DWORD)
        SetTextIfChanged(IDC_DG_CPU_VALUE, Wide(ProcessorText(megahertz)));
    MEMORYSTATUSEX memory = {};
    // GlobalMemoryStatusEx fails unless the structure's size is filled in before the call.
    memory.dwLength = sizeof memory;
    if (::GlobalMemoryStatusEx(&memory))
        SetTextIfChanged(IDC_DG_MEMORY_VALUE, Wide(MemoryText(memory.ullTotalPhys)));
}

INT_PTR DiagsPage::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    COLORREF colour = kUnmarkedText;
    for (int mark : kMarks)
        if (id == mark) {
            const std::wstring text = WindowText(window, 1);
            colour = text == kYes ? kGreen : text == kNo ? kRed : kUnmarkedText;
        }
    // Runs after the loop over the marks and leaves their colour alone, since no mark id is
    // listed. Labels without a case, the battery's among them, keep the unmarked colour.
    switch (id) {
    case IDC_DG_USB_VALUE:
    case IDC_DG_CPU_VALUE:
    case IDC_DG_MEMORY_VALUE: colour = kBlue; break;
    case IDC_DG_FIRMWARE_VALUE:
    case IDC_DG_FPGA_VALUE:
    case IDC_DG_SERIAL_VALUE:
    case IDC_DG_KEYPAD_VALUE:
    case IDC_DG_HOMING_VALUE: colour = kDarkBlue; break;
    case IDC_DG_TEMP_LABEL: colour = kRed; break;
    default: break;
    }
    return ColourStatic(dc, colour);
}

}  // namespace klv
