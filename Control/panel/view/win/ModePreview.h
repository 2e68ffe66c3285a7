#pragma once
// The job preview as the Focus and Relocate views use it: the plot area and
// the page rectangle it shows as the last paint placed them, the page drawn
// into the modes' off-screen bitmap, and the thumbnail dropped when the job
// moved.
#include <windows.h>

#include "Control/panel/view/win/ViewModeHost.h"

namespace klv {

class JobQueue;
class PreviewControl;

class ModePreview final : public PreviewSurface {
public:
    ModePreview(PreviewControl& control, JobQueue* queue) : control_(control), queue_(queue) {}

    HWND Window() const override;
    bool Plot(PlotView& view) const override;
    void Paint(const DRAWITEMSTRUCT* item) override;
    void DiscardThumbnail() override;
    // How many times a mode dropped the thumbnail.
    int Discarded() const { return discarded_; }

private:
    PreviewControl& control_;
    JobQueue* queue_;
    int discarded_ = 0;
};

}  // namespace klv
