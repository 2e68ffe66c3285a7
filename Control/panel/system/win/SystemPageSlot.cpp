#include "Control/panel/system/win/SystemPageSlot.h"

#include <new>

#include "Control/panel/system/win/DiagsPage.h"
#include "Control/panel/system/win/SystemPage.h"

namespace klv {

KlvPropPage* CreateSystemPage(const SheetContext& context, const SheetPageSet& pages) {
    return new (std::nothrow) SystemPage({SheetPage::kSystem, static_cast<int>(pages.systemClass)},
                                         pages.templates[static_cast<int>(SheetPage::kSystem)], context);
}

KlvPropPage* CreateDiagsPage(const SheetContext& context, const SheetPageSet& pages) {
    return new (std::nothrow) DiagsPage({SheetPage::kDiagnostics, static_cast<int>(pages.diagsClass)},
                                        pages.templates[static_cast<int>(SheetPage::kDiagnostics)], context);
}

void RefreshDiagsPage(KlvPropPage* page) {
    if (auto* diagnostics = dynamic_cast<DiagsPage*>(page)) diagnostics->Refresh();
}

}  // namespace klv
