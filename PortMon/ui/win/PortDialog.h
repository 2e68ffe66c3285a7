#pragma once
// Dialog 100: how the engraver on a port is reached (USB, network id or
// fixed address), edited in a port configuration record.
#include <windows.h>

#include "PortMon/mon/PortConfig.h"

namespace klv::portui {

// Result of the dialog: 1 (OK), 2 (Cancel), 0 (closed from the system menu),
// -1 when it could not be shown. Only OK leaves changes in `config` that the
// caller stores.
INT_PTR RunPortDialog(HINSTANCE module, HWND owner, PortConfig& config);

}  // namespace klv::portui
