#pragma once
// Which pages a document sheet shows: the page table (procedure, dialog
// template, tab name) and the page set each user-interface class of the model
// table picks, in tab order.
#include <cstddef>
#include <cstdint>

namespace klv {

// The page procedures the rows name.
enum class PageKind {
    LaserSettings,        // templates 1145 and 4041
    EngravingField,       // 1144
    Advanced,             // 1147
    LaserSettingsClass7,  // 1152, speed only
    LaserSettingsClass9,  // 1146, two-beam
    FieldView,            // 1153
    MaterialDatabase,     // 4088
    SettingsLibrary,      // 4096
};

struct PageRow {
    PageKind kind;
    uint16_t templateId;
    uint16_t tabNameId;  // English string id; the record's language offset is added
};

constexpr int kPageTableRows = 9;
extern const PageRow kPageTable[kPageTableRows];

// The rows of one sheet, in tab order; at most three.
struct PageSet {
    int rows[3] = {};
    int count = 0;
};

// The page set of a user-interface class. Only the pages this library builds
// are listed: the advanced, field view and settings library pages join their
// sets when they exist; classes 0, 1, 2 and 6 get no page.
PageSet PagesForUiClass(int32_t uiClass);

// The page set the table assigns to a class, built or not (what the sheet
// will show once every page exists).
PageSet PlannedPagesForUiClass(int32_t uiClass);

// Only built pages are offered.
bool IsPageBuilt(PageKind kind);

}  // namespace klv
