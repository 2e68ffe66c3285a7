#pragma once
// The material editor: a material of the materials database edited on a
// working copy of the materials page's record, or a new one made; a standard
// material only as a copy into the customer range. Apply stores everything;
// the dialog ends with IDOK whenever anything changed, so that the page
// reloads its lists.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/core/MaterialEditing.h"
#include "settingsui/core/MaterialTapers.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class MaterialEditDialog final : public Dlg {
public:
    // The page's record (overwritten on Apply), its private block, its
    // category (read here only), the laser watts, its new flag (in and out),
    // its unit flag and the model's power-settings letter.
    MaterialEditDialog(MaterialsSource& source, MaterialRecord* record, PrinterSettings* block,
                       const int32_t* category, const uint32_t* watts, bool* isNew, const bool* metric,
                       char letter);

    // IDOK when anything changed, else the close code (2).
    INT_PTR Show(HWND parent);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnHScroll(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadForEditing();  // false: the dialog closes
    void SetupControls();
    void FillCategoryCombo();
    void SelectCategoryInCombo();
    void CategoryChanged();
    void ShowCategoryMenu();
    void EditCategory(int32_t id);
    void DeleteCurrentCategory();
    void ValidateCode();
    void CloneMaterial();
    void SaveMaterialEdits();
    void DeleteThisMaterial();
    void Calibrate3D();
    void EditReduction();
    void EditTaper();
    std::vector<MaterialTaper> FillTaperList();
    void SelectTaper();
    void EnableApply();
    void UpdateCutControls();
    void UpdateEnhancedBoxes();
    void UpdateModeControls();
    void Show3DCurve();
    void ShowBox(int box);
    void BoxLeft(int box);
    void ShowDensity();
    void ShowNameAndCode();
    void SetText(int control, const std::wstring& text);
    std::wstring Text(int control, int limit) const;
    std::wstring DatabaseText(int32_t id);
    int32_t* ValueOf(int box);
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    EditContext Context() { return EditContext{source_, language_, powerSet_, letter_}; }
    bool Opened() { return source_.IsOpen() || source_.Open(); }

    MaterialsSource& source_;
    MaterialRecord* pageRecord_;
    PrinterSettings* block_;
    uint32_t watts_;
    bool* pageNew_;
    bool metric_;
    char letter_;
    int language_;
    int32_t powerSet_;
    MaterialEdit edit_;
    bool changed_ = false;    // Apply was enabled at some time: the page reloads
    bool justSaved_ = false;  // the name box's next change notice is the save's own
    bool settingText_ = false;
    int languageCount_ = 0;
    StretchButton header_;
    OwnerDrawButton apply_, close_, clone_, delete_, threeD_, reduction_, categoryMenu_;
    DialogFrame frame_;
};

}  // namespace klv::zrvgui
