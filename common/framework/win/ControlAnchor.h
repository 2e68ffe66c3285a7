#pragma once
// ControlAnchor: keeps a child window at a recorded distance from one edge of
// a reference rectangle, or centred on it, when that rectangle changes.
// Modes: horizontal 2 left, 3 right, 4 centre; vertical 0 top, 1 bottom,
// 4 centre (AnchorLayout.h). Rectangles are in screen coordinates.
#include <windows.h>

namespace klv {

class ControlAnchor {
public:
    void SetWindow(HWND child) { child_ = child; }
    HWND Window() const { return child_; }
    // Records the child's distances to the rectangle for the two modes.
    void Set(const RECT& reference, int horizontalMode, int verticalMode);
    // Moves the child (size and z-order kept) to its recorded distances from
    // the new rectangle.
    void Reposition(HWND parent, const RECT& reference) const;

private:
    HWND child_ = nullptr;
    int horizontalDistance_ = 0;
    int verticalDistance_ = 0;
    int horizontalMode_ = 0;
    int verticalMode_ = 0;
};

}  // namespace klv
