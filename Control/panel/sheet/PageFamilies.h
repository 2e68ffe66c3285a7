#pragma once
// Which pages the control panel's property sheet is built from: the page
// classes and dialog templates of each model family, where each page stands
// in the sheet and which tab button it gets. RetailMode's bit 0 leaves the
// system page out of the sheet (its object is still built). Portable.
#include <cstdint>

namespace klv {

enum class SheetPage { kView = 0, kSystem = 1, kDiagnostics = 2 };
inline constexpr int kSheetPageKinds = 3;

// The page classes a family's pages are built as.
enum class ViewPageClass { kBase, kBrx, kTbr, kGxa };
enum class SystemPageClass { kBase, kBrx, kTbr, kZrv, kGxa };
enum class DiagsPageClass { kBase, kBrx, kTbr, kZrv, kGxa };

// Dialog templates of the pages.
inline constexpr int kViewPageTemplate = 916;
inline constexpr int kSystemPageTemplate = 907;
inline constexpr int kBrxSystemPageTemplate = 908;
inline constexpr int kDiagsPageTemplate = 909;
inline constexpr int kTbrSystemPageTemplate = 917;
inline constexpr int kTbrDiagsPageTemplate = 918;
inline constexpr int kBrxDiagsPageTemplate = 919;
inline constexpr int kZrvDiagsPageTemplate = 934;
inline constexpr int kZrvSystemPageTemplate = 935;
inline constexpr int kGxaSystemPageTemplate = 940;

// The tab buttons' control ids on the sheet.
inline constexpr int kViewTabId = 1000;
inline constexpr int kSystemTabId = 1001;
inline constexpr int kDiagsTabId = 1002;

struct SheetPageSet {
    ViewPageClass viewClass = ViewPageClass::kBase;
    SystemPageClass systemClass = SystemPageClass::kBase;
    DiagsPageClass diagsClass = DiagsPageClass::kBase;
    int templates[kSheetPageKinds] = {kViewPageTemplate, kSystemPageTemplate, kDiagsPageTemplate};
    // Index of each page in the sheet, -1 when it is left out.
    int indices[kSheetPageKinds] = {0, 1, 2};
    int pageCount = kSheetPageKinds;  // pages added to the sheet
};

// The pages of a model family (ModelFamily) under a "RetailMode" value.
SheetPageSet PagesForFamily(int32_t family, int32_t retailMode);

// The tab button id of a page kind.
int TabIdOf(SheetPage page);

}  // namespace klv
