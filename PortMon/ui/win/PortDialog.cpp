/*
 * Runs a modal dialog that edits the caller's port record in place and returns how it was closed.
 * RunPortDialog hands a DialogState to the dialog procedure; Initialize keeps it in the window,
 * and the command handlers fetch it from there. Accepted input goes straight into the record, and
 * the radio buttons and address field are then redrawn from it, so rejected input falls back to
 * the earlier value. Edits stay in the record after Cancel too, so the caller must check the
 * result before storing it.
 */
#include "PortMon/ui/win/PortDialog.h"

#include <string>

#include "PortMon/ui/PortDialogIds.h"
#include "PortMon/ui/PortDialogRules.h"
#include "common/base/Utf16.h"
#include "common/base/win/UniqueHandle.h"

namespace klv::portui {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\KLV\\NRQ";
constexpr int kTextChars = 128;
constexpr INT_PTR kClosedWithOk = IDOK;
constexpr INT_PTR kClosedWithCancel = IDCANCEL;

// The dialog's record and the module its texts come from.
struct DialogState {
    HINSTANCE module;
    // The caller's own record, not a copy and not owned here.
    PortConfig* config;
};

// Relies on wchar_t being 16 bits wide on Windows, like char16_t. The pointer lives as long as the
// string: a temporary passed here lasts to the end of the full expression, enough for a call that
// uses it at once.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Null until the dialog's initialisation has kept it.
DialogState* StateOf(HWND dialog) {
    return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The stored language index, when there is one.
std::optional<uint32_t> StoredLanguage(HINSTANCE module) {
    wchar_t valueName[kTextChars] = {};
    if (LoadStringW(module, IDS_LANGUAGE_VALUE, valueName, kTextChars) == 0) return std::nullopt;
    UniqueRegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Both checks are needed: a REG_SZ of "1" fills exactly 4 bytes with its NUL and passes the
    // size test, but fails on type. A value longer than 4 bytes already fails the query.
    if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

// A text of the chosen language; one its block lacks comes from the English
// block, and one neither has keeps the resource's own text.
void SetText(HWND dialog, int control, HINSTANCE module, uint32_t base, TextOffset offset) {
    wchar_t text[kTextChars] = {};
    // LoadStringW returns 0 for a missing or empty string, so an empty entry also falls through to
    // the English block.
    if (LoadStringW(module, base + offset, text, kTextChars) == 0 &&
        LoadStringW(module, kEnglishBase + offset, text, kTextChars) == 0)
        return;
    if (control == 0)
        SetWindowTextW(dialog, text);
    else
        SetDlgItemTextW(dialog, control, text);
}

void ShowAddress(HWND dialog, const PortConfig& config) {
    SetDlgItemTextW(dialog, IDC_ADDRESS, W(FormatIpAddress(config.ipAddress)));
}

// Check marks and enabled parts follow the record's connection type.
void ShowConnection(HWND dialog, const PortConfig& config) {
    // A type other than the three known ones leaves every button unchecked and both groups
    // disabled.
    const uint8_t type = config.connectionType;
    CheckDlgButton(dialog, IDC_USB, type == ConnectionUsb ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_DHCP, type == ConnectionNetworkId ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_IP_ADDRESS, type == ConnectionFixedIp ? BST_CHECKED : BST_UNCHECKED);
    const BOOL byNetworkId = type == ConnectionNetworkId;
    const BOOL byAddress = type == ConnectionFixedIp;
    EnableWindow(GetDlgItem(dialog, IDC_NETWORK_GROUP), byNetworkId);
    EnableWindow(GetDlgItem(dialog, IDC_NETWORK_ID), byNetworkId);
    EnableWindow(GetDlgItem(dialog, IDC_ADDRESS_GROUP), byAddress);
    // OnCommand tests this enabled state on OK to decide whether the address text is read.
    EnableWindow(GetDlgItem(dialog, IDC_ADDRESS), byAddress);
}

void Initialize(HWND dialog, DialogState* state) {
    // Kept before anything else, so that a command raised by the steps below already finds the
    // state.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    SetForegroundWindow(dialog);
    const uint32_t base = LanguageBase(StoredLanguage(state->module));
    const struct {
        int control;  // 0: the dialog's title
        TextOffset offset;
    } texts[] = {
        {0, kTitleText},
        {IDC_CONNECTION_GROUP, kConnectionGroupText},
        {IDC_USB, kUsbText},
        {IDC_DHCP, kDhcpText},
        {IDC_IP_ADDRESS, kIpAddressText},
        {IDC_NETWORK_GROUP, kNetworkGroupText},
        {IDC_ADDRESS_GROUP, kAddressGroupText},
        {IDOK, kOkText},
        {IDCANCEL, kCancelText},
    };
    for (const auto& t : texts) SetText(dialog, t.control, state->module, base, t.offset);
    for (const std::u16string& id : NetworkIdChoices())
        SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(id)));
    const PortConfig& config = *state->config;
    ShowConnection(dialog, config);
    ShowAddress(dialog, config);
    const std::u16string id(FieldView(config.networkId));
    // The search starts at the top of the list, which must be filled by now. It matches by prefix
    // and ignores case; without a match nothing is selected and the record keeps its id.
    SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(W(id)));
}

