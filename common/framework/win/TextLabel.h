#pragma once
// TextLabel: owner-drawn static text with a font, colours and DrawText
// format of its own. The font is the stock system font until SetFont names a
// face; from then on a font is made from face, width, height and escapement
// at each draw.
#include <windows.h>

#include <cstdint>
#include <string>

namespace klv {

class TextLabel {
public:
    void SetWindow(HWND window) { window_ = window; }
    HWND Window() const { return window_; }

    // Paints the label (only when the item is drawn entire): the background
    // colour when opaque, then the text moved 1 pixel right.
    void Draw(const DRAWITEMSTRUCT* item) const;
    // Width of the text in the window's own device context and font, less
    // the overhang; 0 when it cannot be measured.
    int MeasureText() const;
    void SetFont(const wchar_t* face, int height);
    // The localised text of the id when it has one; otherwise unchanged.
    // The caller redraws.
    void SetTextFromId(uint32_t id);

    void SetText(const wchar_t* text) { text_ = text != nullptr ? text : L""; }
    const std::wstring& Text() const { return text_; }
    void SetStockFont(HFONT font) { font_ = font; }
    void SetFontWidth(int width) { fontWidth_ = width; }
    void SetEscapement(int tenthsOfDegree) { escapement_ = tenthsOfDegree; }
    void SetBackgroundMode(int mode) { backgroundMode_ = mode; }  // OPAQUE or TRANSPARENT
    void SetColours(COLORREF text, COLORREF background) {
        textColour_ = text;
        backgroundColour_ = background;
    }
    void SetFormat(UINT format) { format_ = format; }

private:
    HWND window_ = nullptr;
    HFONT font_ = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    std::wstring text_;
    std::wstring face_;
    int fontWidth_ = 0;
    int fontHeight_ = 0;
    int escapement_ = 0;
    int backgroundMode_ = OPAQUE;
    COLORREF textColour_ = 0x000000;
    COLORREF backgroundColour_ = 0xFFFFFF;
    UINT format_ = DT_SINGLELINE | DT_VCENTER;
};

}  // namespace klv
