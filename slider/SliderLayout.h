#pragma once
// Where the parts of a slider go: the arrow buttons at the two ends of the
// long side, centred across it, and the thumb centred over its position
// along the track between them (kept inside the track). Sizes are the parts'
// own, so a skin that resizes them keeps its sizes.
#include <cstdint>

namespace klv {

struct PartBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SliderGeometry {
    int32_t width = 0;  // the slider's client size
    int32_t height = 0;
    bool horizontal = true;
    PartBox low;  // sizes in, positions out
    PartBox high;
    PartBox thumb;
};

// Places the three parts for the position in [low, high].
void LayOutSlider(SliderGeometry& geometry, int32_t low, int32_t high, int32_t position);

// Track length and where along it a point lies (pixels from the low
// button's inner edge), for a point in the slider's client coordinates.
int32_t SliderTrackLength(const SliderGeometry& geometry);
int32_t SliderTrackOffset(const SliderGeometry& geometry, int32_t x, int32_t y);

int32_t ClampPosition(int32_t value, int32_t low, int32_t high);

}  // namespace klv
