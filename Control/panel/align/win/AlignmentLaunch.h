#pragma once
// The system page's alignment "Launch": the alignment dialog on a page
// thread, modal over the page, between the ALIGNMENTMODEON and
// ALIGNMENTMODEOFF command events.
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class KlvPropPage;

// Reads what the dialog needs on the user-interface thread and starts its
// thread; false (nothing started) when it cannot start.
bool LaunchAlignment(KlvPropPage& page, const SheetContext& context);

}  // namespace klv
