#pragma once
// A memory device context with a bitmap of its own, compatible with a target
// context: the owner-drawn controls compose in it and copy the result in one
// step, so nothing flickers.
#include <windows.h>

namespace klv {

class MemoryCanvas {
public:
    MemoryCanvas(HDC target, int width, int height);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    bool Ready() const { return old_ != nullptr; }
    HDC Dc() const { return dc_; }
    // Copies what the target shows at (x, y) into the canvas.
    void CopyFrom(HDC target, int x, int y) const;
    void CopyTo(HDC target, int x, int y) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int width_;
    int height_;
};

}  // namespace klv
