// The 3D power curve and reduction dialogs where this build has none yet:
// the operator is told, and nothing is taken.
#include "common/framework/win/MessageBox.h"
#include "settingsui/win/LibraryDialogs.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/MaterialEditIds.h"

namespace klv::zrvgui {
namespace {

INT_PTR RefuseDialog(HWND owner) {
    ShowMessageBox(owner, LibraryText(IDS_ME_NOT_AVAILABLE).c_str(), L"", MB_OK | MB_ICONINFORMATION);
    return IDCANCEL;
}

}  // namespace

INT_PTR Run3DPowerCurveDialog(HWND owner, PrinterSettings&) { return RefuseDialog(owner); }
INT_PTR RunReductionDialog(HWND owner, int32_t&) { return RefuseDialog(owner); }

}  // namespace klv::zrvgui
