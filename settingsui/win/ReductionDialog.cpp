/*
 * Runs a modal editor for one width held by reference. The text of the edit control is the working
 * value: the slider and the preview are both derived from it, and each scroll step parses it,
 * moves it and writes it back through ShowWidth. The referenced width is written only by Apply, so
 * closing drops whatever was changed since the last Apply. The value returned to the caller tells
 * whether Apply was pressed at least once.
 */
#include "settingsui/win/ReductionDialog.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MemoryCanvas.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/settings/ReductionWidth.h"
#include "settingsui/win/PrintModeDialogIds.h"
#include "settingsui/win/SliderSkins.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace reduction_detail {

// OnHScroll casts the scroll code straight to ScrollMove, so the enumerators must keep the values
// of the Windows SB_ codes. A renumbered enum fails here instead of making the slider move
// wrongly.
static_assert(SB_LINELEFT == static_cast<int>(ScrollMove::LineUp) &&
              SB_PAGERIGHT == static_cast<int>(ScrollMove::PageDown) &&
              SB_THUMBTRACK == static_cast<int>(ScrollMove::ThumbTrack));

constexpr ButtonBitmaps kButtonBitmaps = {IDB_ZG_SMALL_NORMAL, IDB_ZG_SMALL_PRESSED, IDB_ZG_SMALL_HOVER, 0,
                                          IDB_ZG_SMALL_DISABLED};
// One more than the characters kept, for the terminating null that GetDlgItemTextW writes.
constexpr int kWidthTextCapacity = kReductionEditChars + 1;

}  // namespace reduction_detail

INT_PTR ReductionDialog::Show(HWND owner) {
    // An LPARAM carries no type, so the pointer is made a Dlg* before it is cast.
    const INT_PTR result =
        ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_ZG_REDUCTION), owner,
                          &DialogProcedure, reinterpret_cast<LPARAM>(static_cast<Dlg*>(this)));
    // DialogBoxParamW returns 0 or -1 when the dialog can't be created; both become "unchanged"
    // here.
    return result == kDialogApplied ? kDialogApplied : kDialogUnchanged;
}

INT_PTR ReductionDialog::OnInitDialog(WPARAM, LPARAM) {
    using namespace reduction_detail;
    const HWND d = GetHandle();
    header_.Attach(d, IDC_ZG_HEADER);
    header_.SetNormalParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetPressedParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetHoverParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetDisabledParts(IDB_ZG_HEADER_LEFT, IDB_ZG_HEADER_RIGHT, IDB_ZG_HEADER_MIDDLE, 0);
    header_.SetCaption(IDS_PMD_REDUCTION_CAPTION, nullptr);
    header_.SizeToBitmap();
    frame_.Attach(d, header_.GetHandle());

    ::SendDlgItemMessageW(d, IDC_RD_WIDTH, WM_SETFONT,
                          reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), FALSE);
    slider_.Body().Attach(d, IDC_RD_SLIDER);
    SkinHorizontalSlider(slider_);
    // The range has to be in place before ShowWidth sets the first position.
    SliderSetRange(slider_.Window(), 0, kMaxReductionMils);
    ShowWidth(width_);

    for (auto [button, id, caption] :
         {std::tuple{&apply_, IDC_ZG_APPLY, IDS_ZG_APPLY}, std::tuple{&close_, IDCANCEL, IDS_PMD_CLOSE}}) {
        button->Attach(d, id);
        button->SetBitmaps(kButtonBitmaps);
        button->SetCaption(caption, nullptr);
        button->SizeToBitmap();
    }
    ::EnableWindow(apply_.GetHandle(), FALSE);
    return 1;
}

uint32_t ReductionDialog::ReadWidth() const {
    using namespace reduction_detail;
    wchar_t text[kWidthTextCapacity] = {};
    ::GetDlgItemTextW(GetHandle(), IDC_RD_WIDTH, text, kWidthTextCapacity);
    // The cast holds because wchar_t is 16 bits wide on Windows. Text longer than the buffer has
    // been cut before it is parsed.
    return ParseReductionInches(reinterpret_cast<const char16_t*>(text));
}

