#pragma once
// The mini sheet's Engraving Field page: units, language, page size, the
// dual-head switch and the rotary fixture (diameter and rotation factor).
// From the control panel only the units and the language can change.
#include <windows.h>

#include <cstdint>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/TextLabel.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/win/MiniPropPage.h"

namespace klv::zrvgui {

class EfieldPage final : public MiniPropPage {
public:
    static constexpr int kTemplateId = 135;

    // block: the sheet's private block; sheetFont: the sheet's shared font;
    // apply: the Manual Control page's Apply button. None is owned.
    EfieldPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply);

    // Writes the page into the block. The rotary fixture's page width is
    // kept right even when the page was never shown.
    void StoreValues();
    // Reloads the page from the block; nothing before the dialog exists.
    void Refresh();
    // The language chosen in the combo when the page is initialised and the
    // choice is a valid index; otherwise the block's Language.
    int SelectedLanguage() const;
    // Whether the Metric button is checked; the block's MetricPage when the
    // page is not initialised.
    bool MetricChecked() const;
    // The model's default page height, halved with Dual Head checked (0.1 mm).
    uint32_t WidthLimit() const;

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    void SetupControls();
    bool Metric() const;
    bool RotaryChecked() const;
    bool DualHeadChecked() const;
    uint32_t HeightLimit() const;
    void WriteUnitLabels();
    void WriteWidth();
    void WriteHeight();
    void WriteDiameter();
    void WriteFactor();
    void TakeTypedWidth();
    void TakeTypedHeight();
    bool TakeTypedDiameter();
    void TakeTypedFactor();
    void UseRotaryHeight();
    void UpdateRotaryControls();
    bool DriverModeOn() const { return block_->DriverMode != 0; }

    PrinterSettings* block_;
    HFONT* sheetFont_;
    TextLabel unitsCaption_;
    HWND metricRadio_ = nullptr;
    HWND inchesRadio_ = nullptr;
    TextLabel languageCaption_;
    HWND languageCombo_ = nullptr;
    TextLabel fieldCaption_;
    TextLabel widthCaption_;
    TextLabel heightCaption_;
    TextLabel widthUnit_;
    TextLabel heightUnit_;
    SkinnedSlider widthSpinner_;
    SkinnedSlider heightSpinner_;
    HWND widthEdit_ = nullptr;
    HWND heightEdit_ = nullptr;
    OwnerDrawButton maxSize_;
    uint32_t width_ = 0;   // 0.1 mm, the block's PageHeight
    uint32_t height_ = 0;  // 0.1 mm, the block's PageWidth
    HWND dualHeadBox_ = nullptr;
    TextLabel rotaryCaption_;
    HWND rotaryBox_ = nullptr;
    HWND diameterCaption_ = nullptr;
    HWND factorCaption_ = nullptr;
    HWND normalFactorCaption_ = nullptr;
    HWND diameterEdit_ = nullptr;
    HWND factorEdit_ = nullptr;
    SkinnedSlider diameterSpinner_;
    SkinnedSlider factorSpinner_;
    uint32_t circumference_ = 0;       // 0.1 mm
    uint32_t blockCircumference_ = 0;  // as the block held it at the last refresh
    uint32_t factor_ = 10000;          // 10000 = 1.0
};

}  // namespace klv::zrvgui
