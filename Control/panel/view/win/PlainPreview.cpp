/*
 * Stands in for the full preview with plain rectangles. FieldSize picks the field from the machine
 * and the selected job, PlotRectangle fits it into the control, and Plot pairs that area with the
 * part of the page it shows. Paint asks Plot for the same geometry, so what is drawn and what the
 * modes calculate with agree. The machine and queue are references to the owner's pointers, so
 * each call sees their present values and tests them for null.
 */
#include "Control/panel/view/win/PlainPreview.h"

#include "Control/queue/JobQueue.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr int32_t kRulerBand = 30;  // pixels at the top and the left
constexpr COLORREF kPlainDark = RGB(0x72, 0x70, 0x70);

}  // namespace

// Fits the field into the space beside the band and centres it there. A 430 x 330 control leaves
// 400 x 300; a 2000 x 1000 field has ratio 2, above 400 / 300, so the full width is used: height
// 200, top (330 - 200 + 30) / 2 = 80, giving {30, 80, 430, 280}. Sizes without room give an empty
// rectangle, which also keeps the divisions from meeting zero.
ViewRect PlotRectangle(int32_t width, int32_t height, ViewPoint field) {
    if (field.x <= 0 || field.y <= 0 || width <= kRulerBand || height <= kRulerBand) return {};
    const double ratio = static_cast<double>(field.x) / field.y;
    const int32_t freeWidth = width - kRulerBand, freeHeight = height - kRulerBand;
    if (static_cast<double>(freeWidth) / freeHeight > ratio) {
        const int32_t plotWidth = static_cast<int32_t>(ratio * freeHeight);
        const int32_t left = (width - plotWidth + kRulerBand) / 2;
        return {left, kRulerBand, left + plotWidth, kRulerBand + freeHeight};
    }
    const int32_t plotHeight = static_cast<int32_t>(freeWidth / ratio);
    const int32_t top = (height - plotHeight + kRulerBand) / 2;
    return {kRulerBand, top, kRulerBand + freeWidth, top + plotHeight};
}

ViewPoint PlainPreview::FieldSize() const {
    FieldFacts f;
    if (machine_ != nullptr) {
        const ViewMachineFacts facts = machine_->Facts();
        // Without a running machine thread the machine's field sizes are left at their defaults.
        if (facts.machineThreadRunning) {
            f.engravingWidth = facts.fieldWidth;
            f.engravingHeight = facts.fieldHeight;
        }
    }
    if (queue_ != nullptr && !queue_->IsEmpty()) {
        const PrintJob* job = queue_->GetSelectedJob();
        f.hasJob = true;
        f.jobFieldWidth = job->GetMachineFieldWidth();
        f.jobFieldHeight = job->GetMachineFieldHeight();
        f.rotary = job->GetFixture() == kFixtureRotary;
    }
    return RelocationMaximum(f);
}

bool PlainPreview::Plot(PlotView& view) const {
    if (window_ == nullptr || queue_ == nullptr || queue_->IsEmpty()) return false;
    RECT client = {};
    ::GetClientRect(window_, &client);
    const ViewPoint field = FieldSize();
    view.plot = PlotRectangle(client.right, client.bottom, field);
    const JobRect zoom = queue_->GetSelectedJob()->GetZoomRect();
    // An empty or inverted zoom rectangle means no zoom, so the whole field is shown.
    view.shown = zoom.right > zoom.left && zoom.bottom > zoom.top
                     ? ViewRect{zoom.left, zoom.top, zoom.right, zoom.bottom}
                     : ViewRect{0, 0, field.x, field.y};
    return view.plot.Width() > 0 && view.plot.Height() > 0;
}

void PlainPreview::Paint(const DRAWITEMSTRUCT* item) {
    const HBRUSH dark = ::CreateSolidBrush(kPlainDark);
    ::FillRect(item->hDC, &item->rcItem,
               dark != nullptr ? dark : static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    if (dark != nullptr) ::DeleteObject(dark);
    PlotView view;
    if (!Plot(view)) return;
    // Plot answers in client coordinates, so the item's own origin is added before drawing.
    const RECT plot = {item->rcItem.left + view.plot.left, item->rcItem.top + view.plot.top,
                       item->rcItem.left + view.plot.right, item->rcItem.top + view.plot.bottom};
    ::FillRect(item->hDC, &plot, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void PlainPreview::DiscardThumbnail() {
    ++discarded_;
    // No erase is asked for, because Paint fills the whole item itself.
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace klv
