/*
 * Keeps a child window placed relative to a rectangle: Set turns its present position into two
 * distances, and Reposition turns those back into a position for a new rectangle. The child must
 * be given first, and Set must come before Reposition.
 */
#include "common/framework/win/ControlAnchor.h"

#include "common/framework/AnchorLayout.h"

namespace klv {

void ControlAnchor::Set(const RECT& reference, int horizontalMode, int verticalMode) {
    RECT child = {};
    ::GetWindowRect(child_, &child);
    horizontalMode_ = horizontalMode;
    verticalMode_ = verticalMode;
    horizontalDistance_ =
        AnchorDistance(horizontalMode, false, reference.left, reference.right, child.left, child.right);
    verticalDistance_ =
        AnchorDistance(verticalMode, true, reference.top, reference.bottom, child.top, child.bottom);
}

void ControlAnchor::Reposition(HWND parent, const RECT& reference) const {
    // A client rectangle starts at (0, 0), so its right and bottom serve as width and height.
    RECT client = {};
    ::GetClientRect(child_, &client);
    POINT at = {
        AnchorStart(horizontalMode_, false, horizontalDistance_, reference.left, reference.right,
                    client.right),
        AnchorStart(verticalMode_, true, verticalDistance_, reference.top, reference.bottom, client.bottom)};
    ::ScreenToClient(parent, &at);
    ::SetWindowPos(child_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace klv
