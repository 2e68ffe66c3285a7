/*
 * Runs the job time estimate from the main view: a button starts or cancels it, a text shows the
 * time and a bar the progress. The queue's mode is the authority on whether an estimate is
 * running; this class keeps just the last progress and whether the queue was paused on entry.
 * Commands go to the control panel as messages, and progress comes back through SetEstimate, which
 * also resets the button and bar once the queue has left the estimating mode. Anchor must run
 * before the other methods, because it finds the controls they use.
 */
#include "Control/panel/view/win/ViewModeEstimate.h"

#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/view/EstimateDisplay.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr int kEstimateIndex = 2;
constexpr uint32_t kStrCancel = 2047;
constexpr uint32_t kStrEstimateCaption = 2229;  // "Estimated Job Completion Time"
constexpr uint32_t kStrEstimateStart = 2230;    // "Start"
constexpr int kEstimateCaptionChars = 32;
constexpr int kEstimateTextChars = 64;
constexpr WPARAM kEstimatePauseKey = 25;
constexpr int kEstimateAnchorRight = 3;
constexpr int kEstimateAnchorTop = 0;
constexpr COLORREF kEstimateLight = RGB(0xE2, 0xE2, 0xE2);
constexpr COLORREF kEstimateGreen = RGB(0, 0xFF, 0);
constexpr COLORREF kEstimateBlue = RGB(0, 0, 0xFF);  // COLORREF 0xFF0000

// Loads a text of at most chars characters, capped at the 64-character buffer. The buffer starts
// zeroed, so a load that writes nothing gives an empty string.
std::wstring EstimateString(uint32_t id, int chars) {
    wchar_t text[kEstimateTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, chars < kEstimateTextChars ? chars : kEstimateTextChars);
    return text;
}

}  // namespace

ViewModeEstimate::ViewModeEstimate(ViewModeHost& host) : ViewMode(kEstimateIndex), host_(host) {}

int32_t ViewModeEstimate::QueueMode() const {
    JobQueue* queue = host_.Queue();
    // A missing queue counts as idle, which spares the callers a null test.
    return queue != nullptr ? queue->GetMode() : kViewQueueIdle;
}

