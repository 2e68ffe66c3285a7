#pragma once
// Bitmaps of the engine's for the harness tests: 24-bit pictures whose
// pixels a test sets and reads, and 1-bit masks.
#include <windows.h>
#include <winddi.h>

namespace klv::engine {

// A surface of the engine's, deleted with the object.
class EngineSurface {
public:
    EngineSurface(LONG width, LONG height, ULONG format) {
        handle_ = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
        surface_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
    }
    ~EngineSurface() {
        EngUnlockSurface(surface_);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
    }
    EngineSurface(const EngineSurface&) = delete;
    EngineSurface& operator=(const EngineSurface&) = delete;
    SURFOBJ* Surface() const { return surface_; }

protected:
    BYTE* Line(LONG y) const { return static_cast<BYTE*>(surface_->pvScan0) + y * surface_->lDelta; }

private:
    HBITMAP handle_;
    SURFOBJ* surface_;
};

// 24 bits a pixel; colours in the surface's 0x00RRGGBB order.
class Bitmap : public EngineSurface {
public:
    Bitmap(LONG width, LONG height) : EngineSurface(width, height, BMF_24BPP) {}
    void Fill(ULONG color) {
        for (LONG y = 0; y < Surface()->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < Surface()->sizlBitmap.cx; ++x) Set(x, y, color);
        }
    }
    ULONG At(LONG x, LONG y) const {
        const BYTE* p = Pixel(x, y);
        return (ULONG{p[2]} << 16) | (ULONG{p[1]} << 8) | p[0];
    }
    void Set(LONG x, LONG y, ULONG color) {
        BYTE* p = Pixel(x, y);
        p[0] = static_cast<BYTE>(color);
        p[1] = static_cast<BYTE>(color >> 8);
        p[2] = static_cast<BYTE>(color >> 16);
    }

private:
    static constexpr LONG kBytesPerPixel = 3;
    BYTE* Pixel(LONG x, LONG y) const { return Line(y) + x * kBytesPerPixel; }
};

// 1 bit a pixel, all clear at first; the first pixel in a byte's top bit.
class MaskBitmap : public EngineSurface {
public:
    MaskBitmap(LONG width, LONG height) : EngineSurface(width, height, BMF_1BPP) {}
    void Set(LONG x, LONG y) { Line(y)[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); }
};

}  // namespace klv::engine
