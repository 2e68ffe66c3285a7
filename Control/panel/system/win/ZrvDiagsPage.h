#pragma once
// The ZRV family's diagnostics page: the base page's rows, its two lasers,
// the interlocks, the head's encoder positions (fetched from the engraver at
// each refresh), the focus offsets, the homing sensors' raw state, and the
// list of peripheral devices the engraver reports with the detail rows of
// the selected one. The list keeps its entries and selection between
// refreshes; entries come and go with the presence bits.
#include <cstdint>

#include "Control/panel/system/win/DiagsPage.h"

namespace klv {

class ZrvDiagsPage : public DiagsPage {
public:
    ZrvDiagsPage(FamilyPageKind kind, int templateId, const SheetContext& context)
        : DiagsPage(kind, templateId, context) {}

    void Refresh() override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

private:
    void RefreshInterlocks(bool connected);
    void RefreshPeripherals(bool connected);
    void RefreshDetail();
    void RefreshEncoders(bool connected);
    void RefreshOffsets(bool connected);
    std::wstring Length(int32_t mils) const;

    // The head position last shown; 255 until the first is shown.
    static constexpr int32_t kNoPositionShown = 255;
    int32_t shown_[3] = {kNoPositionShown, kNoPositionShown, kNoPositionShown};
};

}  // namespace klv