void ViewModeEstimate::Anchor(HWND page, const RECT& sheetRect) {
    Attach(page);
    caption_ = ::GetDlgItem(page, IDC_VIEW_ESTIMATE_CAPTION);
    time_ = ::GetDlgItem(page, IDC_VIEW_ESTIMATE_TIME);
    bar_ = ::GetDlgItem(page, IDC_VIEW_ESTIMATE_BAR);
    ::SetWindowTextW(caption_, EstimateString(kStrEstimateCaption, kEstimateCaptionChars).c_str());
    start_.Attach(page, IDC_VIEW_ESTIMATE_START);
    start_.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    start_.SizeToBitmap();
    SetStartCaption(false);
    // A stock font, so nobody has to delete it.
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    const HWND anchored[] = {caption_, time_, start_.GetHandle(), bar_};
    // The count must match both the list above and anchors_, which Layout walks in full.
    for (int i = 0; i < 4; ++i) {
        ::SendMessageW(anchored[i], WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
        anchors_[i].SetWindow(anchored[i]);
        anchors_[i].Set(sheetRect, kEstimateAnchorRight, kEstimateAnchorTop);
    }
}

void ViewModeEstimate::Layout(HWND sheet, const RECT& rect) {
    for (const ControlAnchor& anchor : anchors_) anchor.Reposition(sheet, rect);
}

void ViewModeEstimate::SetStartCaption(bool cancel) {
    const std::wstring caption = EstimateString(cancel ? kStrCancel : kStrEstimateStart, kEstimateTextChars);
    // The caption is set twice: on the button object, and as the window's text. The repaint is
    // then requested explicitly.
    start_.SetCaptionText(caption.c_str());
    ::SetWindowTextW(start_.GetHandle(), caption.c_str());
    ::InvalidateRect(start_.GetHandle(), nullptr, FALSE);
}

// Shows the selected job's estimated time. With an empty queue the old text stays; when the
// selection is not the displayed job, the time is shown as for 0 ms.
void ViewModeEstimate::ShowTime() {
    JobQueue* queue = host_.Queue();
    if (queue == nullptr || queue->IsEmpty() || time_ == nullptr) return;
    uint32_t ms = 0;
    if (queue->SelectionIsDisplayed())
        ms = static_cast<uint32_t>(queue->GetDisplayedJob()->GetEstimatedTime());
    const std::u16string text = EstimateTimeText(ms);
    wchar_t shown[kEstimateTextChars] = {};
    ::GetWindowTextW(time_, shown, kEstimateTextChars);
    // Writing the text only when it differs avoids needless repaints during frequent updates. The
    // cast holds because wchar_t is 16 bits wide on Windows.
    if (text != reinterpret_cast<const char16_t*>(shown))
        ::SetWindowTextW(time_, reinterpret_cast<const wchar_t*>(text.c_str()));
}

// Takes the progress in thousandsths, limited to 0 .. kEstimatePerMille, so -5 is stored as 0. A
// call made when the queue is not estimating hides the bar and turns Cancel back into Start, which
// is how the controls recover after an estimate ends.
void ViewModeEstimate::SetEstimate(int32_t perMille) {
    ShowTime();
    progress_ = perMille < 0 ? 0 : perMille > kEstimatePerMille ? kEstimatePerMille : perMille;
    if (bar_ != nullptr) ::InvalidateRect(bar_, nullptr, FALSE);
    if (QueueMode() != kViewQueueEstimating) {
        ::ShowWindow(bar_, SW_HIDE);
        SetStartCaption(false);
    }
}

// Repeats the last progress, so a job change renews the time and checks the queue's mode again.
void ViewModeEstimate::Refresh() { SetEstimate(progress_); }

void ViewModeEstimate::Activate() {
    // The bar is left out, as it appears when an estimate is started.
    for (HWND control : {caption_, time_, start_.GetHandle()}) ::ShowWindow(control, SW_SHOW);
    progress_ = 0;
    // Noted on entry because an estimate changes the queue's mode; Deactivate needs the earlier
    // one.
    wasPaused_ = QueueMode() == kViewQueuePaused;
    ShowTime();
}

void ViewModeEstimate::Deactivate() {
    // Leaving the mode stops a running estimate. This comes before the paused mode is put back
    // below, so that the restored mode is the last one set here.
    if (QueueMode() == kViewQueueEstimating) host_.Machine().SendToPanel(kMsgRunEvent, kEstimatePauseKey, 0);
    for (HWND control : {caption_, time_, start_.GetHandle(), bar_}) ::ShowWindow(control, SW_HIDE);
    // The estimate borrowed the queue from a paused job: give it back paused.
    if (wasPaused_ && host_.Queue() != nullptr) host_.Queue()->SetMode(kViewQueuePaused);
    wasPaused_ = false;
}

INT_PTR ViewModeEstimate::OnCommand(WPARAM command, HWND) {
    if (LOWORD(command) != IDC_VIEW_ESTIMATE_START) return 0;
    // Other notifications from the button are claimed without any action.
    if (HIWORD(command) != BN_CLICKED) return 1;
    // One button does both jobs, and the queue's mode decides which, not the caption.
    if (QueueMode() == kViewQueueEstimating) {
        host_.Machine().SendToPanel(kMsgRunEvent, kEstimatePauseKey, 0);
        SetStartCaption(false);
        ::ShowWindow(bar_, SW_HIDE);
        return 1;
    }
    host_.Machine().SendToPanel(kMsgStartEstimate, 0, 0);
    // The controls switch at once, without waiting for the queue to change mode. If it is not
    // estimating at the next SetEstimate, that call switches them back.
    SetStartCaption(true);
    ::SetWindowTextW(time_, L"0:00:00");
    progress_ = 0;
    ::ShowWindow(bar_, SW_SHOW);
    ::InvalidateRect(bar_, nullptr, FALSE);
    return 1;
}

// The background colour fills the text cells and the returned brush the rest of the control, so
// the two must match. Both brushes are shared or stock and must not be deleted.
HBRUSH ViewModeEstimate::OnCtlColorStatic(HDC dc, HWND control) {
    if (control == caption_) {
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkColor(dc, kEstimateLight);
        return GetLightBrush();
    }
    if (control == time_) {
        ::SetTextColor(dc, kEstimateGreen);
        ::SetBkColor(dc, RGB(0, 0, 0));
        return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    }
    return nullptr;
}

// Draws the bar off screen and copies it in one step to avoid flicker. If the memory DC or bitmap
// cannot be made, it draws straight onto the item's DC.
void ViewModeEstimate::DrawBar(const DRAWITEMSTRUCT* item) const {
    const RECT r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    const HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(item->hDC, width, height) : nullptr;
    const HDC dc = bitmap != nullptr ? memory : item->hDC;
    // The old object is kept because GDI will not delete a bitmap that is still selected into a
    // DC.
    const HGDIOBJ old = bitmap != nullptr ? ::SelectObject(memory, bitmap) : nullptr;
    // The off-screen bitmap starts at 0, 0, while direct drawing needs the item's own offset.
    const RECT whole = bitmap != nullptr ? RECT{0, 0, width, height} : r;
    ::FillRect(dc, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::FrameRect(dc, &whole, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // Stays one pixel inside the frame. A fill edge of 0 or 1 leaves no width, and the test below
    // then skips it.
    const RECT fill = {whole.left + 1, whole.top + 1, whole.left + EstimateFillRight(width, progress_),
                       whole.bottom - 1};
    if (fill.right > fill.left) {
        const HBRUSH blue = ::CreateSolidBrush(kEstimateBlue);
        if (blue != nullptr) {
            ::FillRect(dc, &fill, blue);
            ::DeleteObject(blue);
        }
    }
    if (bitmap != nullptr) {
        ::BitBlt(item->hDC, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    // Outside the block above, since the DC may exist even when the bitmap could not be made.
    if (memory != nullptr) ::DeleteDC(memory);
}

INT_PTR ViewModeEstimate::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (item == nullptr) return 0;
    if (controlId == IDC_VIEW_ESTIMATE_BAR) {
        DrawBar(item);
        return 1;
    }
    if (controlId == IDC_VIEW_ESTIMATE_START) {
        start_.DrawItem(item, false);
        return 1;
    }
    return 0;
}

}  // namespace klv
