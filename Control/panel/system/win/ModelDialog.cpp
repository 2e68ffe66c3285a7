/*
 * Shows the models of one dialog template as radio buttons and writes the picked code to the
 * shared atomic once the user answers Yes. Run records the template and blocks; OnInitDialog fills
 * the labels from kModelChoiceTable and marks the current code. OnOk compares, asks and stores,
 * then posts WM_CLOSE with IDOK, which OnClose turns into Run's result. Each walk through the
 * table filters on templateId_, because one table holds the rows of more than one template.
 */
#include "Control/panel/system/win/ModelDialog.h"

#include <string>

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/system/SystemRules.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kOkCaption = 2046;
constexpr uint32_t kChangeCaption = 2178;   // "Change Model"
constexpr uint32_t kChangeQuestion = 2179;  // "... from %s to %s ?"
constexpr int kLabelChars = 32;             // 31 characters and the end
constexpr size_t kQuestionChars = 256;

}  // namespace

INT_PTR ModelDialog::Run(HWND owner, int templateId) {
    // Must be set before the call below, since OnInitDialog runs inside DialogBoxParamW and
    // already filters on it.
    templateId_ = templateId;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, DialogProcedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR ModelDialog::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    // Read once, so the checked radio, the comparison in OnOk and the first label in the question
    // agree even if the atomic changes while the dialog is open.
    startCode_ = modelCode_.load();
    SetupHeader(header_, dialog, IDC_SYS_HEADER, ModelDialogCaptionId(ModelFamily(startCode_)));
    SetupPushButton(ok_, dialog, IDOK, kOkCaption);
    SetupPushButton(cancel_, dialog, IDCANCEL, kCancelCaption);
    const HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (const ModelChoice& choice : kModelChoiceTable) {
        if (choice.templateId != templateId_) continue;
        const std::u16string_view name = ModelName(choice.modelCode);
        const std::u16string label = ModelLabel(std::u16string(name), choice.area);
        SetDlgItemTextW(dialog, choice.labelId, reinterpret_cast<const wchar_t*>(label.c_str()));
        SendDlgItemMessageW(dialog, choice.labelId, WM_SETFONT, reinterpret_cast<WPARAM>(system), TRUE);
        SendDlgItemMessageW(dialog, choice.radioId, WM_SETFONT, reinterpret_cast<WPARAM>(system), TRUE);
        CheckDlgButton(dialog, choice.radioId, choice.modelCode == startCode_ ? BST_CHECKED : BST_UNCHECKED);
    }
    frame_.Attach(dialog, header_.GetHandle());
    return 1;
}

// Walks the table and not the window's children, so the first checked row in table order wins. The
// result 0 stands for no choice, and OnOk relies on that.
int32_t ModelDialog::ChosenCode() const {
    for (const ModelChoice& choice : kModelChoiceTable) {
        const HWND radio = GetDlgItem(GetHandle(), choice.radioId);
        if (radio != nullptr && choice.templateId == templateId_ &&
            SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return choice.modelCode;
    }
    return 0;
}

std::wstring ModelDialog::LabelOf(int32_t code) const {
    for (const ModelChoice& choice : kModelChoiceTable)
        if (choice.templateId == templateId_ && choice.modelCode == code)
            return ChildText(GetHandle(), choice.labelId, kLabelChars);
    return {};
}

void ModelDialog::OnOk() {
    const int32_t chosen = ChosenCode();
    if (chosen == 0 || chosen == startCode_) return;  // stays open
    const std::wstring format = PanelText(kChangeQuestion);
    // One element is kept back and the array starts zeroed: _snwprintf writes no terminator when
    // the text fills its count, so a long question is cut at 255 characters and index 255 stays 0.
    wchar_t question[kQuestionChars] = {};
    _snwprintf(question, kQuestionChars - 1, format.c_str(), LabelOf(startCode_).c_str(),
               LabelOf(chosen).c_str());
    const std::wstring caption = PanelText(kChangeCaption);
    if (ShowMessageBox(GetHandle(), question, caption.c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    // Stored before the close is posted, so the new code is in place by the time Run returns IDOK.
    modelCode_.store(chosen);
    PostMessageW(GetHandle(), WM_CLOSE, IDOK, 0);
}

INT_PTR ModelDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK: OnOk(); return 1;
    case IDCANCEL: PostMessageW(GetHandle(), WM_CLOSE, IDCANCEL, 0); return 1;
    default: return 0;
    }
}

INT_PTR ModelDialog::OnClose(WPARAM wParam) {
    // OnOk posts IDOK in wParam; a close from the system menu carries 0 there and so ends as
    // IDCANCEL.
    EndDialog(GetHandle(), wParam == IDOK ? IDOK : IDCANCEL);
    return 1;
}

INT_PTR ModelDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }
INT_PTR ModelDialog::OnCtlColorBtn(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }
INT_PTR ModelDialog::OnCtlColorStatic(HDC dc, HWND) { return DarkStatic(dc); }

INT_PTR ModelDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_SYS_HEADER: header_.DrawItem(item, false); return 1;
    case IDOK: ok_.DrawItem(item, false); return 1;
    case IDCANCEL: cancel_.DrawItem(item, false); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

}  // namespace klv
