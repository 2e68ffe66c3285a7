#pragma once
// The two process-wide dialog brushes: dark 0x707072 (dialogs, message boxes,
// page bands) and light 0xE2E2E2 (pages and the static texts on them). The
// first SharedBrushes makes them; a second one makes nothing new; destroying
// any one deletes both, once. The control panel and the install helper keep
// one for their whole run, the settings library one around each sheet.
#include <windows.h>

namespace klv {

inline constexpr COLORREF kDarkDialogColour = 0x707072;
inline constexpr COLORREF kLightDialogColour = 0xE2E2E2;

class SharedBrushes {
public:
    SharedBrushes();
    ~SharedBrushes();
    SharedBrushes(const SharedBrushes&) = delete;
    SharedBrushes& operator=(const SharedBrushes&) = delete;
};

// None before the first SharedBrushes and after any is destroyed.
HBRUSH GetDarkBrush();
HBRUSH GetLightBrush();

}  // namespace klv
