/*
 * Keeps the working state of one property sheet page between window messages. The On... overrides
 * receive what the user does, and the private methods work on the members and on the page's child
 * windows. Values being edited, such as thickness, fixture and air positions, have members of
 * their own beside the settings block that the base class holds. The material database comes in by
 * reference, while the slider library's controls are grouped in one member with its own attach and
 * paint calls. Child windows are looked up by id on demand, so such calls need the dialog to
 * exist.
 */
#pragma once
// The materials page: a material chosen by category and name or by its
// code, with the job's thickness, fixture, intensity adjustments, air assist
// and laser heads; applied into the sheet's private block.
#include <windows.h>

#include <cstdint>

#include "common/materials/MaterialRecords.h"
#include "settingsui/core/MaterialsSource.h"
#include "settingsui/win/MaterialsSliders.h"
#include "settingsui/win/PrinterPropPage.h"

namespace klv::zrvgui {

// The page's template for a model (the "WizardOnly" value given).
int MaterialsPageTemplate(int32_t modelCode, int32_t wizardOnly);

class MaterialsPage final : public PrinterPropPage {
public:
    // No template id is passed in although the base class needs one, so it has to be worked out in
    // the initialiser list. The materials source is kept as a reference and must outlive the page.
    MaterialsPage(PrinterSettings* block, HFONT* sheetFont, int32_t modelCode, MaterialsSource& materials);
    ~MaterialsPage() override;

    // The tab button's skin and caption.
    void SetupTabButton();

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnHScroll(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    // One row's control ids, held together so that a row number is enough to reach its controls.
    struct AirRow {
        int slider, value, check;
        int pen;
    };

    void SetupControls();
    void LoadFromSettings();
    void FillCategories();
    void SelectCurrentCategory();
    void ClearMaterialList();
    void SelectCategoryMaterials();
    void SelectMaterialInList(int32_t category, int32_t code);
    void LoadSelectedMaterial();
    void LookUpCode();
    void GatherUserSettings();
    int32_t PowerSetIndex();
    void RefreshAll();
    void ShowCode();
    void ShowNotes();
    void ShowLengthIn(int box, uint32_t mils);
    uint32_t ThicknessMaximum() const;
    void UpdateFixtureControls();
    bool ParseFixtureValue();
    void StepFixtureValue(int code);
    void UpdateEnabling();
    void UpdateLaserChecks();
    void LaserSelection();
    void ShowIntensities();
    void ShowAir();
    void UpdateAirSlider(int row);
    void SetAirCheckBox(int row);
    void ApplyMaterial(int32_t code);
    bool FinalApply();
    bool ThicknessWarning();
    void ThicknessLeft(bool message);
    void ThicknessSpin(int code);
    void CheckCutDepth();
    void LoadFile();
    void SaveFile();
    void OpenEditor(bool isNew);
    void OnSetActive();
    void OnKillActive();

    bool Opened();  // opens the databases; true when they are open
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    int32_t Language() const { return static_cast<int32_t>(block_->Language); }

    HFONT* sheetFont_;
    HFONT listFont_ = nullptr;
    MaterialsSource& materials_;
    MaterialRecord record_;
    int32_t modelCode_;
    char letter_;
    NameList categories_;
    int32_t category_ = 0;
    uint32_t thickness_ = 0;      // mils
    uint32_t customHeight_ = 0;   // mils
    // Not in mils like the two lengths above: 254 here is one inch, which is 1000 there.
    uint32_t circumference_ = 0;  // 0.1 mm
    int32_t fixture_ = 0;
    int32_t laser_ = 0;
    int32_t airKind_[3] = {};
    int32_t airPosition_[3] = {};
    bool metric_ = false;
    bool setUp_ = false;
    bool applied_ = false;
    bool thicknessAccepted_ = false;
    bool warningShowing_ = false;
    bool updatingText_ = false;
    bool userSettingsTaken_ = false;
    bool retail_ = false;
    // This flag, family1_, letter_ and modelCode_ have no default value here, so the constructor
    // must set them.
    bool dualLaser_;
    bool family1_;
    bool airShown_ = false;
    OwnerDrawButton edit_;
    OwnerDrawButton new_;
    MaterialsSliders sliders_;
};

}  // namespace klv::zrvgui
