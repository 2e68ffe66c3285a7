#pragma once
// The job preview on the main view page (control 1011): the current page of
// the selected job as the engraver will burn it, inside a plot rectangle of
// the field's proportions with rulers along the top and left. A full render
// leaves a thumbnail bitmap of the page that later paints show while zoom and
// field are unchanged; a left click zooms in, a right click zooms out; while
// the selected job runs, the part already sent is drawn as it grows.
//
// Everything runs on the user-interface thread. The running job's display
// reader is a reader of its own over the job's stream; the machine thread's
// reader is never touched.
#include <windows.h>

#include <cstdint>
#include <string>

#include "Control/panel/preview/PreviewRender.h"

namespace klv {

class JobQueue;
class PJP;
class PrintJob;
class ViewMachine;

struct PreviewRefs {
    JobQueue* queue = nullptr;
    ViewMachine* machine = nullptr;          // field size and machine thread; may be null
    PJP* const* displayProcessor = nullptr;  // the running job's display reader, when there is one
};

class PreviewControl {
public:
    explicit PreviewControl(const PreviewRefs& refs);
    ~PreviewControl();
    PreviewControl(const PreviewControl&) = delete;
    PreviewControl& operator=(const PreviewControl&) = delete;

    // Subclasses the control for its mouse and gives it the dark background.
    void Attach(HWND control);
    HWND Window() const { return window_; }

    // Draws the whole control (the page's WM_DRAWITEM).
    void Paint(const DRAWITEMSTRUCT* item, bool metric);
    // Draws the control into `dc` (width x height from its top-left corner):
    // what Paint copies to the control, and what the view modes draw over.
    void PaintInto(HDC dc, int width, int height, bool metric);
    // Draws the running job from where the display reader stands up to the
    // offset of its page; only while the selected job is the running one.
    void DrawProgress(int64_t offset, const uint32_t (&powerTable)[kRasterLevels]);
    // The display reader back to its page start; the next progress drawing
    // starts again with pen 0.
    void RewindTokens();
    // Deletes the current page's thumbnail (of the running job while one
    // runs, else of the selected one) and repaints.
    void DiscardThumbnail();
    void FreeBuffers();

    // Zoom by a click at a point of the control (window pixels).
    void ZoomIn(POINT click);
    void ZoomOut(POINT click);

    // What the last paint used.
    const JobRect& PlotRect() const { return plot_; }
    const std::u16string& LastZoomText() const { return zoomText_; }
    PageRender LastRender() const { return lastRender_; }
    bool LastPaintFromThumbnail() const { return fromThumbnail_; }

private:
    static LRESULT CALLBACK MouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
    JobPoint Field(PrintJob* job) const;
    bool Running() const;
    // Renders the selected job's page into the back bitmap's plot.
    void RenderJob(PrintJob& job, bool progress, bool measure, const JobPoint& field);
    bool EnsureBack(HDC reference, int width, int height);
    void FreeBack();
    void DrawZoomText(const PrintJob& job);
    // Saves the zoom rectangle and drops the thumbnail after a zoom.
    void ZoomChanged(PrintJob& job, const JobRect& zoom);
    std::u16string InfoFile() const;

    PreviewRefs refs_;
    HWND window_ = nullptr;
    HFONT zoomFont_ = nullptr;
    PreviewRenderer renderer_;
    // The last paint, kept for the progress drawing: a 32-bit top-down DIB.
    HDC backDc_ = nullptr;
    HBITMAP back_ = nullptr;
    HGDIOBJ backOld_ = nullptr;
    PreviewCanvas canvas_;
    JobPoint lastField_ = {};
    JobRect plot_ = {};
    RECT zoomTextRect_ = {};
    int64_t progressOffset_ = 0;
    bool redraw_ = true;  // rebuild the palette before the next progress drawing
    std::u16string zoomText_;
    PageRender lastRender_ = PageRender::Unmapped;
    bool fromThumbnail_ = false;
};

}  // namespace klv
