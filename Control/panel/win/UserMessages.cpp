#include "Control/panel/win/UserMessages.h"

#include "common/framework/win/MessageBox.h"

namespace klv {

void SkinnedUserMessages::ShowError(const std::wstring& text, const std::wstring& caption) {
    ShowErrorBoxAsync(owner_, text.c_str(), caption.c_str(), &errorBoxBusy_);
}

void SkinnedUserMessages::ShowInformation(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(owner_, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
}

void SkinnedUserMessages::ShowErrorNow(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(owner_, text.c_str(), caption.c_str(), MB_ICONERROR);
}

}  // namespace klv
