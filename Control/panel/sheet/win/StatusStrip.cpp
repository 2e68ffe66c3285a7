/*
 * Draws two link lights and a line of text straight onto the sheet window, through a device
 * context fetched for that one draw. The sheet calls SetWindow before Layout, since the bitmap
 * size comes from the module and drawing without a window does nothing. A flash lights a lamp and
 * starts its timer; the timer message comes back through OnLightTimer, which puts it out. Nothing
 * drawn here survives an erase, so the sheet's repaints must be passed to Paint.
 */
#include "Control/panel/sheet/win/StatusStrip.h"

#include "Control/panel/sheet/win/SheetIds.h"
#include "common/framework/win/BitmapControl.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr COLORREF kStripText = 0xFFFFFF;  // white on the dark 0x707072
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

StripRect ToStrip(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// Now() already reads clock_ here, which works because the class declares clock_ ahead of the
// lights; keep that order.
StatusStrip::StatusStrip(StripClock clock)
    : clock_(clock)
    , transmit_{{false, Now()}, {}, IDB_LIGHT_TRANSMIT, kTransmitLightTimer}
    , receive_{{false, Now()}, {}, IDB_LIGHT_RECEIVE, kReceiveLightTimer} {}

DWORD StatusStrip::Now() const { return clock_ != nullptr ? clock_() : GetTickCount(); }

void StatusStrip::SetWindow(HWND sheet, HINSTANCE module) {
    sheet_ = sheet;
    module_ = module;
}

// Both lights take the receive bitmap's size. With a light area 40 wide from 0 and a bitmap 10
// wide, left is (40 - 21) / 2 = 9: transmit covers 9 to 19, receive 20 to 30. If the bitmap fails
// to load, the size stays zero and the light rectangles are empty.
void StatusStrip::Layout(const RECT& lightArea, const RECT& textArea) {
    lightArea_ = lightArea;
    textArea_ = textArea;
    BITMAP size = {};
    const HBITMAP light = LoadBitmapResource(module_, IDB_LIGHT_RECEIVE);
    if (light != nullptr) {
        GetObjectW(light, sizeof size, &size);
        DeleteObject(light);
    }
    // Two lights side by side with a one-pixel gap, centred in the light area.
    const int width = size.bmWidth;
    const int height = size.bmHeight;
    constexpr int kGap = 1;
    const int left = lightArea.left + (lightArea.right - lightArea.left - (2 * width + kGap)) / 2;
    const int top = lightArea.top + (lightArea.bottom - lightArea.top - height) / 2;
    transmit_.rect = {left, top, left + width, top + height};
    receive_.rect = {left + width + kGap, top, left + 2 * width + kGap, top + height};
    RedrawAll();
}

StatusStrip::Light* StatusStrip::LightOfTimer(UINT_PTR id) {
    if (id == transmit_.timer) return &transmit_;
    if (id == receive_.timer) return &receive_;
    return nullptr;
}

void StatusStrip::FlashTransmit(bool on) { Flash(transmit_, on); }
void StatusStrip::FlashReceive(bool on) { Flash(receive_, on); }

void StatusStrip::Flash(Light& light, bool on) {
    if (!on) {
        LightOff(light);
        return;
    }
    // A refused notification leaves the light and its running timer as they are.
    if (!LightOnNotification(light.state, Now())) return;
    DrawLight(light);
    // Setting a timer id that is already running restarts its delay rather than adding a second
    // timer.
    if (sheet_ != nullptr) SetTimer(sheet_, light.timer, kLightOnMs, nullptr);
}

void StatusStrip::OnLightTimer(UINT_PTR id) {
    Light* light = LightOfTimer(id);
    if (light == nullptr) return;
    LightOff(*light);
    // Window timers repeat until killed, so this makes the timer fire once per flash.
    if (sheet_ != nullptr) KillTimer(sheet_, id);
}

void StatusStrip::LightOff(Light& light) {
    light.state.lit = false;
    DrawLight(light);
}

void StatusStrip::DrawLight(const Light& light) const {
    DrawBitmap(light.state.lit ? light.onBitmap : IDB_LIGHT_OFF, light.rect);
}

void StatusStrip::DrawBitmap(int id, const RECT& rect) const {
    if (sheet_ == nullptr) return;
    const HBITMAP bitmap = LoadBitmapResource(module_, id);
    if (bitmap == nullptr) return;
    const HDC dc = GetDC(sheet_);
    if (dc != nullptr) {
        const HDC memory = CreateCompatibleDC(dc);
        if (memory != nullptr) {
            const HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0,
                   SRCCOPY);
            // The bitmap must leave the memory DC before DeleteObject, which fails on a bitmap
            // still selected.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        ReleaseDC(sheet_, dc);
    }
    DeleteObject(bitmap);
}

void StatusStrip::SetText(const std::wstring& text, bool force) {
    if (text == text_ && !force) return;
    // The text is remembered after a successful draw, so a failed one is tried again when the same
    // text comes next.
    if (PaintText(text)) text_ = text;
}

bool StatusStrip::PaintText(const std::wstring& text) {
    if (sheet_ == nullptr) return false;
    const HDC dc = GetDC(sheet_);
    if (dc == nullptr) return false;
    FillRect(dc, &textArea_, GetDarkBrush());
    SetTextColor(dc, kStripText);
    SetBkColor(dc, kDarkDialogColour);
    RECT area = textArea_;
    const int drawn = ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat);
    ReleaseDC(sheet_, dc);
    if (drawn == 0) return false;
    ++textDraws_;
    return true;
}

void StatusStrip::RedrawAll() {
    DrawLight(transmit_);
    DrawLight(receive_);
    // Forced, because the text equals itself and would be skipped.
    SetText(text_, true);
}

void StatusStrip::Paint(const RECT& update) {
    const StripRect u = ToStrip(update);
    if (PartOverlaps(ToStrip(textArea_), u)) SetText(text_, true);
    if (PartOverlaps(ToStrip(transmit_.rect), u)) DrawLight(transmit_);
    if (PartOverlaps(ToStrip(receive_.rect), u)) DrawLight(receive_);
}

}  // namespace klv
