#pragma once
// The mini sheet's Raster page: print mode (and with it the pens' modes),
// image density, direction, dithering, image enhancement, mechanical tuning
// and the two-beam switch. The print mode, the pens' modes and the two-beam
// switch reach the block at once; the rest through StoreValues.
#include <windows.h>

#include <cstdint>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/TextLabel.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/win/MiniPropPage.h"

namespace klv::zrvgui {

class RasterPage final : public MiniPropPage {
public:
    static constexpr int kTemplateId = 133;

    // block: the sheet's private block; sheetFont: the sheet's shared font;
    // apply: the Manual Control page's Apply button. None is owned.
    RasterPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply, int32_t modelCode);
    ~RasterPage() override;
    RasterPage(const RasterPage&) = delete;
    RasterPage& operator=(const RasterPage&) = delete;

    // The selected print mode; the block's PrintMode when nothing is selected
    // (or the page has no dialog yet).
    int CurrentPrintMode() const;
    // Writes the page into the block; nothing before the dialog exists.
    void StoreValues();
    // Reloads the page from the block; nothing before the dialog exists.
    void Refresh();

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnHScroll(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kDensityLabelCount = 8;

    void SetupControls();
    void OnPrintModeSelected();
    void OpenModeDialog();
    void SetTwinbeam();
    void BuildDensityLabels();
    void ColorDensityLabels();
    void UpdateConfigureVisibility(int printMode);
    void UpdateDirectionPicture();
    void UpdateDitherControls();
    void UpdateEnhancementControls();
    void WriteEnhancementText(int slider);
    void WriteTuningText();
    void TakeTypedEnhancement(int edit);
    void TakeTypedTuning();
    void ScrollDensity(int code, int dropped);
    void ScrollEnhancement(SkinnedSlider& slider, int code, int dropped);
    void ScrollTuning(int code, int dropped);
    void DrawDensityPicture(OwnerDrawButton& picture, const DRAWITEMSTRUCT* item, bool quality);
    bool DriverModeOn() const { return block_->DriverMode != 0; }
    bool TwinbeamOn() const { return block_->Twinbeam != 0; }
    SkinnedSlider* EnhancementSlider(int controlId);
    // The page keeps its own positions and shows them on the sliders, so
    // that what it stores never depends on whether a slider keeps its
    // position within its range.
    void SetDensityPosition(int position);
    void SetTuning(int32_t value);
    void SetEnhancement(const SkinnedSlider& slider, int32_t value);
    int32_t& EnhancementValue(const SkinnedSlider& slider);

    PrinterSettings* block_;
    HFONT* sheetFont_;
    int32_t modelCode_;
    HFONT labelFont_ = nullptr;
    TextLabel printModeCaption_;
    HWND printModeCombo_ = nullptr;
    OwnerDrawButton configure_;
    TextLabel densityCaption_;
    OwnerDrawButton qualityPicture_;
    OwnerDrawButton throughputPicture_;
    TextLabel qualityCaption_;
    TextLabel throughputCaption_;
    SkinnedSlider densitySlider_;
    HWND twinbeamBox_ = nullptr;
    TextLabel densityLabels_[kDensityLabelCount];
    TextLabel directionCaption_;
    OwnerDrawButton directionPicture_;
    uint32_t direction_ = 'U';
    TextLabel ditherCaption_;
    OwnerDrawButton ditherPicture_;
    int32_t ditherType_ = 0;
    HWND ditherRadios_[3] = {};
    TextLabel enhancementCaption_;
    TextLabel contrastCaption_;
    TextLabel definitionCaption_;
    TextLabel densityValueCaption_;
    TextLabel tuningCaption_;
    SkinnedSlider contrastSlider_;
    SkinnedSlider definitionSlider_;
    SkinnedSlider densityValueSlider_;
    SkinnedSlider tuningSlider_;
    HWND contrastEdit_ = nullptr;
    HWND definitionEdit_ = nullptr;
    HWND densityValueEdit_ = nullptr;
    HWND tuningEdit_ = nullptr;
    HWND enableBox_ = nullptr;
    int densityPosition_ = 0;
    int32_t tuning_ = 0;
    int32_t contrast_ = 0;      // tenths of a percent
    int32_t definition_ = 0;    // tenths of a percent
    int32_t densityValue_ = 0;  // tenths of a percent
    HWND texturizeBox_ = nullptr;
};

}  // namespace klv::zrvgui
