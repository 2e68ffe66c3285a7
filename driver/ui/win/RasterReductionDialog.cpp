// The driver's raster block reduction dialog: the width in inches, a scroll
// bar of mils and a preview of four bars narrowed by the width. The edit holds
// the value being edited; only Apply writes the record.
#include <algorithm>
#include <string>

#include "common/settings/ReductionWidth.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrintModeDialogIds.h"
#include "driver/ui/win/PrintModeDialogs.h"

namespace klv {
namespace raster_reduction_detail {

// OnScroll casts the scroll bar's code straight to ScrollMove, so the numbers have to agree.
static_assert(SB_LINELEFT == static_cast<int>(ScrollMove::LineUp) &&
              SB_PAGERIGHT == static_cast<int>(ScrollMove::PageDown) &&
              SB_ENDSCROLL == static_cast<int>(ScrollMove::EndScroll));

// One more than the edit's characters, for the terminating NUL.
constexpr int kWidthTextCapacity = kReductionEditChars + 1;
constexpr uint16_t kHeaderText = 20098, kApplyText = 20204, kCloseText = 20205;

// A memory device context with a bitmap of the given size selected, freed
// in the reverse order.
class MemoryBitmap {
public:
    // The bitmap is made compatible with the target context, not with the new memory one: that
    // starts with a monochrome bitmap and would yield another. Either creation may fail, and old_
    // is set only when both succeeded and the selection did too.
    MemoryBitmap(HDC screen, int width, int height)
        : dc_(CreateCompatibleDC(screen))
        , bitmap_(CreateCompatibleBitmap(screen, width, height)) {
        if (dc_ != nullptr && bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
    }
    ~MemoryBitmap() {
        // A bitmap cannot be deleted while it is selected, so the former one is put back first.
        if (old_ != nullptr) SelectObject(dc_, old_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    bool Ready() const { return old_ != nullptr; }
    HDC Dc() const { return dc_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

// The edit is the only store of the value in progress: scrolling, drawing and Apply each read it
// again through here, so no second copy can drift from what is shown.
uint32_t ReadWidth(HWND dialog) {
    wchar_t text[kWidthTextCapacity] = {};
    GetDlgItemTextW(dialog, IDC_RR_WIDTH, text, kWidthTextCapacity);
    return ParseReductionInches(reinterpret_cast<const char16_t*>(text));
}

// Brings edit, scroll bar and preview to one width. The text goes first because the preview reads
// it back when it paints. The preview is invalidated without erasing, since DrawPreview covers its
// whole area.
void ShowWidth(HWND dialog, uint32_t mils) {
    const std::u16string text = ReductionInchText(mils);
    SetItemTextIfChanged(dialog, IDC_RR_WIDTH, reinterpret_cast<const wchar_t*>(text.c_str()));
    SetScrollPos(GetDlgItem(dialog, IDC_RR_BAR), SB_CTL, static_cast<int>(mils), TRUE);
    InvalidateRect(GetDlgItem(dialog, IDC_RR_PREVIEW), nullptr, FALSE);
}

// Leaving the edit, or Enter: the typed width is taken and shown in its form.
void TakeTypedWidth(HWND dialog) {
    ShowWidth(dialog, ReadWidth(dialog));
    EnableItem(dialog, IDC_PM_APPLY, true);
}

void InitDialog(HWND dialog, const PrinterInfo& info) {
    const int32_t language = info.record.LanguageOffset;
    SetItemLanguageText(dialog, IDC_RR_HEADER, kHeaderText, language);
    SetItemLanguageText(dialog, IDC_PM_APPLY, kApplyText, language);
    SetItemLanguageText(dialog, IDCANCEL, kCloseText, language);
    SetScrollRange(GetDlgItem(dialog, IDC_RR_BAR), SB_CTL, 0, kMaxReductionMils, FALSE);
    // A larger width in the record is shown as the maximum; the record itself keeps its value
    // until Apply.
    ShowWidth(dialog, std::min(info.record.ReductionWidth, kMaxReductionMils));
}

// Draws white ground and black bars off screen and copies the finished picture in one step, so
// repainting does not flicker. Without a canvas nothing is drawn.
void DrawPreview(HWND dialog, const DRAWITEMSTRUCT& item) {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    MemoryBitmap canvas(item.hDC, width, height);
    if (!canvas.Ready()) return;
    const RECT all = {0, 0, width, height};
    FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Read from the edit, so a repaint during typing shows the width typed so far.
    const uint32_t mils = ReadWidth(dialog);
    for (int i = 0; i < kReductionPreviewBars; ++i) {
        const PreviewBar bar = ReductionPreviewBar(i, mils);
        // FillRect leaves out the right and bottom edges: a bar with left 10 and width 5 covers
        // columns 10 to 14.
        const RECT rect = {bar.left, 0, bar.left + bar.width, height};
        FillRect(canvas.Dc(), &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, canvas.Dc(), 0, 0, SRCCOPY);
}

void OnScroll(HWND dialog, WPARAM wParam) {
    const auto code = static_cast<ScrollMove>(LOWORD(wParam));
    // This code only reports that the scrolling has ended and carries no move, so it must not turn
    // Apply on.
    if (code == ScrollMove::EndScroll) return;
    ShowWidth(dialog, ScrollReductionWidth(ReadWidth(dialog), code, HIWORD(wParam)));
    EnableItem(dialog, IDC_PM_APPLY, true);
}

void OnCommand(HWND dialog, PrinterInfo& info, int id, int code) {
    switch (id) {
    case IDC_RR_WIDTH:
        if (code == EN_KILLFOCUS) TakeTypedWidth(dialog);
        return;
    // Handled without EndDialog, so Enter takes the width and leaves the dialog open.
    case IDOK: TakeTypedWidth(dialog); return;  // Enter in the edit
    case IDC_PM_APPLY:
        if (code == BN_CLICKED) {
            info.record.ReductionWidth = ReadWidth(dialog);
            EnableItem(dialog, IDC_PM_APPLY, false);
        }
        return;
    case IDCANCEL: EndDialog(dialog, kPrintModeDialogClosed); return;
    default: return;
    }
}

INT_PTR CALLBACK RasterReductionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before InitDialog, so that messages its calls send back to the dialog already
        // find the record.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        InitDialog(dialog, *reinterpret_cast<PrinterInfo*>(lParam));
        return TRUE;
    }
    auto* info = reinterpret_cast<PrinterInfo*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    // Messages sent before WM_INITDIALOG arrive while the user data is still null.
    if (info == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND: OnCommand(dialog, *info, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HSCROLL:
        // The bar is told by its window handle, as scroll messages carry no control id.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_RR_BAR)) OnScroll(dialog, wParam);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlID != IDC_RR_PREVIEW) return FALSE;
        DrawPreview(dialog, *item);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace raster_reduction_detail

INT_PTR ShowRasterReductionDialog(HWND parent, PrinterInfo* info) {
    if (info == nullptr) return 0;
    const INT_PTR result =
        DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_RASTER_REDUCTION), parent,
                        raster_reduction_detail::RasterReductionDlgProc, reinterpret_cast<LPARAM>(info));
    // DialogBoxParamW gives -1 when the dialog cannot be created; callers get 0 for that, as for a
    // missing sheet state.
    return result > 0 ? result : 0;
}

}  // namespace klv
