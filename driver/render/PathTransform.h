#pragma once
// From the engine's device points (28.4 fixed point, 1/16 pixel) to the
// engraver coordinates of the path cache (1/16 mil), set up once per path
// object from the page and the job's settings: orientation, mirror, the
// older generations' upward Y, the rotary axis in motor steps and the
// vector scale.
#include <cstdint>

namespace klv {

struct PDEV;

struct PathTransform {
    int32_t pageX16;    // W x 16: the page's width in 1/16 pixel
    int32_t pageY16;    // L x 16
    double pixelPitch;  // mils per pixel
    double linePitch;   // mils per line
    int32_t limitX;     // PX: the usable extent across the page, 1/16 mil
    int32_t limitY;     // PY: the usable extent down the page
    int32_t fieldX;     // FX
    int32_t fieldY;     // FY
    double stepFactor;  // k: motor steps per 1/16 mil of the rotary axis
    bool portrait;
    bool mirror;
    bool upwardY;  // generations below 7 count Y up from the field's far edge
    bool rotary;
    int32_t scaleX;  // VectorXScale, 10000 = 1.0
    int32_t scaleY;
};

PathTransform SetupPathTransform(const PDEV& pdev);

struct PathPoint {
    int32_t x;
    int32_t y;
};

// A device point (1/16 pixel) in engraver coordinates.
PathPoint TransformPathPoint(const PathTransform& t, int32_t px, int32_t py);

}  // namespace klv
