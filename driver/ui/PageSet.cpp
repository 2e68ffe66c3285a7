/*
 * Maps a model's user-interface class to rows of the page table, in tab order.
 * PlannedPagesForUiClass makes the choice, and PagesForUiClass passes on only the rows whose kind
 * IsPageBuilt accepts.
 */
#include "driver/ui/PageSet.h"

namespace klv {

// Tab names: 20100 "Laser Settings", 20101 "Engraving Field", 20173 "Advanced".
const PageRow kPageTable[kPageTableRows] = {
    {PageKind::LaserSettings, 1145, 20100},   {PageKind::EngravingField, 1144, 20101},
    {PageKind::Advanced, 1147, 20173},        {PageKind::LaserSettingsClass7, 1152, 20100},
    {PageKind::LaserSettings, 4041, 20100},   {PageKind::LaserSettingsClass9, 1146, 20100},
    {PageKind::FieldView, 1153, 20100},       {PageKind::MaterialDatabase, 4088, 20100},
    {PageKind::SettingsLibrary, 4096, 20100},
};

// The numbers are positions in kPageTable, so reordering that table changes every set here. Unused
// slots hold 0, which is also a real row, so readers must stop at `count`: class 8 has rows 6 and
// 2, and its third slot is padding.
PageSet PlannedPagesForUiClass(int32_t uiClass) {
    switch (uiClass) {
    case 3:
    case 4:
    case 5: return PageSet{{0, 1, 2}, 3};
    case 7: return PageSet{{3, 1, 2}, 3};
    case 8: return PageSet{{6, 2, 0}, 2};
    case 9: return PageSet{{5, 1, 2}, 3};
    case 10: return PageSet{{4, 1, 2}, 3};
    case 11: return PageSet{{7, 0, 0}, 1};
    case 12: return PageSet{{8, 0, 0}, 1};
    default: return PageSet{};
    }
}

// A new page kind stays off the sheets until it is listed here.
bool IsPageBuilt(PageKind kind) {
    switch (kind) {
    case PageKind::LaserSettings:
    case PageKind::Advanced:
    case PageKind::LaserSettingsClass7:
    case PageKind::LaserSettingsClass9:
    case PageKind::EngravingField:
    case PageKind::MaterialDatabase:
    case PageKind::FieldView:
    case PageKind::SettingsLibrary: return true;
    default: return false;
    }
}

PageSet PagesForUiClass(int32_t uiClass) {
    const PageSet planned = PlannedPagesForUiClass(uiClass);
    PageSet built;
    for (int i = 0; i < planned.count; ++i) {
        // Kept rows are packed to the front, so dropping a page leaves no gap and the tab order
        // survives.
        if (IsPageBuilt(kPageTable[planned.rows[i]].kind)) built.rows[built.count++] = planned.rows[i];
    }
    return built;
}

}  // namespace klv
