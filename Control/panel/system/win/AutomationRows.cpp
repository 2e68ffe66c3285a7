/*
 * Runs the automation port section of a system page: it fills the combos and delay edits from the
 * port, writes each change back to the port and tells the panel window about it. The page forwards
 * its commands, spinner steps, owner-draw requests and colour requests here, and the boolean
 * results say whether the control belonged to the section. Init has to run first, since controls
 * are looked up through page_. A chosen action or event is pushed at once, while a delay only
 * starts a page timer. Nothing is saved until Save runs, either from the page or after the
 * messages dialog ends with OK.
 */
#include "Control/panel/system/win/AutomationRows.h"

#include <string>

#include "Control/autoport/win/AutomationPort.h"
#include "Control/panel/system/FamilySystemRules.h"
#include "Control/panel/system/win/AutoMessageDialog.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr UINT kMsgAutomationChanged = WM_APP + 17;
constexpr int kDelayEditChars = 8;
constexpr uint32_t kSecondsWord = 2380;      // "sec"
constexpr uint32_t kMessagesCaption = 2361;  // "Messages"
constexpr int kLabelIds[kAutoPortInputs] = {IDC_FS_IN1_LABEL, IDC_FS_IN2_LABEL, IDC_FS_IN3_LABEL,
                                            IDC_FS_IN4_LABEL, IDC_FS_IN5_LABEL, IDC_FS_IN6_LABEL};
constexpr int kActionIds[kAutoPortInputs] = {IDC_FS_IN1_ACTION, IDC_FS_IN2_ACTION, IDC_FS_IN3_ACTION,
                                             IDC_FS_IN4_ACTION, IDC_FS_IN5_ACTION, IDC_FS_IN6_ACTION};
constexpr int kDelayIds[kAutoPortInputs] = {IDC_FS_IN1_DELAY, IDC_FS_IN2_DELAY, IDC_FS_IN3_DELAY,
                                            IDC_FS_IN4_DELAY, IDC_FS_IN5_DELAY, IDC_FS_IN6_DELAY};
constexpr int kSpinIds[kAutoPortInputs] = {IDC_FS_IN1_SPIN, IDC_FS_IN2_SPIN, IDC_FS_IN3_SPIN,
                                           IDC_FS_IN4_SPIN, IDC_FS_IN5_SPIN, IDC_FS_IN6_SPIN};
constexpr int kOutputLabels[kAutoPortOutputs] = {IDC_FS_OUT1_LABEL, IDC_FS_OUT2_LABEL};
constexpr int kOutputIds[kAutoPortOutputs] = {IDC_FS_OUT1_EVENT, IDC_FS_OUT2_EVENT};
// The action names in code order, and the output events'.
constexpr uint32_t kActionNames[] = {2323, 2324, 2325, 2326, 2327, 2328, 2314, 2329, 2330};
// An output's event is stored as its position in this list, so the order is part of the stored
// value.
constexpr uint32_t kEventNames[] = {2323, 2362, 2244};

// Returns -1 for a foreign id, and callers test for that before they use the row as an index.
int RowOf(const int (&ids)[kAutoPortInputs], int id) {
    for (int row = 0; row < kAutoPortInputs; ++row)
        if (ids[row] == id) return row;
    return -1;
}

}  // namespace

// The window and port pointers are borrowed from the page and its context, so they must outlive
// this object. A null port is accepted: the lists are still filled, but no row is selected.
void AutomationRows::Init(HWND page, const SheetContext& context) {
    page_ = page;
    panel_ = context.panelWindow;
    port_ = context.autoPort;
    font_ = context.sheetFont;
    // A template may lack the button. messages_ then has no handle, which DrawItem checks.
    if (Item(IDC_FS_AUTO_MESSAGES) != nullptr)
        SetupPushButton(messages_, page, IDC_FS_AUTO_MESSAGES, kMessagesCaption);
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    const struct {
        int id;
        uint32_t text;
        bool group;
    } captions[] = {{IDC_FS_AUTO_GROUP, 2294, true},
                    {IDC_FS_AUTO_INPUTS_TEXT, 2322, false},
                    {IDC_FS_AUTO_DELAY_TEXT, 2353, false},
                    {IDC_FS_AUTO_OUTPUTS_TEXT, 2360, false},
                    {IDC_FS_AUTO_USE_MESSAGES, 2405, false}};
    for (const auto& c : captions)
        if (const HWND control = Item(c.id)) {
            ::SetWindowTextW(control, PanelText(c.text).c_str());
            // Group boxes take the stock system font, which needs no deletion. A null sheet font
            // leaves the other controls with the font they have.
            const HFONT font = c.group ? system : context.sheetFont;
            if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    for (int row = 0; row < kAutoPortInputs; ++row) {
        ::SetWindowTextW(Item(kLabelIds[row]), std::to_wstring(row + 1).c_str());
        const HWND combo = Item(kActionIds[row]);
        // The list position is the action code: ShowRows selects by it and OnCommand stores it.
        // Choosing the third entry stores 2, so neither a sorted list nor a reordered table would
        // keep the meaning.
        for (uint32_t name : kActionNames)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelText(name).c_str()));
        ::SendMessageW(Item(kDelayIds[row]), EM_LIMITTEXT, kDelayEditChars, 0);
    }
    for (int n = 0; n < kAutoPortOutputs; ++n) {
        ::SetWindowTextW(Item(kOutputLabels[n]), std::to_wstring(n + 1).c_str());
        const HWND combo = Item(kOutputIds[n]);
        for (uint32_t name : kEventNames)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelText(name).c_str()));
    }
    ShowRows();
    const bool option = port_ != nullptr && port_->MessageOption();
    ::SendMessageW(Item(IDC_FS_AUTO_USE_MESSAGES), BM_SETCHECK, option ? BST_CHECKED : BST_UNCHECKED, 0);
}

