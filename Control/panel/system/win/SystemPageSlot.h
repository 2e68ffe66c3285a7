#pragma once
// Where the property sheet meets the system and diagnostics pages: it builds
// them for the family's templates and refreshes the diagnostics page after
// each status exchange.
#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class KlvPropPage;

// Null when the page cannot be allocated.
KlvPropPage* CreateSystemPage(const SheetContext& context, const SheetPageSet& pages);
KlvPropPage* CreateDiagsPage(const SheetContext& context, const SheetPageSet& pages);
// The diagnostics page re-reads what it shows (nothing unless it is the current page).
void RefreshDiagsPage(KlvPropPage* page);
// The system page's autofocus height teach; false when it did not start.
bool TeachAutofocusHeight(KlvPropPage* page);

}  // namespace klv
