#pragma once
// The category editor: a customer category's id and its name in the current
// language, refused when another category has either; handed back to the
// material editor, which stores them.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class CategoryEditDialog final : public Dlg {
public:
    // A non-zero id loads the category's name; id 0 takes the next free id from 900.
    CategoryEditDialog(MaterialsSource& source, int language, int32_t* id, std::u16string* name);

    // 1: OK (id and name written back), 2: Cancel.
    INT_PTR Show(HWND parent);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void IdLeft();
    void Accept();
    void SetText(int control, const std::wstring& text);

    MaterialsSource& source_;
    int language_;
    int32_t* id_;
    std::u16string* name_;
    bool settingText_ = false;  // the dialog writes an edit: its change notice is no user's
    StretchButton header_;
    OwnerDrawButton ok_;
    OwnerDrawButton cancel_;
    DialogFrame frame_;
};

}  // namespace klv::zrvgui