// The address field's text becomes the record's address when it reads as
// one; either way the field shows the record's address again.
void TakeAddress(HWND dialog, PortConfig& config) {
    wchar_t text[kTextChars] = {};
    GetDlgItemTextW(dialog, IDC_ADDRESS, text, kTextChars);
    if (const std::optional<uint32_t> address = ParseAddressText(reinterpret_cast<const char16_t*>(text)))
        config.ipAddress = *address;
    ShowAddress(dialog, config);
}

void TakeNetworkId(HWND dialog, PortConfig& config) {
    const LRESULT selected = SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return;
    const LRESULT length = SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_GETLBTEXTLEN, selected, 0);
    // The length excludes the NUL, so kNetworkIdChars - 1 is the longest entry that fits the
    // buffer below; CB_GETLBTEXT itself takes no buffer size.
    if (length == CB_ERR || length >= static_cast<LRESULT>(kNetworkIdChars)) return;
    wchar_t text[kNetworkIdChars] = {};
    SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
    CopyToField(config.networkId, reinterpret_cast<const char16_t*>(text));
    SendDlgItemMessageW(dialog, IDC_NETWORK_ID, CB_SETCURSEL, selected, 0);
}

// OnCommand passes just the three radio buttons, so the default case stands for IDC_USB.
uint8_t TypeOfRadio(int control) {
    switch (control) {
    case IDC_DHCP: return ConnectionNetworkId;
    case IDC_IP_ADDRESS: return ConnectionFixedIp;
    default: return ConnectionUsb;
    }
}

INT_PTR OnCommand(HWND dialog, int control, int notification) {
    DialogState* state = StateOf(dialog);
    if (state == nullptr) return FALSE;
    PortConfig& config = *state->config;
    switch (control) {
    case IDC_USB:
    case IDC_DHCP:
    case IDC_IP_ADDRESS:
        if (notification != BN_CLICKED) return FALSE;
        // The type changes only if the button is already checked when its click arrives; otherwise
        // the redraw below restores the marks from the record.
        if (IsDlgButtonChecked(dialog, control) == BST_CHECKED) config.connectionType = TypeOfRadio(control);
        ShowConnection(dialog, config);
        return TRUE;
    case IDC_ADDRESS:
        // Clicking Cancel also takes focus from the field, so a typed address may reach the record
        // before the dialog closes.
        if (notification != EN_KILLFOCUS) return FALSE;
        TakeAddress(dialog, config);
        return TRUE;
    case IDC_NETWORK_ID:
        if (notification != CBN_SELCHANGE) return FALSE;
        TakeNetworkId(dialog, config);
        return TRUE;
    // Text that does not read as an address does not stop OK: the dialog closes with the record's
    // earlier address.
    case IDOK:
        // Enter in the address field confirms it without leaving it first.
        if (IsWindowEnabled(GetDlgItem(dialog, IDC_ADDRESS))) TakeAddress(dialog, config);
        // The result travels as wParam of WM_CLOSE, so that EndDialog is called in one place,
        // after this command has returned.
        PostMessageW(dialog, WM_CLOSE, kClosedWithOk, 0);
        return TRUE;
    case IDCANCEL: PostMessageW(dialog, WM_CLOSE, kClosedWithCancel, 0); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK PortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: Initialize(dialog, reinterpret_cast<DialogState*>(lParam)); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
        // OK and Cancel close with 1 and 2; the system menu's Close with 0.
        EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunPortDialog(HINSTANCE module, HWND owner, PortConfig& config) {
    DialogState state{module, &config};
    // The call returns only once the dialog has ended, so the state on this stack frame outlives
    // every message that uses it.
    return DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_PORT_DIALOG), owner, PortDialogProc,
                           reinterpret_cast<LPARAM>(&state));
}

}  // namespace klv::portui
