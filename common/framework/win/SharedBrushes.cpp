/*
 * Holds two process-wide brushes that are not counted per object: the constructor fills empty
 * handles, the destructor clears both.
 */
#include "common/framework/win/SharedBrushes.h"

namespace klv {

namespace {

// Made and deleted on the user-interface thread only.
HBRUSH gDarkBrush = nullptr;
HBRUSH gLightBrush = nullptr;

void DeleteBrush(HBRUSH& brush) {
    if (brush != nullptr) ::DeleteObject(brush);
    // Null keeps a second destructor from deleting again and lets a later constructor make the
    // brush anew.
    brush = nullptr;
}

}  // namespace

SharedBrushes::SharedBrushes() {
    if (gDarkBrush == nullptr) gDarkBrush = ::CreateSolidBrush(kDarkDialogColour);
    if (gLightBrush == nullptr) gLightBrush = ::CreateSolidBrush(kLightDialogColour);
}

SharedBrushes::~SharedBrushes() {
    DeleteBrush(gDarkBrush);
    DeleteBrush(gLightBrush);
}

HBRUSH GetDarkBrush() { return gDarkBrush; }
HBRUSH GetLightBrush() { return gLightBrush; }

}  // namespace klv
