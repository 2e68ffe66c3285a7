/*
 * Chooses page classes, templates and sheet positions for a model family. PagesForFamily starts
 * from the base set, lets the family replace classes and templates, and applies the retail bit
 * last, since a family's assignment would reset the positions.
 */
#include "Control/panel/sheet/PageFamilies.h"

#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/SettingsFile.h"

namespace klv {

SheetPageSet PagesForFamily(int32_t family, int32_t retailMode) {
    SheetPageSet set;
    // Points into set itself, so it stays valid when set is assigned below. Each such assignment
    // puts the default templates back, so t[1] and t[2] have to be written after it; t[0] keeps
    // the default.
    int* t = set.templates;
    switch (family) {
    case kFamilyBrx:
        set = {ViewPageClass::kBrx, SystemPageClass::kBrx, DiagsPageClass::kBrx};
        t[1] = kBrxSystemPageTemplate;
        t[2] = kBrxDiagsPageTemplate;
        break;
    case kFamilyTbr:
        set = {ViewPageClass::kTbr, SystemPageClass::kTbr, DiagsPageClass::kTbr};
        t[1] = kTbrSystemPageTemplate;
        t[2] = kTbrDiagsPageTemplate;
        break;
    case kFamilyZrv:
        // The view page of this family is the first family's.
        set = {ViewPageClass::kBrx, SystemPageClass::kZrv, DiagsPageClass::kZrv};
        t[1] = kZrvSystemPageTemplate;
        t[2] = kZrvDiagsPageTemplate;
        break;
    case kFamilyGxa:
        // Its diagnostics template is the second family's.
        set = {ViewPageClass::kGxa, SystemPageClass::kGxa, DiagsPageClass::kGxa};
        t[1] = kGxaSystemPageTemplate;
        t[2] = kTbrDiagsPageTemplate;
        break;
    default: break;  // 0, 4, 6 and anything else: the base pages
    }
    if ((retailMode & kRetailNoSystemPage) != 0) {
        set.indices[static_cast<int>(SheetPage::kSystem)] = -1;
        // Diagnostics moves up from 2 to 1, so the positions of the remaining pages have no gap.
        set.indices[static_cast<int>(SheetPage::kDiagnostics)] = 1;
        set.pageCount = 2;
    }
    return set;
}

int TabIdOf(SheetPage page) {
    switch (page) {
    case SheetPage::kView: return kViewTabId;
    case SheetPage::kSystem: return kSystemTabId;
    case SheetPage::kDiagnostics: return kDiagsTabId;
    }
    // Reached for a value outside the enumerators, which a cast can produce.
    return kViewTabId;
}

}  // namespace klv
