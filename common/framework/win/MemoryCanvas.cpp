/*
 * Creates an off-screen bitmap, copies pixels in and out of it, and releases it again. Each
 * creation step depends on the one before, and old_ is set only when all succeeded, which is what
 * Ready reports.
 */
#include "common/framework/win/MemoryCanvas.h"

namespace klv {

MemoryCanvas::MemoryCanvas(HDC target, int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    dc_ = ::CreateCompatibleDC(target);
    if (dc_ == nullptr) return;
    // Made from the target, since a new memory context holds a monochrome bitmap and would yield
    // another one.
    bitmap_ = ::CreateCompatibleBitmap(target, width, height);
    if (bitmap_ != nullptr) old_ = ::SelectObject(dc_, bitmap_);
}

MemoryCanvas::~MemoryCanvas() {
    // A bitmap cannot be deleted while it is selected, so the previous one goes back first.
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    if (dc_ != nullptr) ::DeleteDC(dc_);
}

void MemoryCanvas::CopyFrom(HDC target, int x, int y) const {
    ::BitBlt(dc_, 0, 0, width_, height_, target, x, y, SRCCOPY);
}

void MemoryCanvas::CopyTo(HDC target, int x, int y) const {
    ::BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

}  // namespace klv
