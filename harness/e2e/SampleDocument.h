#pragma once
// The sample document every model prints: a 4 x 3 inch page at 200 DPI with
// artwork on every path the driver has, and the checks of what its raster
// lines must burn and its polylines must cut.
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

#include "common/settings/EngraverDevMode.h"
#include "harness/engine/PageReplay.h"
#include "harness/picture/ScanPicture.h"

namespace klv::e2e {

constexpr int32_t kSampleDpi = 200;
constexpr int32_t kSamplePageWidth = 800;  // pixels
constexpr int32_t kSamplePageLines = 600;
constexpr int kSampleSkipPen = 7;  // cyan: its shape is never engraved

// The page size, resolution and dithering of the sample.
void SamplePageSettings(EngraverDevMode& dm);

// A 24-bit bitmap made as an application would hand it over.
class SampleBitmap {
public:
    SampleBitmap(LONG width, LONG height, ULONG (*pixel)(LONG x, LONG y, LONG w, LONG h));
    ~SampleBitmap();
    SampleBitmap(const SampleBitmap&) = delete;
    SampleBitmap& operator=(const SampleBitmap&) = delete;
    SURFOBJ* Surface() const { return surface_; }

private:
    HBITMAP handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// The artwork's two bitmaps and its scene.
class SampleArtwork {
public:
    SampleArtwork();
    std::vector<engine::PageItem> Items() const;

private:
    SampleBitmap photo_;
    SampleBitmap tile_;
};

// What the page's raster lines must say, pen by pen (PENCOLOR index); empty
// when all is well. `everyPen`: each coloured shape is burnt by its own pen
// (the normal print mode); otherwise everything is engraved by the black pen
// alone (mark and cut, as the materials program sets it).
std::string CheckPage(const picture::PageLevels& levels, bool everyPen);

// What the page's polyline records must say: every side of the thin red and
// blue strokes under the pen of its colour (PENCOLOR 1 and 4), red before
// blue; with `everyPen` false (mark and cut) the blue marking pen's before
// the red cutting pen's.
std::string CheckVectors(const picture::PageLevels& levels, bool everyPen);

}  // namespace klv::e2e
