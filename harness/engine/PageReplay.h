#pragma once
// A small page description that the harness plays into every band by calling
// the driver's drawing hooks, the way the engine plays a recorded page.
#include <windows.h>
#include <winddi.h>

#include <memory>
#include <vector>

#include "EngineRunner.h"

namespace klv::engine {

// Page coordinates in pixels; colours in the surface's 0x00RRGGBB order.
struct PageItem {
    enum Kind { FillRect, FillPolygon, StrokePath, Blit };
    Kind kind;
    ULONG color;
    std::vector<POINTL>
        points;           // FillRect: top-left and bottom-right (exclusive); Blit: the target's top-left
    LONG width = 0;       // StrokePath: 0 draws a thin (cosmetic) line
    bool closed = false;  // StrokePath: the figure is closed
    SURFOBJ* source = nullptr;  // Blit: a 24-bit bitmap surface copied whole
};

struct DrawingHooks {
    PFN_DrvBitBlt bitBlt = nullptr;
    PFN_DrvFillPath fillPath = nullptr;
    PFN_DrvStrokePath strokePath = nullptr;
    PFN_DrvCopyBits copyBits = nullptr;
};

// The driver's hooks for the drawing calls the replay makes.
DrawingHooks DriverDrawingHooks(const LoadedDriver& driver);

struct ReplayCounts {
    int calls = 0;
    int refused = 0;  // calls the hook answered with FALSE
};

// A painter that replays the page into each band: every item is moved by the
// band's origin and clipped to the band.
BandPainter ReplayPage(std::vector<PageItem> items, DrawingHooks hooks,
                       std::shared_ptr<ReplayCounts> counts = nullptr);

}  // namespace klv::engine
