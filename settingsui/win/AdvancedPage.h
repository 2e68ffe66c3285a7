#pragma once
// The settings sheet's second page, "Manual Control": the pen table (eight
// pens, or the raster, marking and cutting pens of a material's job) edited
// with four vertical sliders and the mode, Z, laser, air and flow choices;
// Set, Defaults, Load, Save and Apply; the mini sheet with the Raster,
// Vector and Engraving Field pages; and the hidden parameters dialog.
#include <windows.h>
#include <prsht.h>

#include <cstdint>
#include <string>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/TextLabel.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/win/EfieldPage.h"
#include "settingsui/win/LevelIndicator.h"
#include "settingsui/win/PrinterPropPage.h"
#include "settingsui/win/RasterPage.h"
#include "settingsui/win/VectorPage.h"

namespace klv::zrvgui {

// The page's template for a model: with the Flow column, the Laser column,
// both or neither.
int AdvancedPageTemplate(int32_t modelCode);

class AdvancedPage final : public PrinterPropPage {
public:
    AdvancedPage(PrinterSettings* block, HFONT* sheetFont, int32_t modelCode);
    ~AdvancedPage() override;
    AdvancedPage(const AdvancedPage&) = delete;
    AdvancedPage& operator=(const AdvancedPage&) = delete;

    // The tab button's skin and caption.
    void SetupTabButton();
    // The child sheet of the mini pages; none when it could not be made.
    HWND MiniSheet() const { return miniSheet_; }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMeasureItem(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMove(int x, int y) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    enum SliderIndex { kPower, kSpeed, kRate, kZ, kSliders };
    static constexpr int kHeaders = 10;
    static constexpr int kComboLabels = 5;
    static constexpr int kMiniPages = 3;
    static constexpr int kFramePieces = 3;

    void SetupControls();
    void SetupSliders();
    void SetupFrame();
    void RefreshSelection();
    void EnableEditors(bool on);
    void FillModeList(int row);
    int ChosenMode() const;
    void SetPens();
    uint32_t ApplyPrintModeToPens();
    void ApplyChanges();
    void SetDefaults();
    void OpenHiddenDialog();
    void LoadFile();
    void SaveFile();
    void OnSetActive();
    void DeselectAll();
    int FirstSelectedRow() const;
    int SelectedRows(int* rows, int capacity) const;
    void RefreshEdit(int slider);
    void RefreshEdits();
    void TakeTypedValue(int slider);
    void StepSlider(int slider, int code);
    void OnComboDropDown(int id, bool dropped);
    void OnZChoice();
    void OnAirChoice();
    void EnableApply();
    void RefreshMiniPages();
    bool Metric() const;
    int32_t SliderUpper(int slider) const;
    int SliderPosition(int slider) const;
    void SetSliderPosition(int slider, int position);
    std::wstring ZCellText(uint32_t mils) const;
    void DrawPenRow(const DRAWITEMSTRUCT* item);
    void DrawSliderPart(const DRAWITEMSTRUCT* item) const;
    PrinterSettingsPen& PenOfRow(int row);

    // The mini sheet (created from SetupControls).
    void CreateMiniSheet();
    void PlaceMiniSheet();
    void SelectMiniPage(int index);
    static int CALLBACK MiniSheetCallback(HWND sheet, UINT message, LPARAM parameter);
    static LRESULT CALLBACK MiniSheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR self);
    MiniPropPage* MiniPage(int index);

    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    bool DriverMode() const { return block_->DriverMode != kSettingsCallerControlPanel; }

    HFONT bigFont_ = nullptr;
    HFONT* sheetFont_;
    int32_t modelCode_;
    TextLabel headers_[kHeaders];
    // A vertical slider's owner-drawn parts: body, low arrow, high arrow, thumb.
    struct SliderParts {
        OwnerDrawButton parts[4];
        HWND Window() const { return parts[0].GetHandle(); }
    };

    HWND pens_ = nullptr;
    SliderParts sliders_[kSliders];
    TextLabel sliderCaptions_[kSliders];
    HWND edits_[kSliders] = {};
    LevelIndicator levels_[kSliders];
    TextLabel comboLabels_[kComboLabels];
    HWND modeCombo_ = nullptr;
    HWND zCombo_ = nullptr;
    HWND laserCombo_ = nullptr;
    HWND airCombo_ = nullptr;
    HWND flowCombo_ = nullptr;
    OwnerDrawButton set_;
    OwnerDrawButton apply_;
    OwnerDrawButton defaults_;
    HWND miniSheet_ = nullptr;
    PROPSHEETPAGEW miniPageRecords_[kMiniPages] = {};
    RasterPage rasterPage_;
    VectorPage vectorPage_;
    EfieldPage efieldPage_;
    OwnerDrawButton framePieces_[kFramePieces];
    int32_t laserColumn_ = 0;
    int32_t airAssist_ = 0;
    int32_t zEnabled_ = 0;
    int rowCount_ = 8;
    int positions_[kSliders] = {};  // the sliders' positions as the page set them
};

}  // namespace klv::zrvgui
