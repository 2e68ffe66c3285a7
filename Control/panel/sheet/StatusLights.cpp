/*
 * Decides when a notification lights a light and which parts a repaint reaches.
 * LightOnNotification turns a light on but does not turn it off: the caller clears lit when the
 * light goes out.
 */
#include "Control/panel/sheet/StatusLights.h"

namespace klv {
namespace {

bool Inside(int32_t x, int32_t y, const StripRect& r) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// One direction of the corner rule: a's corners against b.
bool CornerInside(const StripRect& a, const StripRect& b) {
    return Inside(a.left, a.top, b) || Inside(a.right + 1, a.bottom + 1, b);
}

bool Intersect(const StripRect& a, const StripRect& b) {
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

bool LightOnNotification(LightState& light, uint32_t nowTick) {
    if (light.lit) return false;
    // A refused notification leaves litAtTick alone, so a steady stream of them cannot put off the
    // next lighting.
    if (nowTick - light.litAtTick < kLightRestMs) return false;
    light.lit = true;
    light.litAtTick = nowTick;
    return true;
}

bool PartOverlaps(const StripRect& part, const StripRect& update) {
    return CornerInside(part, update) || CornerInside(update, part) || Intersect(part, update);
}

}  // namespace klv
