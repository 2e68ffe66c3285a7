/*
 * Serves the view modes from the real preview control: geometry comes from the control and the
 * selected job's transform, and painting and thumbnail handling pass on to the control.
 */
#include "Control/panel/view/win/ModePreview.h"

#include "Control/panel/preview/win/PreviewControl.h"
#include "Control/panel/settings/Units.h"
#include "Control/queue/JobQueue.h"

namespace klv {

HWND ModePreview::Window() const { return control_.Window(); }

bool ModePreview::Plot(PlotView& view) const {
    if (queue_ == nullptr || queue_->IsEmpty()) return false;
    const JobRect& plot = control_.PlotRect();
    // The shown rectangle is the one the last paint set in the job's transform.
    const JobRect& shown = queue_->GetSelectedJob()->GetDisplayTransform().Shown();
    view.plot = {plot.left, plot.top, plot.right, plot.bottom};
    view.shown = {shown.left, shown.top, shown.right, shown.bottom};
    // True promises four positive sizes, so a caller may divide by them. On an empty rectangle the
    // result is false, although view has been overwritten by then.
    return view.plot.Width() > 0 && view.plot.Height() > 0 && view.shown.Width() > 0 &&
           view.shown.Height() > 0;
}

void ModePreview::Paint(const DRAWITEMSTRUCT* item) {
    if (item == nullptr) return;
    const RECT& r = item->rcItem;
    control_.PaintInto(item->hDC, r.right - r.left, r.bottom - r.top, IsMetric());
}

void ModePreview::DiscardThumbnail() {
    ++discarded_;
    control_.DiscardThumbnail();
}

}  // namespace klv
