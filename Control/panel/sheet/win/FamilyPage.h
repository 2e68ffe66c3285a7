#pragma once
// The page base every page of the control panel's sheet stands on: the
// house look of KlvPropPage on the page's template (header, frame lines,
// corner buttons), its tab button on the sheet and its Close button, which
// closes the whole sheet. The family's system and diagnostics pages are this
// base until their own controls are built on it.
#include <cstdint>

#include "Control/panel/sheet/PageFamilies.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/PropPage.h"

namespace klv {

// Which family page a page object was built as (its class in the family table).
struct FamilyPageKind {
    SheetPage page = SheetPage::kView;
    int pageClass = 0;  // ViewPageClass, SystemPageClass or DiagsPageClass as int
};

class FamilyPage : public KlvPropPage {
public:
    // titleId: the header's string; tabCaptionId: the tab button's.
    FamilyPage(FamilyPageKind kind, int templateId, int darkBandHeight, uint32_t titleId,
               uint32_t tabCaptionId, void* pageData);

    const FamilyPageKind& Kind() const { return kind_; }
    // Dresses the tab button the sheet made: bitmap parts per state and caption.
    void SetupTabButton();

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();

    FamilyPageKind kind_;
    uint32_t titleId_;
    uint32_t tabCaptionId_;
    OwnerDrawButton closeButton_;
};

}  // namespace klv
