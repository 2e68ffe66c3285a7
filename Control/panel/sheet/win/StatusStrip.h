#pragma once
// The status strip under the sheet's view page: a transmit light, a receive
// light and the status text, drawn straight onto the sheet window. A light
// goes on for a notification of the engraver link (at most once in 501 ms)
// and out 250 ms later (timers 8 and 9 of the sheet window); the text is
// drawn only when it changes, and again for a repaint.
#include <windows.h>

#include <string>

#include "Control/panel/sheet/StatusLights.h"

namespace klv {

// Where the strip reads the time, ms (GetTickCount; tests give their own).
using StripClock = DWORD (*)();

class StatusStrip {
public:
    explicit StatusStrip(StripClock clock = nullptr);

    void SetWindow(HWND sheet, HINSTANCE module);
    // Rectangles in the sheet's client coordinates.
    void Layout(const RECT& lightArea, const RECT& textArea);
    void FlashTransmit(bool on);
    void FlashReceive(bool on);
    // Draws the text unless it equals the shown one and `force` is false.
    void SetText(const std::wstring& text, bool force);
    void RedrawAll();
    // Redraws the parts the update rectangle reaches.
    void Paint(const RECT& update);
    // Timers 8 and 9 of the sheet window: the light goes out.
    void OnLightTimer(UINT_PTR id);

    bool TransmitLit() const { return transmit_.state.lit; }
    bool ReceiveLit() const { return receive_.state.lit; }
    const std::wstring& Text() const { return text_; }
    int TextDraws() const { return textDraws_; }
    const RECT& TextArea() const { return textArea_; }
    const RECT& TransmitRect() const { return transmit_.rect; }
    const RECT& ReceiveRect() const { return receive_.rect; }

private:
    struct Light {
        LightState state;
        RECT rect;
        int onBitmap;
        UINT_PTR timer;
    };
    Light* LightOfTimer(UINT_PTR id);
    void Flash(Light& light, bool on);
    void LightOff(Light& light);
    void DrawBitmap(int id, const RECT& rect) const;
    void DrawLight(const Light& light) const;
    bool PaintText(const std::wstring& text);
    DWORD Now() const;

    HWND sheet_ = nullptr;
    HINSTANCE module_ = nullptr;
    StripClock clock_;
    RECT lightArea_ = {};
    RECT textArea_ = {};
    Light transmit_;
    Light receive_;
    std::wstring text_ = L"Offline";
    int textDraws_ = 0;
};

// The light timers' ids on the sheet window.
inline constexpr UINT_PTR kTransmitLightTimer = 8;
inline constexpr UINT_PTR kReceiveLightTimer = 9;

}  // namespace klv