void ReductionDialog::ShowWidth(uint32_t mils) {
    const std::u16string text = ReductionInchText(mils);
    ::SetDlgItemTextW(GetHandle(), IDC_RD_WIDTH, std::wstring(text.begin(), text.end()).c_str());
    // The cap is applied while the value is still unsigned, so a huge width puts the thumb at the
    // right end rather than turning negative in the cast. The text above is made from the uncapped
    // value.
    SliderSetPos(slider_.Window(), static_cast<int>(std::min(mils, kMaxReductionMils)));
    ::InvalidateRect(::GetDlgItem(GetHandle(), IDC_RD_PREVIEW), nullptr, FALSE);
}

void ReductionDialog::DrawPreview(const DRAWITEMSTRUCT& item) const {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    MemoryCanvas canvas(item.hDC, width, height);
    if (!canvas.Ready()) return;
    const RECT all = {0, 0, width, height};
    ::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The bars follow the edit's text, not width_, so a width not yet applied is already visible.
    const uint32_t mils = ReadWidth();
    for (int i = 0; i < kReductionPreviewBars; ++i) {
        const PreviewBar bar = ReductionPreviewBar(i, mils);
        const RECT rect = {bar.left, 0, bar.left + bar.width, height};
        ::FillRect(canvas.Dc(), &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    canvas.CopyTo(item.hDC, item.rcItem.left, item.rcItem.top);
}

INT_PTR ReductionDialog::OnHScroll(WPARAM wParam, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != slider_.Window()) return 0;
    // Each move starts from the text, not from the thumb. HIWORD holds the thumb position for the
    // drag codes.
    ShowWidth(ScrollReductionWidth(ReadWidth(), static_cast<ScrollMove>(LOWORD(wParam)), HIWORD(wParam)));
    ::EnableWindow(apply_.GetHandle(), TRUE);
    return 1;
}

INT_PTR ReductionDialog::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_RD_WIDTH:
        if (code == EN_KILLFOCUS) {
            // Parsing and showing again puts typed text into the standard form and brings the
            // slider and the preview into line with it.
            ShowWidth(ReadWidth());
            ::EnableWindow(apply_.GetHandle(), TRUE);
        }
        return 1;
    case IDC_ZG_APPLY:
        if (code == BN_CLICKED) {
            width_ = ReadWidth();
            ShowWidth(width_);
            applied_ = true;
            ::EnableWindow(apply_.GetHandle(), FALSE);
        }
        return 1;
    case IDCANCEL:
        // The message is posted, so the dialog closes after this handler has returned.
        if (code == BN_CLICKED) ::PostMessageW(GetHandle(), WM_CLOSE, 0, 0);
        return 1;
    default: return 0;
    }
}

INT_PTR ReductionDialog::OnClose(WPARAM) {
    ::EndDialog(GetHandle(), applied_ ? kDialogApplied : kDialogUnchanged);
    return 1;
}

INT_PTR ReductionDialog::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

INT_PTR ReductionDialog::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_ZG_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_ZG_APPLY: apply_.DrawItem(item, false); return 1;
    case IDCANCEL: close_.DrawItem(item, false); return 1;
    case IDC_RD_PREVIEW:
        if (item != nullptr) DrawPreview(*item);
        return 1;
    case IDC_RD_SLIDER:
        slider_.DrawItem(item);
        MarkPartDrawn(GetHandle());
        return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

INT_PTR RunReductionDialog(HWND owner, uint32_t& width) {
    // The dialog keeps a reference to the caller's width, which therefore has to outlive the modal
    // run.
    ReductionDialog dialog(width);
    return dialog.Show(owner);
}

}  // namespace klv::zrvgui
