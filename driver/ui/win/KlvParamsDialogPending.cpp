// Until the service dialog is part of this library, its button is refused
// where the user sees it.
#include "driver/ui/win/KlvParamsDialog.h"

namespace klv {

bool ShowKlvParamsDialog(HWND owner, PrinterInfo&) {
    MessageBoxW(owner, L"The service parameters are not available in this driver.", L"KLV Params",
                MB_OK | MB_ICONINFORMATION);
    return false;
}

}  // namespace klv
