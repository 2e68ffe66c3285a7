/*
 * Runs a modal dialog that edits the message type and text of each automation port input directly
 * in the port object. Initialisation fills the rows from port_; afterwards a changed type, or an
 * edit losing the focus, reads the whole input, alters one field and writes it back, so the other
 * fields survive. A row's text edit is enabled only while a type other than the first is chosen.
 * Which button ended the dialog is told by the result code alone.
 */
#include "Control/panel/system/win/AutoMessageDialog.h"

#include <string>

#include "Control/autoport/win/AutomationPort.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kMessagesTitle = 2406, kInputsText = 2322, kTypeText = 2407, kMessageTextText = 2411;
constexpr uint32_t kTypeNames[] = {2408, 2409, 2410};  // None, Alarm, Information
// Turns a list position into the stored type. ChoiceOfType is the way back, so both must change
// together with kTypeNames.
constexpr int32_t kTypeOfChoice[] = {kAutoMessageNone, kAutoMessageAlarm, kAutoMessageInformation};
constexpr uint32_t kActionNameIds[] = {2323, 2324, 2325, 2326, 2327, 2328, 2314, 2329, 2330};
constexpr int kTypeIds[kAutoPortInputs] = {IDC_AM_TYPE_1, IDC_AM_TYPE_2, IDC_AM_TYPE_3,
                                           IDC_AM_TYPE_4, IDC_AM_TYPE_5, IDC_AM_TYPE_6};
// What a text edit gives back: the longest message and one more, so that
// nothing typed is cut silently below the longest.
constexpr int kTextReadChars = static_cast<int>(kAutoMessageMaxChars) + 2;
constexpr COLORREF kLabelText = 0xFF0000, kOtherText = 0xFFFFFF, kOtherBackground = 0x707072;

// A type that is neither alarm nor information gives 0, the first entry, so the combo still gets a
// selection.
int ChoiceOfType(int32_t type) {
    return type == kAutoMessageInformation ? 2 : type == kAutoMessageAlarm ? 1 : 0;
}

}  // namespace

// DialogBoxParamW returns -1 when the dialog cannot be created, so a caller has to test for IDOK
// and not merely for "other than IDCANCEL".
INT_PTR AutoMessageDialog::Run(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_AUTO_MESSAGES), owner,
                           DialogProcedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR AutoMessageDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, kMessagesTitle);
    SetupPushButton(ok_, dialog, IDOK, 2046);
    SetupPushButton(cancel_, dialog, IDCANCEL, 2047);
    const struct {
        int id;
        uint32_t text;
    } captions[] = {{IDC_AM_INPUTS_TEXT, kInputsText},
                    {IDC_AM_TYPE_TEXT, kTypeText},
                    {IDC_AM_MESSAGE_TEXT, kMessageTextText}};
    for (const auto& c : captions) ::SetDlgItemTextW(dialog, c.id, PanelText(c.text).c_str());
    for (int row = 0; row < kAutoPortInputs; ++row) {
        const AutoPortInput input = port_.GetInput(row);
        // An action outside 0 to kAutoQuit would index outside kActionNameIds, so -1, for example,
        // is labelled as kAutoDisabled. Only the label is affected; the port keeps its value.
        const int32_t action = input.action >= 0 && input.action <= kAutoQuit ? input.action : kAutoDisabled;
        ::SetDlgItemTextW(dialog, IDC_AM_LABEL_FIRST + row, PanelText(kActionNameIds[action]).c_str());
        const HWND combo = ::GetDlgItem(dialog, kTypeIds[row]);
        for (uint32_t name : kTypeNames)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelText(name).c_str()));
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(ChoiceOfType(input.messageType)), 0);
        const HWND edit = ::GetDlgItem(dialog, IDC_AM_TEXT_FIRST + row);
        ::SendMessageW(edit, EM_LIMITTEXT, kAutoMessageMaxChars, 0);
        ::SetWindowTextW(edit, std::wstring(input.text.begin(), input.text.end()).c_str());
        // Comes after CB_SETCURSEL because EnableText asks the combo, not the port.
        EnableText(row);
    }
    if (font_ != nullptr)
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (child != header_.GetHandle())
                ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

// CB_GETCURSEL gives -1 when nothing is selected, so -1 and 0 both disable the edit. The text
// stays in it and in the port.
void AutoMessageDialog::EnableText(int row) {
    const LRESULT choice = ::SendDlgItemMessageW(GetHandle(), kTypeIds[row], CB_GETCURSEL, 0, 0);
    ::EnableWindow(::GetDlgItem(GetHandle(), IDC_AM_TEXT_FIRST + row), choice > 0);
}

INT_PTR AutoMessageDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (int row = 0; row < kAutoPortInputs; ++row) {
        if (id == kTypeIds[row] && code == CBN_SELCHANGE) {
            const LRESULT choice = ::SendDlgItemMessageW(GetHandle(), id, CB_GETCURSEL, 0, 0);
            if (choice >= 0 && choice < 3) {
                AutoPortInput input = port_.GetInput(row);
                input.messageType = kTypeOfChoice[choice];
                port_.SetInput(row, input);
            }
            EnableText(row);
            return 1;
        }
        if (id == IDC_AM_TEXT_FIRST + row && code == EN_KILLFOCUS) {
            const std::wstring text = ChildText(GetHandle(), id, kTextReadChars);
            AutoPortInput input = port_.GetInput(row);
            input.text.assign(text.begin(), text.end());
            // The read can return one character more than the longest message, and that one is
            // dropped here.
            if (input.text.size() > kAutoMessageMaxChars) input.text.resize(kAutoMessageMaxChars);
            port_.SetInput(row, input);
            // Writing the text back shows the user exactly what the port was given. It raises no
            // EN_KILLFOCUS, so this branch does not run again.
            const std::u16string& kept = input.text;
            ::SetDlgItemTextW(GetHandle(), id, std::wstring(kept.begin(), kept.end()).c_str());
            return 1;
        }
    }
    switch (id) {
    // Enter can send IDOK while the focus is still in a text edit. SetFocus makes that edit send
    // EN_KILLFOCUS, which re-enters OnCommand and stores the text before EndDialog is called.
    case IDOK:
        // The text being typed is the port's before the dialog ends.
        ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
        ::EndDialog(GetHandle(), IDOK);
        return 1;
    case IDCANCEL: ::EndDialog(GetHandle(), IDCANCEL); return 1;
    default: return 0;
    }
}

INT_PTR AutoMessageDialog::OnClose(WPARAM) {
    ::EndDialog(GetHandle(), IDCANCEL);
    return 1;
}

INT_PTR AutoMessageDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

// Disabled edits also ask for their colours through WM_CTLCOLORSTATIC, so the text edit of a row
// without a message type gets the dark colours below.
INT_PTR AutoMessageDialog::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    if (id >= IDC_AM_LABEL_FIRST && id < IDC_AM_LABEL_FIRST + kAutoPortInputs) {
        ::SetTextColor(dc, kLabelText);
        ::SetBkColor(dc, 0xFFFFFF);
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    ::SetTextColor(dc, kOtherText);
    ::SetBkColor(dc, kOtherBackground);
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

INT_PTR AutoMessageDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId == IDC_SYS_HEADER) {
        header_.DrawItem(item, false);
        return 1;
    }
    if (controlId == IDOK) {
        ok_.DrawItem(item, false);
        return 1;
    }
    if (controlId == IDCANCEL) {
        cancel_.DrawItem(item, false);
        return 1;
    }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
