#pragma once
// The one place where the property sheet meets the main view page: it builds
// the family's view page and carries out the view page operations the sheet
// and the control panel call. Until the main view page is part of the
// build, the view page is the page base on its template (header, frame
// lines, tab button and Close button) and the operations that need the main
// view do nothing.
#include <cstdint>

#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class KlvPropPage;

// Null when it cannot be allocated.
KlvPropPage* CreateViewPage(const SheetContext& context, ViewPageClass pageClass);

// The view page's tab button: caption "Viewer" and its bitmap parts.
void SetupViewTabButton(KlvPropPage& page);
// After each status hand-shake and connection change.
void RefreshViewMachineStatus(KlvPropPage& page);
// Its enabling of start, pause, jog and home (the view page's slot 22);
// called from the sheet's progress refresh thread too.
void UpdateViewControls(KlvPropPage& page);
// The pause button's face (slot 21).
void UpdateViewPauseButton(KlvPropPage& page);
void UpdateViewRunTime(KlvPropPage& page);
void FillViewJobList(KlvPropPage& page);
void RefreshViewJob(KlvPropPage& page);
// True when the view shows its focus mode; LeaveViewFocusMode returns it to its basic mode.
bool ViewInFocusMode(KlvPropPage& page);
void LeaveViewFocusMode(KlvPropPage& page);
// The running job's progress drawn into the preview up to `position`; the result is the preview's.
int DrawViewProgress(KlvPropPage& page, int64_t position, const void* jobData);
// Redraws the preview; with `running`, the preview starts over from the job's beginning first.
void RedrawViewPreview(KlvPropPage& page, bool running);
void InvalidateViewPreview(KlvPropPage& page);
// The printer settings library's sheet opened from the view page.
bool ViewPrinterSettingsOpen(KlvPropPage& page);
void ClosePrinterSettingsSheet();

}  // namespace klv
