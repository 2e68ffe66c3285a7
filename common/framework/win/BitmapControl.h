#pragma once
// BitmapControl: the base of the owner-drawn bitmap buttons. It holds the
// window (as its Wnd base), the module whose bitmaps are drawn, the caption
// with its colours and offsets, and the hover flag that ButtonSubclassProc
// keeps while the cursor is over the control. The owning dialog forwards
// WM_DRAWITEM for the control to the derived class's DrawItem.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/Wnd.h"

namespace klv {

class BitmapControl : public Wnd {
public:
    BitmapControl() = default;
    // Destroys the window only when this control created it.
    ~BitmapControl();
    BitmapControl(const BitmapControl&) = delete;
    BitmapControl& operator=(const BitmapControl&) = delete;

    using Wnd::Attach;
    // Takes an existing window without subclassing it.
    void Bind(HWND window);
    // Takes a dialog item and subclasses it with ButtonSubclassProc for hover
    // tracking (used for push buttons, headers and tabs alike).
    void Attach(HWND dialog, int controlId);
    // Creates a "BUTTON" child (style | WS_CHILD | WS_VISIBLE, no title) with
    // the control id, subclassed like Attach; the control then owns it.
    bool Create(DWORD style, int x, int y, int width, int height, HWND parent, int controlId,
                HINSTANCE instance);

    // The caption from a localised string id plus an optional suffix,
    // measured for drawing; the window text is set too (at most 32
    // characters). Nothing for id 0 or without a device context.
    void SetCaption(uint32_t id, const wchar_t* suffix);
    // A caption drawn by the control only; the window text stays as it is.
    void SetCaptionText(const wchar_t* text);
    // WM_SETFONT, and the caption is drawn in that font from now on.
    void SetFont(HFONT font);
    void SetCaptionOffsets(POINT normal, POINT pressed);
    void SetCaptionColours(COLORREF enabled, COLORREF disabled);
    void SetMaskBitmap(int id) { maskBitmap_ = id; }
    void SetBackground(HWND window, int bitmapId);

    bool Hover() const { return hover_ != 0; }
    void ClearHover() { hover_ = 0; }
    HINSTANCE Module() const { return module_; }
    const std::wstring& Caption() const { return caption_; }
    int CaptionWidth() const { return captionSize_.cx; }
    int CaptionHeight() const { return captionSize_.cy; }

    // Height of a bitmap resource of the control's module; 0 when it does
    // not load.
    int BitmapHeight(int id) const;
    int BitmapWidth(int id) const;

    // Hover tracking by mouse capture (reference data: the control).
    static LRESULT CALLBACK ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR subclassId, DWORD_PTR control);

protected:
    // The whole bitmap with its top-left corner at the rectangle's.
    void DrawBitmap(HDC dc, const RECT& rect, int id) const;
    // The bitmap where the mask is 1, the background where it is 0.
    void DrawMasked(HDC dc, const RECT& rect, int id) const;
    void DrawCaption(HDC dc, const RECT& rect, POINT offset) const;
    bool HasMask() const { return maskBitmap_ != 0; }
    POINT NormalOffset() const { return normalOffset_; }
    POINT PressedOffset() const { return pressedOffset_; }

private:
    void PaintBackground(HDC dc, const RECT& rect) const;
    bool MeasureCaption(const std::wstring& caption);
    void Subclass();

    HINSTANCE module_ = nullptr;
    bool ownsWindow_ = false;
    std::wstring caption_;
    SIZE captionSize_ = {0, 0};  // text extent less the font's overhang
    int hover_ = 0;
    POINT normalOffset_ = {0, 0};
    POINT pressedOffset_ = {2, 2};
    COLORREF enabledColour_ = RGB(0xFF, 0xFF, 0xFF);
    COLORREF disabledColour_ = RGB(0x7F, 0x7F, 0x7F);
    int maskBitmap_ = 0;
    bool useWindowFont_ = false;
    HWND backgroundWindow_ = nullptr;
    int backgroundBitmap_ = 0;
};

// Loads a bitmap resource; empty when it does not load.
HBITMAP LoadBitmapResource(HINSTANCE module, int id);

}  // namespace klv
