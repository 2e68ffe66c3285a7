// The page replay and the engine's drawing routines: with the engine's own
// routines standing in for a driver's hooks, a replayed band must hold the
// page's pixels at the band's position.
#include <gtest/gtest.h>

#include "harness/engine/EngineControl.h"
#include "harness/engine/PageReplay.h"
#include "harness/engine/tests/TestBitmaps.h"

namespace klv::engine {
namespace {

constexpr ULONG kWhiteRgb = 0xFFFFFF;
constexpr ULONG kRedRgb = 0xFF0000;
constexpr ULONG kBlueRgb = 0x0000FF;
constexpr ULONG kBlackRgb = 0x000000;

TEST(PageReplay, BandHoldsThePageAtItsOrigin) {
    Bitmap stamp(4, 4);
    stamp.Fill(kBlackRgb);
    const std::vector<PageItem> page = {
        FilledRect(kRedRgb, {10, 95}, {20, 130}),
        FilledPolygon(kBlueRgb, {{40, 100}, {60, 100}, {60, 120}, {40, 120}}),
        Stroke(kBlackRgb, {{0, 140}, {79, 140}}),
        CopiedBitmap(stamp.Surface(), {70, 102}),
    };
    Bitmap band(80, 50);
    band.Fill(kWhiteRgb);
    auto counts = std::make_shared<ReplayCounts>();
    ReplayPage(page, EngineDrawingRoutines(), counts)(band.Surface(), nullptr, POINTL{0, 100}, SIZEL{80, 50});
    EXPECT_EQ(counts->calls, 4);
    EXPECT_EQ(counts->refused, 0);

    struct Probe {
        LONG x;
        LONG y;
        ULONG color;
    };
    const Probe probes[] = {
        {10, 0, kRedRgb},    {19, 29, kRedRgb},   {20, 0, kWhiteRgb},
        {15, 30, kWhiteRgb},                                            // rect 95..130 seen from line 100
        {40, 0, kBlueRgb},   {60, 20, kBlueRgb},  {61, 10, kWhiteRgb},  // polygon edges included
        {0, 40, kBlackRgb},  {79, 40, kBlackRgb}, {5, 39, kWhiteRgb},   // thin line, both ends
        {70, 2, kBlackRgb},  {73, 5, kBlackRgb},  {74, 5, kWhiteRgb},   // the bitmap
    };
    for (const Probe& p : probes) EXPECT_EQ(band.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST(PageReplay, DrawingStaysInsideTheBand) {
    const std::vector<PageItem> page = {FilledRect(kRedRgb, {0, 0}, {80, 400})};
    Bitmap band(80, 60);
    band.Fill(kWhiteRgb);
    // The clip says the band is 50 lines; the bitmap's last 10 lines stay white.
    ReplayPage(page, EngineDrawingRoutines())(band.Surface(), nullptr, POINTL{0, 200}, SIZEL{80, 50});
    EXPECT_EQ(band.At(0, 49), kRedRgb);
    EXPECT_EQ(band.At(0, 50), kWhiteRgb);
}

// The scene's bitmaps, text and pens drawn by the engine's routines.
TEST(PageReplay, PhotographsStretchedBitmapsTextAndWidePens) {
    Bitmap photo(4, 2);
    photo.Fill(0x404040);
    photo.Set(3, 1, kRedRgb);
    Bitmap tile(2, 2);
    tile.Fill(kBlueRgb);
    const std::vector<PageItem> page = {
        Photograph(photo.Surface(), {2, 2}),
        Stretched(tile.Surface(), {10, 0}, {30, 10}),
        Stroke(kRedRgb, {{40, 5}, {70, 5}}, 5),
        TextLine(kBlackRgb, {2, 12}, 16, L"KLV"),
    };
    Bitmap band(80, 40);
    band.Fill(kWhiteRgb);
    auto counts = std::make_shared<ReplayCounts>();
    ReplayPage(page, EngineDrawingRoutines(), counts)(band.Surface(), nullptr, POINTL{0, 0}, SIZEL{80, 40});
    EXPECT_EQ(counts->refused, 0);
    EXPECT_EQ(band.At(2, 2), 0x404040u);
    EXPECT_EQ(band.At(5, 3), kRedRgb);
    EXPECT_EQ(band.At(6, 3), kWhiteRgb);
    EXPECT_EQ(band.At(10, 0), kBlueRgb);
    EXPECT_EQ(band.At(29, 9), kBlueRgb);
    EXPECT_EQ(band.At(30, 9), kWhiteRgb);
    EXPECT_EQ(band.At(55, 3), kRedRgb);  // a 5-pixel pen reaches two lines above its path
    EXPECT_EQ(band.At(55, 7), kRedRgb);
    EXPECT_EQ(band.At(55, 9), kWhiteRgb);
    // The text leaves black pixels inside its box and nothing outside it.
    const RECTL box = ItemBounds(page[3]);
    int inside = 0, outside = 0;
    for (LONG y = 0; y < 40; ++y) {
        for (LONG x = 0; x < 80; ++x) {
            if (band.At(x, y) != kBlackRgb) continue;
            const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            (in ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Through a 1-bit mask a ROP4 acts by its foreground byte where the mask is
// set and by its background byte where it is clear; a blend reads the band
// back through the copy hook, blends and writes it back.
TEST(PageReplay, MaskedBlitsAndBlends) {
    Bitmap photo(4, 4);
    photo.Fill(kBlackRgb);
    MaskBitmap mask(4, 4);
    mask.Set(0, 0);
    mask.Set(3, 3);
    Bitmap shade(2, 2);
    shade.Fill(kBlackRgb);
    const std::vector<PageItem> page = {
        FilledRect(kRedRgb, {0, 0}, {20, 10}),
        MaskedBlit(photo.Surface(), mask.Surface(), {2, 2},
                   0xAACC),  // the photo where set, the page elsewhere
        MaskedBlit(photo.Surface(), mask.Surface(), {10, 2}, 0xCCAA),  // the other way round
        Blended(shade.Surface(), {16, 2}, 128),
    };
    Bitmap band(20, 10);
    band.Fill(kWhiteRgb);
    auto counts = std::make_shared<ReplayCounts>();
    ReplayPage(page, EngineDrawingRoutines(), counts)(band.Surface(), nullptr, POINTL{0, 0}, SIZEL{20, 10});
    EXPECT_EQ(counts->refused, 0);
    struct Probe {
        LONG x;
        LONG y;
        ULONG color;
    };
    const Probe probes[] = {
        {2, 2, kBlackRgb},  {5, 5, kBlackRgb}, {3, 2, kRedRgb},   {4, 4, kRedRgb},
        {6, 6, kRedRgb},    {10, 2, kRedRgb},  {13, 5, kRedRgb},  {11, 2, kBlackRgb},
        {12, 4, kBlackRgb}, {16, 2, 0x7F0000}, {17, 3, 0x7F0000}, {18, 3, kRedRgb},
    };
    for (const Probe& p : probes) EXPECT_EQ(band.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST(PageReplay, EngineRefusesWhatItCannotDraw) {
    Bitmap band(8, 8);
    RECTL rect{0, 0, 8, 8};
    POINTL zero{0, 0};
    EXPECT_FALSE(EngBitBlt(band.Surface(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                           nullptr, &zero, 0xF0F0))
        << "a pattern without a brush";
    EXPECT_FALSE(EngBitBlt(band.Surface(), band.Surface(), nullptr, nullptr, nullptr, &rect, &zero, nullptr,
                           nullptr, &zero, 0xAACC))
        << "a mask operation without its mask";
    EXPECT_FALSE(EngTextOut(band.Surface(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            &zero, 0x0D0D));
    CLIPOBJ* clip = EngCreateClip();
    ASSERT_NE(clip, nullptr);
    EngDeleteClip(clip);
}

TEST(PageReplay, RefusedHooksAreCounted) {
    const std::vector<PageItem> page = {FilledRect(kRedRgb, {0, 0}, {8, 8})};
    Bitmap band(8, 8);
    auto counts = std::make_shared<ReplayCounts>();
    ReplayPage(page, DrawingHooks{}, counts)(band.Surface(), nullptr, POINTL{0, 0}, SIZEL{8, 8});
    EXPECT_EQ(counts->refused, 1);
}

}  // namespace
}  // namespace klv::engine
