#pragma once
// The one place where the property sheet meets the main view page: it builds
// the family's view page (ViewPage and its family classes) and carries out
// the view page operations the sheet and the control panel call.
#include <cstdint>

#include "Control/panel/sheet/PageFamilies.h"
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class JogGate;
class KlvPropPage;

// Null when it cannot be allocated or the context lacks the jog control or
// the view of the machine.
KlvPropPage* CreateViewPage(const SheetContext& context, ViewPageClass pageClass);
// The view page as the control panel's gate for its arrow and front-panel keys.
const JogGate* ViewJogGate(KlvPropPage& page);

// The view page's tab button: caption "Viewer" and its bitmap parts.
void SetupViewTabButton(KlvPropPage& page);
// After each status hand-shake and connection change.
void RefreshViewMachineStatus(KlvPropPage& page);
// Its enabling of start, pause, jog and home (the view page's slot 22);
// on the sheet's thread, also at the progress refresh's request.
void UpdateViewControls(KlvPropPage& page);
// Whether the view's start (or else pause) button is enabled, once its
// enabling is brought up to date; true when the page has no window yet.
bool ViewStartOrPauseEnabled(KlvPropPage& page, bool start);
// The pause button's face (slot 21).
void UpdateViewPauseButton(KlvPropPage& page);
void UpdateViewRunTime(KlvPropPage& page);
void FillViewJobList(KlvPropPage& page);
void RefreshViewJob(KlvPropPage& page);
// True when the view shows its focus mode; LeaveViewFocusMode returns it to its basic mode.
bool ViewInFocusMode(KlvPropPage& page);
void LeaveViewFocusMode(KlvPropPage& page);
// The running job's progress drawn into the preview up to `position` (bytes
// into its page), its raster levels shaded by `powerTable` (256 per-mille
// values; none: nothing is drawn); 1 when it was handed to the preview.
int DrawViewProgress(KlvPropPage& page, int64_t position, const uint32_t* powerTable);
// Redraws the preview; with `running`, the preview's reader starts over from
// the page's beginning and the page's thumbnail goes first.
void RedrawViewPreview(KlvPropPage& page, bool running, const uint32_t* powerTable);
// Estimate View's bar, per mille, and its time.
void SetViewEstimate(KlvPropPage& page, int32_t perMille);
void InvalidateViewPreview(KlvPropPage& page);
// The printer settings library's sheet opened from the view page.
bool ViewPrinterSettingsOpen(KlvPropPage& page);
void ClosePrinterSettingsSheet();

}  // namespace klv
