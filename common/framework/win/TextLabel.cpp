/*
 * Paints and measures a single text whose look is held in the label's own members. Draw works from
 * either the ready font handle or, when that is null, a font built for this one call; SetFont
 * switches to the second way by clearing the handle. Setters change members only, so a new look
 * appears at the next entire draw.
 */
#include "common/framework/win/TextLabel.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/FrameworkBuild.h"

namespace klv {

namespace {

constexpr int kLabelTextCapacity = 128;

}  // namespace

void TextLabel::Draw(const DRAWITEMSTRUCT* item) const {
    if (item == nullptr || (item->itemAction & ODA_DRAWENTIRE) == 0) return;
    const HDC dc = item->hDC;
    if (backgroundMode_ == OPAQUE) {
        UniqueGdiObject brush(::CreateSolidBrush(backgroundColour_));
        if (brush) ::FillRect(dc, &item->rcItem, static_cast<HBRUSH>(brush.Get()));
    }
    // Declared outside the branch so that the made font outlives the final SelectObject: a font
    // still selected into a device context must not be deleted.
    UniqueGdiObject made;
    HFONT font = font_;
    if (font == nullptr) {
        // The escapement is passed as orientation too, so the characters turn together with their
        // baseline; 900 makes the text run upwards.
        made.Reset(::CreateFontW(fontHeight_, fontWidth_, escapement_, escapement_, FW_DONTCARE, FALSE, FALSE,
                                 FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 NONANTIALIASED_QUALITY, DEFAULT_PITCH, face_.c_str()));
        font = static_cast<HFONT>(made.Get());
        if (font == nullptr) return;
    }
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, textColour_);
    ::SetBkColor(dc, backgroundColour_);
    ::SetBkMode(dc, backgroundMode_);
    if (!text_.empty()) {
        RECT rect = item->rcItem;
        // Shifts a copy; the item's own rectangle stays untouched.
        rect.left += 1;
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect, format_);
    }
    ::SelectObject(dc, old);
}

int TextLabel::MeasureText() const {
    const HDC dc = ::GetDC(window_);
    if (dc == nullptr) return 0;
    SIZE extent = {0, 0};
    TEXTMETRICW metrics = {};
    int width = 0;
    if (::GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &extent) &&
        ::GetTextMetricsW(dc, &metrics))
        width = extent.cx - metrics.tmOverhang;
    ::ReleaseDC(window_, dc);
    return width;
}

void TextLabel::SetFont(const wchar_t* face, int height) {
    face_ = face != nullptr ? face : L"";
    fontHeight_ = height;
    font_ = nullptr;
}

void TextLabel::SetTextFromId(uint32_t id) {
    wchar_t text[kLabelTextCapacity];
    // Only a positive count replaces the text.
    if (LoadFrameworkString(id, text, kLabelTextCapacity) > 0) text_ = text;
}

}  // namespace klv
