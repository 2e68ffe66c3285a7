#pragma once
// The main view's preview area as the view modes see it: the plot area with
// the engraving field's proportions inside the control less a 30-pixel band
// at the top and the left, showing the job's zoom rectangle (or the whole
// field). It paints the dark control and the white plot area.
#include <windows.h>

#include "Control/panel/view/win/ViewMachine.h"
#include "Control/panel/view/win/ViewModeHost.h"

namespace klv {

class JobQueue;

class PlainPreview final : public PreviewSurface {
public:
    PlainPreview(ViewMachine*& machine, JobQueue*& queue) : machine_(machine), queue_(queue) {}
    void Attach(HWND window) { window_ = window; }

    HWND Window() const override { return window_; }
    bool Plot(PlotView& view) const override;
    void Paint(const DRAWITEMSTRUCT* item) override;
    void DiscardThumbnail() override;
    int Discarded() const { return discarded_; }

    // The field the preview shows (page units).
    ViewPoint FieldSize() const;

private:
    HWND window_ = nullptr;
    ViewMachine*& machine_;
    JobQueue*& queue_;
    int discarded_ = 0;
};

// The plot area inside a control of the size for a field of the size.
ViewRect PlotRectangle(int32_t controlWidth, int32_t controlHeight, ViewPoint field);

}  // namespace klv