void AutomationRows::Update(uint16_t presence) const {
    // The group box stands for the whole section: a template without it has nothing to update.
    if (Item(IDC_FS_AUTO_GROUP) == nullptr) return;
    const bool shown = ShowsAutomationPort(presence);
    // Having the port in the engraver makes the section visible, but editing also needs the port
    // object. The test of editable before MessageOption below keeps a null port from being used.
    const bool editable = shown && port_ != nullptr;
    std::initializer_list<int> others = {IDC_FS_AUTO_GROUP,        IDC_FS_AUTO_INPUTS_TEXT,
                                         IDC_FS_AUTO_DELAY_TEXT,   IDC_FS_AUTO_OUTPUTS_TEXT,
                                         IDC_FS_AUTO_USE_MESSAGES, IDC_FS_AUTO_MESSAGES};
    for (int id : others) ::ShowWindow(Item(id), shown ? SW_SHOWNA : SW_HIDE);
    for (int row = 0; row < kAutoPortInputs; ++row)
        for (int id : {kLabelIds[row], kActionIds[row], kDelayIds[row], kSpinIds[row]}) {
            ::ShowWindow(Item(id), shown ? SW_SHOWNA : SW_HIDE);
            ::EnableWindow(Item(id), editable);
        }
    for (int n = 0; n < kAutoPortOutputs; ++n)
        for (int id : {kOutputLabels[n], kOutputIds[n]}) {
            ::ShowWindow(Item(id), shown ? SW_SHOWNA : SW_HIDE);
            ::EnableWindow(Item(id), editable);
        }
    ::EnableWindow(Item(IDC_FS_AUTO_USE_MESSAGES), editable);
    ::EnableWindow(Item(IDC_FS_AUTO_MESSAGES), editable && port_->MessageOption());
}

// Selecting with CB_SETCURSEL sends no CBN_SELCHANGE, so showing the port's values does not store
// or push them again.
void AutomationRows::ShowRows() const {
    if (port_ == nullptr) return;
    for (int row = 0; row < kAutoPortInputs; ++row) {
        ::SendMessageW(Item(kActionIds[row]), CB_SETCURSEL, static_cast<WPARAM>(port_->GetInput(row).action),
                       0);
        ShowDelay(row);
    }
    for (int n = 0; n < kAutoPortOutputs; ++n)
        ::SendMessageW(Item(kOutputIds[n]), CB_SETCURSEL, static_cast<WPARAM>(port_->GetOutput(n)), 0);
}

// Needs a port, which OnCommand has checked by then. The page is disabled while the dialog runs
// and enabled again however it ends.
void AutomationRows::OpenMessages() {
    ::EnableWindow(page_, FALSE);
    AutoMessageDialog dialog(*port_, font_);
    // After Cancel the edited messages are still in the port, only not saved here; a later Save
    // covers them too.
    if (dialog.Run(page_) == IDOK) Save();
    ShowRows();
    ::EnableWindow(page_, TRUE);
}

bool AutomationRows::DrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId != IDC_FS_AUTO_MESSAGES || messages_.GetHandle() == nullptr) return false;
    messages_.DrawItem(item, false);
    return true;
}

void AutomationRows::ShowDelay(int row) const {
    if (port_ == nullptr) return;
    const std::wstring word = PanelText(kSecondsWord);
    // wchar_t and char16_t are both 16 bits wide on Windows, so the units are copied one to one
    // here and the result can be passed back as wchar_t text.
    const std::u16string text =
        DelayText(port_->GetInput(row).delayMs, std::u16string(word.begin(), word.end()));
    ::SetWindowTextW(Item(kDelayIds[row]), reinterpret_cast<const wchar_t*>(text.c_str()));
}

// Both a finished edit and a spinner step end here. Showing the stored value again replaces what
// was typed with its regular form. SetTimer with the same id restarts the running timer, so quick
// steps less than kAutomationPushMs apart keep putting the push off.
void AutomationRows::StoreDelay(int row, uint32_t delayMs) {
    AutoPortInput input = port_->GetInput(row);
    input.delayMs = delayMs;
    port_->SetInput(row, input);
    ShowDelay(row);
    ::SetTimer(page_, kAutomationPushTimer, kAutomationPushMs, nullptr);
}

