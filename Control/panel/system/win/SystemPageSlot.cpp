/*
 * Builds the dialog page that fits the engraver family, and lets callers that hold only a plain
 * KlvPropPage pointer reach what the concrete pages can do. Both factories follow the same path:
 * the family's class value becomes part of the page kind, the template comes from the same page
 * set, and a switch picks the type to construct. The two functions after them go the other way and
 * cast a page back to its type at run time, so a null pointer or a page of another type is
 * ignored.
 */
#include "Control/panel/system/win/SystemPageSlot.h"

#include <new>

#include "Control/panel/system/win/BrxDiagsPage.h"
#include "Control/panel/system/win/BrxSystemPage.h"
#include "Control/panel/system/win/DiagsPage.h"
#include "Control/panel/system/win/SystemPage.h"
#include "Control/panel/system/win/GxaSystemPage.h"
#include "Control/panel/system/win/TbrDiagsPage.h"
#include "Control/panel/system/win/TbrSystemPage.h"
#include "Control/panel/system/win/ZrvDiagsPage.h"
#include "Control/panel/system/win/ZrvSystemPage.h"

namespace klv {

KlvPropPage* CreateSystemPage(const SheetContext& context, const SheetPageSet& pages) {
    const FamilyPageKind kind{SheetPage::kSystem, static_cast<int>(pages.systemClass)};
    const int templateId = pages.templates[static_cast<int>(SheetPage::kSystem)];
    switch (pages.systemClass) {
    case SystemPageClass::kBrx: return new (std::nothrow) BrxSystemPage(kind, templateId, context);
    case SystemPageClass::kTbr: return new (std::nothrow) TbrSystemPage(kind, templateId, context);
    case SystemPageClass::kZrv: return new (std::nothrow) ZrvSystemPage(kind, templateId, context);
    case SystemPageClass::kGxa: return new (std::nothrow) GxaSystemPage(kind, templateId, context);
    // Breaking out instead of returning here means that a value matching no case also ends up with
    // the base page below.
    case SystemPageClass::kBase: break;
    }
    return new (std::nothrow) SystemPage(kind, templateId, context);
}

KlvPropPage* CreateDiagsPage(const SheetContext& context, const SheetPageSet& pages) {
    const FamilyPageKind kind{SheetPage::kDiagnostics, static_cast<int>(pages.diagsClass)};
    const int templateId = pages.templates[static_cast<int>(SheetPage::kDiagnostics)];
    switch (pages.diagsClass) {
    case DiagsPageClass::kBrx: return new (std::nothrow) BrxDiagsPage(kind, templateId, context);
    // GXA shares the TBR diagnostics page, although it has a system page class of its own.
    case DiagsPageClass::kTbr:
    case DiagsPageClass::kGxa: return new (std::nothrow) TbrDiagsPage(kind, templateId, context);
    case DiagsPageClass::kZrv: return new (std::nothrow) ZrvDiagsPage(kind, templateId, context);
    case DiagsPageClass::kBase: break;
    }
    return new (std::nothrow) DiagsPage(kind, templateId, context);
}

void RefreshDiagsPage(KlvPropPage* page) {
    // The call is virtual, so a family page refreshes its own rows first and then the base page's.
    if (auto* diagnostics = dynamic_cast<DiagsPage*>(page)) diagnostics->Refresh();
}

bool TeachAutofocusHeight(KlvPropPage* page) {
    auto* system = dynamic_cast<SystemPage*>(page);
    return system != nullptr && system->TeachAutofocusHeight();
}

}  // namespace klv
