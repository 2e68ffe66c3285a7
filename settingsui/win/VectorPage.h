#pragma once
// The mini sheet's Vector page: the vector optimiser and the X and Y scaling
// of vector output. Reaches the block only through StoreValues.
#include <windows.h>

#include <cstdint>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/TextLabel.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/win/MiniPropPage.h"

namespace klv::zrvgui {

class VectorPage final : public MiniPropPage {
public:
    static constexpr int kTemplateId = 134;

    // block: the sheet's private block; sheetFont: the sheet's shared font;
    // apply: the Manual Control page's Apply button. None is owned.
    VectorPage(PrinterSettings* block, HFONT* sheetFont, OwnerDrawButton* apply);

    // Writes the page into the block; nothing before the dialog exists.
    void StoreValues();
    // Reloads the page from the block; nothing before the dialog exists.
    void Refresh();

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    void SetupControls();
    void CheckOptimizerRadios();
    void ReadOptimizerRadios();
    void TakeTypedScale(HWND edit, uint32_t& scale);
    void WriteScale(HWND edit, uint32_t scale);
    bool DriverModeOn() const { return block_->DriverMode != 0; }

    PrinterSettings* block_;
    HFONT* sheetFont_;
    TextLabel optimizerCaption_;
    OwnerDrawButton optimizerPicture_;
    HWND optimizerRadios_[4] = {};
    uint32_t optimizer_ = 0;
    TextLabel scalingCaption_;
    TextLabel xCaption_;
    TextLabel yCaption_;
    HWND xEdit_ = nullptr;
    HWND yEdit_ = nullptr;
    SkinnedSlider xSpinner_;
    SkinnedSlider ySpinner_;
    TextLabel xNormal_;
    TextLabel yNormal_;
    uint32_t xScale_ = 10000;  // 10000 = 1.0
    uint32_t yScale_ = 10000;
};

}  // namespace klv::zrvgui
