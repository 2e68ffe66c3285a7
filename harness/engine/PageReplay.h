#pragma once
// A small page description (a scene) that the harness plays into every band
// by calling the driver's drawing hooks, the way the engine plays a recorded
// page: each object moved by the band's origin, with a clip that bounds the
// part of it inside the band; objects wholly outside the band are not played.
#include <windows.h>
#include <winddi.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/engine/EngineRunner.h"

namespace klv::engine {

// Page coordinates in pixels; colours in the surface's 0x00RRGGBB order.
struct PageItem {
    enum Kind {
        FillRect,     // a rectangle filled with the colour: DrvBitBlt, PATCOPY
        FillPolygon,  // a closed figure filled with the colour: DrvFillPath
        StrokePath,   // a figure stroked with a cosmetic (width 0) or geometric pen: DrvStrokePath
        Blit,         // a 24-bit bitmap copied whole: DrvCopyBits
        Photo,        // a 24-bit bitmap blitted with SRCCOPY and no brush: DrvBitBlt
        Stretch,      // a 24-bit bitmap stretched onto a rectangle: DrvStretchBlt
        Text,         // a line of text in a TrueType face: DrvTextOut
        Blend,        // a 24-bit bitmap blended onto the page as the engine does it for a driver:
                      // the band read back (DrvCopyBits from the band), blended, written back
        PassThrough,  // an application's PASSTHROUGH escape ([16-bit count][bytes]): DrvEscape in
                      // every band, as the engine plays a recorded escape; it covers no pixels
    };
    Kind kind = FillRect;
    ULONG color = 0;
    // FillRect, Stretch: top-left and bottom-right (exclusive); FillPolygon,
    // StrokePath: the figure; Blit, Photo: the target's top-left; Text: the
    // top-left of the first character cell.
    std::vector<POINTL> points;
    LONG width = 0;             // StrokePath: 0 draws a cosmetic line, else the geometric pen's width
    bool closed = false;        // StrokePath: the figure is closed
    SURFOBJ* source = nullptr;  // Blit, Photo, Stretch: a 24-bit bitmap surface
    std::wstring text;          // Text
    LONG height = 0;            // Text: the cell height in pixels
    std::wstring face = L"DejaVu Sans";
    ROP4 rop4 = 0xCCCC;         // Photo: the raster operation (SRCCOPY)
    SURFOBJ* mask = nullptr;    // Photo: a 1-bit mask of the source's size, for a ROP4 whose bytes differ
    bool boxed = false;         // Text: on an opaque box of `background`
    ULONG background = 0;       // Text: the box's colour
    BYTE alpha = 0;             // Blend: the bitmap's weight, 0..255
    std::vector<uint8_t> data;  // PassThrough: the application's bytes
};

// The scene's objects.
PageItem FilledRect(ULONG color, POINTL topLeft, POINTL bottomRight);
PageItem FilledPolygon(ULONG color, std::vector<POINTL> points);
PageItem Stroke(ULONG color, std::vector<POINTL> points, LONG width = 0, bool closed = false);
PageItem CopiedBitmap(SURFOBJ* source, POINTL topLeft);
PageItem Photograph(SURFOBJ* source, POINTL topLeft);
PageItem Stretched(SURFOBJ* source, POINTL topLeft, POINTL bottomRight);
PageItem TextLine(ULONG color, POINTL topLeft, LONG height, std::wstring text);
// A bitmap blitted with any ROP4, through `mask` when its two bytes differ.
PageItem MaskedBlit(SURFOBJ* source, SURFOBJ* mask, POINTL topLeft, ROP4 rop4);
PageItem TextOnBox(ULONG color, ULONG background, POINTL topLeft, LONG height, std::wstring text);
PageItem Blended(SURFOBJ* source, POINTL topLeft, BYTE alpha);
PageItem PassedThrough(std::vector<uint8_t> data);

struct DrawingHooks {
    PFN_DrvBitBlt bitBlt = nullptr;
    PFN_DrvFillPath fillPath = nullptr;
    PFN_DrvStrokePath strokePath = nullptr;
    PFN_DrvCopyBits copyBits = nullptr;
    PFN_DrvStretchBlt stretchBlt = nullptr;
    PFN_DrvTextOut textOut = nullptr;
    PFN_DrvEscape escape = nullptr;
};

// The driver's hooks for the drawing calls the replay makes.
DrawingHooks DriverDrawingHooks(const LoadedDriver& driver);
// The engine's own drawing routines in their place.
DrawingHooks EngineDrawingRoutines();

struct ReplayCounts {
    int calls = 0;
    int refused = 0;       // calls the hook answered with FALSE
    int escapes = 0;       // pass-through escapes played, one per band
    int escapesTaken = 0;  // those the driver answered with 1 (its first band's)
};

// A painter that replays the page into each band.
BandPainter ReplayPage(std::vector<PageItem> items, DrawingHooks hooks,
                       std::shared_ptr<ReplayCounts> counts = nullptr);

// The page rectangle an item covers (right and bottom exclusive).
RECTL ItemBounds(const PageItem& item);

}  // namespace klv::engine
