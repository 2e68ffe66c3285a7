#pragma once
// The library's dialogs that the material editor opens: the 3D power curve
// (the block's 3DPwrCalib) and the raster reduction (a width in mils). Each
// answers IDOK when the operator took the values, anything else when not.
#include <windows.h>

#include <cstdint>

#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

INT_PTR Run3DPowerCurveDialog(HWND owner, PrinterSettings& block);
INT_PTR RunReductionDialog(HWND owner, int32_t& reductionWidth);

}  // namespace klv::zrvgui
