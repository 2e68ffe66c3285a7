#pragma once
// The rules of the status strip under the control panel's main view: when a
// transmit or receive notification lights its light, and which parts a
// repaint redraws. Portable; the strip's drawing is in win/StatusStrip.
#include <cstdint>

namespace klv {

// A light stays lit this long after a notification lit it, ms.
inline constexpr uint32_t kLightOnMs = 250;
// Notifications closer than this to the last lighting do not light it again
// (a busy link would otherwise keep it lit), ms.
inline constexpr uint32_t kLightRestMs = 501;

struct LightState {
    bool lit = false;
    uint32_t litAtTick = 0;  // the last lighting, tick count in ms
};

// A notification at `nowTick` (ms): true when it lights the light (and the
// state records it); a lit light or one lit less than kLightRestMs ago stays
// as it is. Tick counts wrap; the difference is taken unsigned.
bool LightOnNotification(LightState& light, uint32_t nowTick);

struct StripRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Whether a part must be redrawn for an update rectangle: either
// rectangle's top-left corner, or its bottom-right corner moved one pixel
// down and right, lies inside the other (left and top inclusive, right and
// bottom exclusive); and also when the two cross without a corner inside
// the other (a tall narrow update across the wide text area), which the
// corner test alone misses and which would leave the part erased.
bool PartOverlaps(const StripRect& part, const StripRect& update);

}  // namespace klv
