/*
 * Draws the selected job's page into an off-screen bitmap, adds rulers, and copies the result to
 * the control; the zoom text goes on the parent window. A paint first fixes the plot rectangle,
 * the zoom rectangle and the job's display transform, and then either renders the page or loads
 * its thumbnail file. Clicks and progress drawing work from what that paint left behind: plot_,
 * lastField_, the back bitmap and the job's transform. A zoom click stores a new rectangle,
 * deletes the thumbnail and invalidates the window, so the next paint has to render again.
 */
#include "Control/panel/preview/win/PreviewControl.h"

#include <commctrl.h>

#include <algorithm>

#include "Control/jobs/processor/PJP.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/preview/win/Ruler.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/PrintJob.h"
#include "common/framework/AnsiText.h"
#include "common/framework/win/Dib.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {

namespace {

constexpr uint32_t kStrZoom = 2146;
constexpr uint32_t kStrUnrecognizedData = 2281;
constexpr int kLoadedTextChars = 128;
// Windows identifies a subclass by procedure and id together, so attaching and removing must use
// the same pair.
constexpr UINT_PTR kMouseSubclassId = 0x7611;
constexpr int32_t kQueueRunning = 1;
// The zoom text: Arial 13 in blue on the page's light grey, 30 pixels right
// of the control's left edge and 1 below its bottom.
constexpr int kZoomFontHeight = 13;
constexpr COLORREF kZoomTextColour = RGB(0, 0, 0xFF);
constexpr int kZoomTextRight = 30;
constexpr int kZoomTextDown = 1;
// A rotary job's centre line.
constexpr COLORREF kCentreLineColour = RGB(0xC0, 0xC0, 0);
constexpr COLORREF kTextBlack = RGB(0, 0, 0);
constexpr uint32_t kBitsPerPixel = 32;

RECT ToRect(const JobRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// wchar_t is 16 bits on Windows, so the characters are viewed in place. The pointer is valid only
// while the string lives; a temporary passed here lasts to the end of the calling expression.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string LocalText(uint32_t id) {
    wchar_t text[kLoadedTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kLoadedTextChars);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

}  // namespace

PreviewControl::PreviewControl(const PreviewRefs& refs) : refs_(refs) {
    // The negative height asks for a character height of 13 pixels rather than a cell height that
    // includes leading.
    zoomFont_ =
        ::CreateFontW(-kZoomFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
}

PreviewControl::~PreviewControl() {
    // The subclass holds a raw pointer to this object, so it has to go before the object does.
    if (window_ != nullptr) ::RemoveWindowSubclass(window_, MouseProc, kMouseSubclassId);
    FreeBuffers();
}

// Can be called repeatedly, because each handle is nulled once released. A later paint builds a
// new back bitmap through EnsureBack, while the zoom text then falls back to the stock GUI font.
void PreviewControl::FreeBuffers() {
    FreeBack();
    if (zoomFont_ != nullptr) ::DeleteObject(zoomFont_);
    zoomFont_ = nullptr;
}

void PreviewControl::Attach(HWND control) {
    window_ = control;
    // The class's background brush is shared by every static control of the
    // process, so the control paints its own background instead.
    ::SetWindowSubclass(control, MouseProc, kMouseSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK PreviewControl::MouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    auto* control = reinterpret_cast<PreviewControl*>(self);
    switch (message) {
    case WM_NCHITTEST: return HTCLIENT;  // a static control lets clicks through otherwise
    // Returning TRUE ends the cursor handling here; passing the message on would let the default
    // processing set another cursor.
    case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS)); return TRUE;
    case WM_LBUTTONDOWN:
        // Mouse coordinates are signed 16-bit values: 0xFFFF must become -1, not 65535.
        control->ZoomIn({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_RBUTTONDOWN:
        control->ZoomOut({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    default: break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

JobPoint PreviewControl::Field(PrintJob* job) const {
    ViewMachineFacts facts;
    if (refs_.machine != nullptr) facts = refs_.machine->Facts();
    return PreviewFieldSize(facts.machineThreadRunning, {facts.fieldWidth, facts.fieldHeight}, job);
}

// Both conditions matter: while one job runs the user may select another, and that one is painted
// like any idle job.
bool PreviewControl::Running() const {
    return refs_.queue->GetMode() == kQueueRunning && refs_.queue->SelectionIsActive();
}

std::u16string PreviewControl::InfoFile() const {
    return refs_.queue->GetInfoFileName(refs_.queue->GetSelectedIndex());
}

// Keeps the back bitmap while the size is unchanged and replaces it otherwise. On failure nothing
// is left half built: bitmap, device context and canvas are all cleared, and the caller must not
// draw.
bool PreviewControl::EnsureBack(HDC reference, int width, int height) {
    if (back_ != nullptr && canvas_.width == width && canvas_.height == height) return true;
    FreeBack();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the canvas
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    back_ = ::CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    backDc_ = ::CreateCompatibleDC(reference);
    if (back_ == nullptr || backDc_ == nullptr || bits == nullptr) {
        FreeBack();
        return false;
    }
    backOld_ = ::SelectObject(backDc_, back_);
    // The canvas writes straight into the pixels GDI draws on, which is why GdiFlush precedes
    // direct pixel access elsewhere. A 32-bit row needs no padding (5 pixels take 20 bytes,
    // already a multiple of 4), so each row is exactly width pixels long.
    canvas_ = {static_cast<uint32_t*>(bits), width, height, width};
    return true;
}

void PreviewControl::FreeBack() {
    if (backDc_ != nullptr) {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        if (backOld_ != nullptr) ::SelectObject(backDc_, backOld_);
        ::DeleteDC(backDc_);
    }
    if (back_ != nullptr) ::DeleteObject(back_);
    backDc_ = nullptr;
    back_ = nullptr;
    backOld_ = nullptr;
    // The pixel pointer dies with the bitmap, so the canvas must not outlive it.
    canvas_ = {};
}

void PreviewControl::Paint(const DRAWITEMSTRUCT* item, bool metric) {
    PaintInto(item->hDC, item->rcItem.right - item->rcItem.left, item->rcItem.bottom - item->rcItem.top,
              metric);
}

void PreviewControl::PaintInto(HDC dc, int width, int height, bool metric) {
    if (!EnsureBack(dc, width, height)) return;
    FillCanvasRect(canvas_, {0, 0, width, height}, CanvasColor(kDarkDialogColour));
    // With an empty queue the plot stays an empty rectangle, which no click can hit.
    plot_ = {};
    fromThumbnail_ = false;
    JobQueue& queue = *refs_.queue;
    if (!queue.IsEmpty()) {
        PrintJob* job = queue.GetSelectedJob();
        const JobPoint field = Field(job);
        plot_ = PreviewPlotRect(width, height, field);
        const bool fieldChanged = job->SetDisplayedAxes(field);
        JobRect zoom = job->GetZoomRect();
        bool measure = false;
        // A right edge of 0 counts as no zoom set. In that case, or when SetDisplayedAxes returns
        // true for this field, the old rectangle no longer applies and the whole field is shown.
        if (zoom.right == 0 || fieldChanged) {
            zoom = WholeField(field);
            job->SetZoomRect(zoom);
            measure = true;  // the content's extents are measured while drawing
        }
        // Must precede the rulers and centre line below, which read this transform, as do later
        // clicks.
        job->SetDisplayTransform(plot_, zoom, field);
        // Three sources for the picture: a running job is rendered with its progress, a fresh
        // whole-field view is rendered and measured, and otherwise the thumbnail is tried. If the
        // thumbnail cannot be drawn, a plain render replaces it and writes a new file when it
        // succeeds.
        if (Running()) {
            RenderJob(*job, true, false, field);
        } else if (measure) {
            RenderJob(*job, false, true, field);
        } else {
            ::GdiFlush();
            const RECT plot = ToRect(plot_);
            fromThumbnail_ = DrawBitmapFile(backDc_, plot, Wide(job->GetThumbnailName(-1)), false) != 0;
            if (!fromThumbnail_) RenderJob(*job, false, false, field);
        }
        const DisplayTransform& t = job->GetDisplayTransform();
        Ruler ruler(backDc_, ToRect(plot_), metric);
        ruler.Draw(ToRect(t.Shown()), t.XScale(), t.YScale(), job->GetStepsPerInchX(),
                   job->GetStepsPerInchY());
        ruler.DrawUnitsLabel();
        // The centre line comes after RenderJob has saved the thumbnail, so it is not in the file
        // and is drawn again at each paint.
        if (job->GetFixture() == kFixtureRotary) {
            const JobRect& shown = t.Shown();
            const int64_t shownHeight =
                shown.bottom == 0 ? field.y : static_cast<int64_t>(shown.bottom) - shown.top;
            const int64_t middle = field.y / 2;
            // The line appears only when the field's middle lies in the shown part. For example,
            // with a field height of 6000, rows 2000 to 5000 shown and a plot 300 pixels high, the
            // middle is 3000 and the line lands (3000 - 2000) * 300 / 3000 = 100 pixels below the
            // plot's top.
            if (shownHeight != 0 && middle >= shown.top && middle <= shown.top + shownHeight) {
                const int y =
                    plot_.top + static_cast<int>((middle - shown.top) * t.PlotHeight() / shownHeight);
                const HPEN pen = ::CreatePen(PS_SOLID, 1, kCentreLineColour);
                const HGDIOBJ old = ::SelectObject(backDc_, pen);
                ::MoveToEx(backDc_, plot_.left, y, nullptr);
                ::LineTo(backDc_, plot_.right, y);
                ::SelectObject(backDc_, old);
                ::DeleteObject(pen);
            }
        }
        DrawZoomText(*job);
        // Zoom clicks use this field instead of asking the machine again, so they match the
        // picture on screen.
        lastField_ = field;
    }
    ::GdiFlush();
    ::BitBlt(dc, 0, 0, width, height, backDc_, 0, 0, SRCCOPY);
}

// Renders into the canvas and, on success, stores what later paints reuse. Unrecognized data gives
// a white plot with a message; any result other than Drawn saves neither thumbnail nor zoom, so
// the next paint tries again.
void PreviewControl::RenderJob(PrintJob& job, bool progress, bool measure, const JobPoint& field) {
    std::string path;
    ToAnsiString(path, job.GetPrintFile());
    // The reader is looked up through a pointer to a pointer at each use, so a change of reader is
    // noticed without telling this object.
    PJP* display = refs_.displayProcessor != nullptr ? *refs_.displayProcessor : nullptr;
    ContentExtents extents;
    ::GdiFlush();
    // An offset of -1 means no progress is drawn; a null extents pointer means nothing is
    // measured.
    lastRender_ =
        renderer_.RenderPage(canvas_, path, job, display != nullptr ? display->PowerTable() : nullptr,
                             progress ? progressOffset_ : -1, measure ? &extents : nullptr);
    if (lastRender_ == PageRender::Unrecognized) {
        FillCanvasRect(canvas_, plot_, kCanvasWhite);
        const std::u16string text = LocalText(kStrUnrecognizedData);
        RECT plot = ToRect(plot_);
        const HGDIOBJ old = ::SelectObject(backDc_, ::GetStockObject(SYSTEM_FONT));
        ::SetTextColor(backDc_, kTextBlack);
        ::SetBkMode(backDc_, TRANSPARENT);
        ::DrawTextW(backDc_, Wide(text), -1, &plot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SelectObject(backDc_, old);
        return;
    }
    if (lastRender_ != PageRender::Drawn) return;
    const std::u16string info = InfoFile();
    if (measure) {
        job.SetOptimalZoomRect(extents.OptimalZoom(job.GetStepsPerInchX(), job.GetStepsPerInchY(), field));
        job.SaveOptimalZoomRect(info);
    }
    // A picture with progress depends on the current offset, so it is never kept as the page's
    // thumbnail.
    if (!progress) {
        ::GdiFlush();
        SaveWindowBitmap(backDc_, ToRect(plot_), Wide(job.GetThumbnailName(-1)));
        job.SaveDisplayedAxes(info);
    }
}

void PreviewControl::DrawZoomText(const PrintJob& job) {
    // Set before the window checks, so LastZoomText is current even when there is no parent to
    // draw on.
    zoomText_ = ZoomText(LocalText(kStrZoom), job.GetDisplayTransform().ZoomPerMille());
    const HWND parent = window_ != nullptr ? ::GetParent(window_) : nullptr;
    if (parent == nullptr) return;
    RECT control = {};
    ::GetWindowRect(window_, &control);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&control), 2);
    const HDC dc = ::GetDC(parent);
    if (dc == nullptr) return;
    // Erases the previous text by its remembered rectangle; at the first call that is empty and
    // nothing is filled.
    const HBRUSH light = ::CreateSolidBrush(kLightDialogColour);
    if (light != nullptr) {
        ::FillRect(dc, &zoomTextRect_, light);
        ::DeleteObject(light);
    }
    const HGDIOBJ old =
        ::SelectObject(dc, zoomFont_ != nullptr ? zoomFont_ : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, kZoomTextColour);
    ::SetBkColor(dc, kLightDialogColour);
    ::SetBkMode(dc, OPAQUE);
    ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    const int x = control.left + kZoomTextRight, y = control.bottom + kZoomTextDown;
    ::TextOutW(dc, x, y, Wide(zoomText_), static_cast<int>(zoomText_.size()));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, Wide(zoomText_), static_cast<int>(zoomText_.size()), &size);
    // Remembered for the next erase; without it a shorter text would leave the tail of a longer
    // one behind.
    zoomTextRect_ = {x, y, x + size.cx, y + size.cy};
    ::SelectObject(dc, old);
    ::ReleaseDC(parent, dc);
}

void PreviewControl::DrawProgress(int64_t offset, const uint32_t (&powerTable)[kRasterLevels]) {
    // Stored even if nothing is drawn now, because a later paint of the running job renders up to
    // this offset.
    progressOffset_ = offset;
    PJP* display = refs_.displayProcessor != nullptr ? *refs_.displayProcessor : nullptr;
    // Needs the back bitmap of an earlier paint, since progress is added to that picture.
    if (display == nullptr || back_ == nullptr || !Running()) return;
    PrintJob* job = refs_.queue->GetSelectedJob();
    if (redraw_) {
        redraw_ = false;
        renderer_.RefreshPalette(*job, powerTable);
    }
    ::GdiFlush();
    if (!renderer_.DrawProgress(canvas_, *display, *job, powerTable, offset) || window_ == nullptr) return;
    // Only the plot is copied, so the rulers on screen stay as the last paint left them.
    const HDC dc = ::GetDC(window_);
    if (dc == nullptr) return;
    ::BitBlt(dc, plot_.left, plot_.top, plot_.right - plot_.left, plot_.bottom - plot_.top, backDc_,
             plot_.left, plot_.top, SRCCOPY);
    ::ReleaseDC(window_, dc);
}

// Reader and renderer go back together, and redraw_ makes the next DrawProgress refresh the
// palette before it draws.
void PreviewControl::RewindTokens() {
    PJP* display = refs_.displayProcessor != nullptr ? *refs_.displayProcessor : nullptr;
    if (display != nullptr) display->SeekRecord(0);
    renderer_.Restart();
    redraw_ = true;
}

void PreviewControl::DiscardThumbnail() {
    JobQueue& queue = *refs_.queue;
    // In running mode the active job is taken, even if another job is selected.
    PrintJob* job = queue.GetMode() == kQueueRunning ? queue.GetActiveJob() : queue.GetSelectedJob();
    if (job != nullptr) ::DeleteFileW(Wide(job->GetThumbnailName(-1)));
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

// The thumbnail has to be deleted here: PaintInto shows whichever file loads and would otherwise
// bring back the old zoom.
void PreviewControl::ZoomChanged(PrintJob& job, const JobRect& zoom) {
    job.SetZoomRect(zoom);
    job.SaveZoomRect(InfoFile());
    ::DeleteFileW(Wide(job.GetThumbnailName(-1)));
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

// Zooms in two stages: from the whole field to the measured content, and from there around the
// clicked point.
void PreviewControl::ZoomIn(POINT click) {
    JobQueue& queue = *refs_.queue;
    const RECT plot = ToRect(plot_);
    if (queue.IsEmpty() || !::PtInRect(&plot, click)) return;
    PrintJob* job = queue.GetSelectedJob();
    if (job->GetFixture() == kFixtureRotary) return;  // a rotary job does not zoom in
    const DisplayTransform& t = job->GetDisplayTransform();
    const JobRect shown = t.Shown();
    const JobPoint field = lastField_;
    // At least 1, so a job reporting zero steps per pixel cannot upset the raster calculations
    // below.
    const int32_t stepsPerPixel = std::max(job->GetStepsPerPixelX(), 1);
    const JobRect optimal = job->GetOptimalZoomRect();
    if (SameRect(shown, WholeField(field)) && optimal.right > optimal.left && optimal.bottom > optimal.top) {
        // The first click: to the content, grown to the field's proportions.
        JobRect candidate = GrowToFieldProportions(optimal, field);
        // If the content already fills the field, this step would change nothing, so the click
        // zooms around its point instead.
        if (!SameRect(candidate, shown)) {
            const JobRect grown = GrowToOneRasterPixel(candidate, t.PlotWidth(), stepsPerPixel, field);
            if (!SameRect(grown, candidate)) {
                job->SetOptimalZoomRect(grown);
                job->SaveOptimalZoomRect(InfoFile());
            }
            ZoomChanged(*job, grown);
            return;
        }
    }
    const JobPoint offset = t.WindowToSteps(click.x, click.y);
    // WindowToSteps gives an offset within the shown part, so its corner is added: a left edge of
    // 2000 and an offset of 500 give 2500.
    const JobRect zoom = ZoomInAround(shown, {shown.left + offset.x, shown.top + offset.y});
    // The new rectangle is tried on a separate transform, so a refused zoom leaves the job
    // untouched.
    DisplayTransform probe;
    probe.Set(t.Plot(), zoom, field, stepsPerPixel);
    if (probe.RasterPixelsPerScreenPixel() < 1) return;  // never below one raster pixel per screen pixel
    ZoomChanged(*job, zoom);
}

// Unlike ZoomIn this has no rotary exception and no raster limit.
void PreviewControl::ZoomOut(POINT click) {
    JobQueue& queue = *refs_.queue;
    const RECT plot = ToRect(plot_);
    if (queue.IsEmpty() || !::PtInRect(&plot, click)) return;
    PrintJob* job = queue.GetSelectedJob();
    const DisplayTransform& t = job->GetDisplayTransform();
    const JobPoint offset = t.WindowToSteps(click.x, click.y);
    const JobRect shown = t.Shown();
    ZoomChanged(*job, ZoomOutAround(shown, {shown.left + offset.x, shown.top + offset.y}, lastField_));
}

}  // namespace klv