// SendMessageW returns only after the panel has handled the message, so the port must already hold
// the new value when this is called.
void AutomationRows::PushToSession() const {
    if (panel_ != nullptr) ::SendMessageW(panel_, kMsgAutomationChanged, 0, 0);
}

bool AutomationRows::OnCommand(int id, int code, bool busy) {
    // Without a port the combos and delay edits still count as the section's, so the page does not
    // treat their commands as its own.
    if (port_ == nullptr) return RowOf(kActionIds, id) >= 0 || RowOf(kDelayIds, id) >= 0;
    if (const int row = RowOf(kActionIds, id); row >= 0) {
        if (code == CBN_SELCHANGE) {
            const LRESULT chosen = ::SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
            // CB_ERR means no selection, and storing it would put -1 into the port as an action.
            if (chosen != CB_ERR) {
                AutoPortInput input = port_->GetInput(row);
                input.action = static_cast<int32_t>(chosen);
                port_->SetInput(row, input);
                PushToSession();
            }
        }
        // Other notifications of the combo, such as its opening, are claimed as well but change
        // nothing.
        return true;
    }
    if (const int row = RowOf(kDelayIds, id); row >= 0) {
        if (code == EN_KILLFOCUS) {
            const std::wstring text = ChildText(page_, id, kDelayEditChars + 1);
            StoreDelay(row,
                       ReadDelay(std::u16string(text.begin(), text.end()), port_->GetInput(row).delayMs));
        }
        return true;
    }
    for (int n = 0; n < kAutoPortOutputs; ++n)
        if (id == kOutputIds[n]) {
            const LRESULT chosen = ::SendMessageW(Item(id), CB_GETCURSEL, 0, 0);
            if (code == CBN_SELCHANGE && chosen != CB_ERR) {
                port_->SetOutput(n, static_cast<int32_t>(chosen));
                PushToSession();
            }
            return true;
        }
    if (id == IDC_FS_AUTO_MESSAGES && code == BN_CLICKED) {
        // The click is claimed even while busy, so the page does not handle it instead.
        if (!busy) OpenMessages();
        return true;
    }
    if (id == IDC_FS_AUTO_USE_MESSAGES && code == BN_CLICKED) {
        // Reads the state after the click, so the button follows the box at once without a full
        // Update.
        const bool on = ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
        port_->SetMessageOption(on);
        ::EnableWindow(Item(IDC_FS_AUTO_MESSAGES), on);
        return true;
    }
    return false;
}

bool AutomationRows::OnSpin(int spinnerId, bool up) {
    const int row = RowOf(kSpinIds, spinnerId);
    if (row < 0) return false;
    if (port_ == nullptr) return true;
    const std::wstring text = ChildText(page_, kDelayIds[row], kDelayEditChars + 1);
    // Starts from the text in the edit, not from the stored delay, so a value typed but not yet
    // left is the one that is stepped.
    const uint32_t read = ReadDelay(std::u16string(text.begin(), text.end()), port_->GetInput(row).delayMs);
    StoreDelay(row, SpinDelay(read, up));
    return true;
}

// Inputs and outputs alike are handed to the port, which has the values already; nothing is read
// from the controls here.
void AutomationRows::Save() const {
    if (port_ == nullptr) return;
    for (int n = 0; n < kAutoPortInputs; ++n) port_->SaveInput(n);
    for (int n = 0; n < kAutoPortOutputs; ++n) port_->SaveOutput(n);
}

bool AutomationRows::IsSectionEdit(HWND window) const {
    for (int id : kDelayIds)
        if (window == Item(id)) return true;
    return false;
}

// Controls are recognised by window handle, because a combo's dropped list does not have the
// combo's id. The first match decides, and 0 leaves the colours to the page.
INT_PTR AutomationRows::Colour(HDC dc, HWND window) const {
    constexpr COLORREF kBlueText = 0xFF0000, kWhite = 0xFFFFFF;
    bool ours = IsSectionEdit(window);
    for (int id : kActionIds) ours = ours || window == Item(id);
    for (int id : kOutputIds) ours = ours || window == Item(id);
    // A dropped list belongs to no dialog: it is ours when one of our combos is dropped.
    if (!ours && ::GetDlgCtrlID(window) == 0)
        for (int id : kActionIds) ours = ours || ::SendMessageW(Item(id), CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (!ours && ::GetDlgCtrlID(window) == 0)
        for (int id : kOutputIds) ours = ours || ::SendMessageW(Item(id), CB_GETDROPPEDSTATE, 0, 0) != 0;
    if (!ours) return 0;
    ::SetTextColor(dc, kBlueText);
    ::SetBkColor(dc, kWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

}  // namespace klv
