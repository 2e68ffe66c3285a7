/*
 * Holds a button's bitmaps, caption and hover state and draws them for a derived class. Binding or
 * creating the window records the module that later bitmap loads use, and the caption setters
 * store the text together with its measured size. The drawing helpers load their resources afresh
 * for a call and free them on return, so only resource ids are kept between paints.
 * ButtonSubclassProc sets hover_ from mouse moves and invalidates the window, and the repaint that
 * follows can read it through Hover.
 */
#include "common/framework/win/BitmapControl.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/CommonControls.h"
#include "common/framework/win/FrameworkBuild.h"

namespace klv {

namespace {

// Captions are loaded with room for this many characters and set as window
// text cut to the shorter length.
constexpr int kCaptionCapacity = 128;
constexpr int kCaptionWindowTextLength = 32;

// A memory device context holding one bitmap for the life of a scope.
class SelectedBitmap {
public:
    // Selection is tried only with both a device context and a bitmap; otherwise old_ stays null
    // and marks the object as unusable.
    SelectedBitmap(HDC reference, HBITMAP bitmap) : dc_(::CreateCompatibleDC(reference)) {
        if (dc_ != nullptr && bitmap != nullptr) old_ = ::SelectObject(dc_, bitmap);
    }
    ~SelectedBitmap() {
        if (dc_ == nullptr) return;
        // The caller's bitmap has to leave the device context first, because GDI does not delete a
        // bitmap that is still selected.
        if (old_ != nullptr) ::SelectObject(dc_, old_);
        ::DeleteDC(dc_);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    // Null when either the context or the selection failed, so one test by the caller covers both.
    HDC Get() const { return old_ != nullptr ? dc_ : nullptr; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(info), &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace

// Id 0 means no bitmap. With zero sizes and flags LoadImageW keeps the resource's own size. The
// caller must delete the returned handle.
HBITMAP LoadBitmapResource(HINSTANCE module, int id) {
    if (id == 0) return nullptr;
    return static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

// Destroying the window sends WM_NCDESTROY through ButtonSubclassProc while the members still
// exist, and that removes the subclass.
BitmapControl::~BitmapControl() {
    if (ownsWindow_ && GetHandle() != nullptr) ::DestroyWindow(GetHandle());
    ownsWindow_ = false;
}

void BitmapControl::Bind(HWND window) {
    Wnd::Attach(window);
    module_ = GetInstance();
}

void BitmapControl::Subclass() { Wnd::Subclass(&ButtonSubclassProc, this, 0); }

void BitmapControl::Attach(HWND dialog, int controlId) {
    AttachDlgItem(dialog, controlId);
    // A missing dialog item leaves the control without a subclass and module_ as it was.
    if (GetHandle() == nullptr) return;
    Subclass();
    module_ = GetInstance();
}

bool BitmapControl::Create(DWORD style, int x, int y, int width, int height, HWND parent, int controlId,
                           HINSTANCE instance) {
    // For a child window the menu argument carries the control id, hence the cast to HMENU.
    ownsWindow_ =
        Wnd::Create(0, L"BUTTON", nullptr, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance, nullptr);
    if (!ownsWindow_) return false;
    ::SetWindowLongPtrW(GetHandle(), GWLP_ID, controlId);
    Subclass();
    module_ = instance;
    return true;
}

void BitmapControl::SetCaption(uint32_t id, const wchar_t* suffix) {
    if (id == 0) return;
    wchar_t text[kCaptionCapacity];
    LoadFrameworkString(id, text, kCaptionCapacity);
    std::wstring caption = text;
    if (suffix != nullptr) caption += suffix;
    // Without a device context the window text is left alone too, so it does not get ahead of
    // caption_. A 50-character caption is measured whole, while the window text gets at most 32
    // characters.
    if (!MeasureCaption(caption)) return;
    SetTextFromStringIdPlus(id, suffix, kCaptionWindowTextLength);
}

// Null stands for an empty caption, since a std::wstring cannot be built from a null pointer.
void BitmapControl::SetCaptionText(const wchar_t* text) { MeasureCaption(text != nullptr ? text : L""); }

// Stores the caption and its size together; without a device context both keep their old values.
bool BitmapControl::MeasureCaption(const std::wstring& caption) {
    // Before the window exists the focus window lends its device context, and with no focus
    // either, GetDC(nullptr) gives the screen's. The handle is kept because ReleaseDC needs the
    // same one.
    const HWND measured = GetHandle() != nullptr ? GetHandle() : ::GetFocus();
    const HDC dc = ::GetDC(measured);
    if (dc == nullptr) return false;
    caption_ = caption;
    HGDIOBJ oldFont = nullptr;
    if (useWindowFont_) oldFont = ::SelectObject(dc, GetFont());
    SIZE extent = {0, 0};
    TEXTMETRICW metrics = {};
    ::GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &extent);
    ::GetTextMetricsW(dc, &metrics);
    // The overhang is extra width that GDI adds to some synthesised fonts; an extent of 81 with an
    // overhang of 1 is kept as 80.
    captionSize_ = SIZE{extent.cx - metrics.tmOverhang, extent.cy};
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
    ::ReleaseDC(measured, dc);
    return true;
}

// The stored caption size is not measured again here, so set the font before the caption if
// CaptionWidth and CaptionHeight are to reflect it.
void BitmapControl::SetFont(HFONT font) {
    Wnd::SetFont(font);
    useWindowFont_ = true;
}

void BitmapControl::SetCaptionOffsets(POINT normal, POINT pressed) {
    normalOffset_ = normal;
    pressedOffset_ = pressed;
}

void BitmapControl::SetCaptionColours(COLORREF enabled, COLORREF disabled) {
    enabledColour_ = enabled;
    disabledColour_ = disabled;
}

void BitmapControl::SetBackground(HWND window, int bitmapId) {
    backgroundWindow_ = window;
    backgroundBitmap_ = bitmapId;
}

int BitmapControl::BitmapHeight(int id) const {
    UniqueGdiObject bitmap(LoadBitmapResource(module_, id));
    return BitmapSize(static_cast<HBITMAP>(bitmap.Get())).cy;
}

int BitmapControl::BitmapWidth(int id) const {
    UniqueGdiObject bitmap(LoadBitmapResource(module_, id));
    return BitmapSize(static_cast<HBITMAP>(bitmap.Get())).cx;
}

// Only the rectangle's left and top are used: the bitmap is neither stretched nor clipped to it.
void BitmapControl::DrawBitmap(HDC dc, const RECT& rect, int id) const {
    UniqueGdiObject bitmap(LoadBitmapResource(module_, id));
    if (!bitmap) return;
    const SIZE size = BitmapSize(static_cast<HBITMAP>(bitmap.Get()));
    // Declared after bitmap, so it is destroyed first and deselects the bitmap before that is
    // deleted.
    SelectedBitmap source(dc, static_cast<HBITMAP>(bitmap.Get()));
    if (source.Get() == nullptr) return;
    ::BitBlt(dc, rect.left, rect.top, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
}

// Copies the part of the background bitmap that lies behind this control, taking the bitmap's
// origin as the background window's top-left corner. Both window rectangles are in screen
// coordinates: a control at (110, 60) over a window at (100, 40) copies from (10, 20).
void BitmapControl::PaintBackground(HDC dc, const RECT& rect) const {
    if (backgroundWindow_ == nullptr || backgroundBitmap_ == 0) return;
    UniqueGdiObject bitmap(LoadBitmapResource(module_, backgroundBitmap_));
    if (!bitmap) return;
    RECT mine, theirs;
    ::GetWindowRect(GetHandle(), &mine);
    ::GetWindowRect(backgroundWindow_, &theirs);
    SelectedBitmap source(dc, static_cast<HBITMAP>(bitmap.Get()));
    if (source.Get() == nullptr) return;
    ::BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source.Get(),
             mine.left - theirs.left, mine.top - theirs.top, SRCCOPY);
}

void BitmapControl::DrawMasked(HDC dc, const RECT& rect, int id) const {
    UniqueGdiObject bitmap(LoadBitmapResource(module_, id));
    UniqueGdiObject mask(LoadBitmapResource(module_, maskBitmap_));
    // Both must load before anything is painted, so a failed load leaves the target untouched.
    if (!bitmap || !mask) return;
    // The background goes in first because MaskBlt keeps those pixels wherever the mask is 0.
    PaintBackground(dc, rect);
    const SIZE size = BitmapSize(static_cast<HBITMAP>(bitmap.Get()));
    SelectedBitmap source(dc, static_cast<HBITMAP>(bitmap.Get()));
    if (source.Get() == nullptr) return;
    // Destination raster operation: keep what is there (0x00AA0029).
    constexpr DWORD kKeepDestination = 0x00AA0029;
    ::MaskBlt(dc, rect.left, rect.top, size.cx, size.cy, source.Get(), 0, 0, static_cast<HBITMAP>(mask.Get()),
              0, 0, MAKEROP4(SRCCOPY, kKeepDestination));
}

// The text is centred inside the shifted rectangle, so it moves by exactly the offset: with (2,
// 2), a rectangle of (0, 0, 80, 24) becomes (2, 2, 82, 26). Text colour and background mode stay
// set on the device context; only the font is put back.
void BitmapControl::DrawCaption(HDC dc, const RECT& rect, POINT offset) const {
    HGDIOBJ oldFont = nullptr;
    if (useWindowFont_) oldFont = ::SelectObject(dc, GetFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, IsEnabled() ? enabledColour_ : disabledColour_);
    RECT moved = rect;
    ::OffsetRect(&moved, offset.x, offset.y);
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &moved,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

// Mouse capture doubles as the marker that the cursor is inside, since a capturing window still
// gets moves after the cursor has left it. A move without capture takes it and sets hover_; the
// first move outside releases it and clears hover_. Both changes invalidate the window.
LRESULT CALLBACK BitmapControl::ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                   UINT_PTR subclassId, DWORD_PTR reference) {
    BitmapControl* control = reinterpret_cast<BitmapControl*>(reference);
    if (control == nullptr) return DefaultSubclassProcedure(window, message, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        if (::GetCapture() == window) {
            // Already hovering: nothing has changed, so no repaint is asked for.
            if (control->IsCursorInside()) return DefaultSubclassProcedure(window, message, wParam, lParam);
            ::ReleaseCapture();
            control->hover_ = 0;
        } else {
            ::SetCapture(window);
            wchar_t className[8] = {};
            const HWND focus = ::GetFocus();
            if (focus != nullptr && ::GetClassNameW(focus, className, 8) > 0 &&
                wcscmp(className, L"BUTTON") == 0)
                ::SetFocus(window);
            control->hover_ = 1;
        }
        ::InvalidateRect(window, nullptr, FALSE);
        return DefaultSubclassProcedure(window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // A fast second click acts as a click.
        ::PostMessageW(window, WM_LBUTTONDOWN, wParam, lParam);
        // The double-click itself stops here, so the button sees only the posted press.
        return 0;
    case WM_NCDESTROY:
        // The button's own clean-up still runs after the subclass is gone.
        UninstallWindowSubclass(window, &ButtonSubclassProc, subclassId);
        return DefaultSubclassProcedure(window, message, wParam, lParam);
    default: return DefaultSubclassProcedure(window, message, wParam, lParam);
    }
}

}  // namespace klv
