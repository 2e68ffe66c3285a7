/*
 * Creates and frees the state of one open sheet and keeps the module instance the driver's dialogs
 * load their resources from. MapPrinter fills the working record either from the caller's record
 * or from the printer's settings, and page building later hangs its allocations on the same state.
 * UnMapPrinter releases all of that in one place, so a sheet needs exactly one call of each. The
 * module has to be set before the first MapPrinter, which copies it.
 */
#include "driver/ui/win/PrinterInfo.h"

#include "common/settings/DevModeSettings.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/settings/win/SpoolerSettingsStore.h"
#include "driver/ui/win/OptionItems.h"

namespace klv {
namespace {

HINSTANCE gModule = nullptr;  // written once at process attach

const EngraverDevMode* AsRecord(const DEVMODEW* devMode) {
    return reinterpret_cast<const EngraverDevMode*>(devMode);
}

}  // namespace

HINSTANCE DriverUiModule() { return gModule; }
void SetDriverUiModule(HINSTANCE module) { gModule = module; }

PrinterInfo* MapPrinter(HANDLE printer, const DEVMODEW* callerRecord) {
    // LPTR zero-fills the block; UnMapPrinter relies on that to tell unused slots by their null
    // pointers.
    auto* info = static_cast<PrinterInfo*>(LocalAlloc(LPTR, sizeof(PrinterInfo)));
    if (info == nullptr) return nullptr;
    info->printer = printer;
    info->module = gModule;
    // Only a record of full size can be read as ours: a shorter one would be
    // read past its end by the validity check.
    const bool complete = callerRecord != nullptr && callerRecord->dmSize == kPublicDevModeSize &&
                          callerRecord->dmDriverExtra == kPrivateDevModeSize;
    if (complete && IsValidDevMode(AsRecord(callerRecord)))
        MergeDevMode(printer, AsRecord(callerRecord), &info->record);
    else
        GetPrinterDevMode(printer, &info->record, false);
    info->record.SettingsDirty = 0;
    return info;
}

void UnMapPrinter(PrinterInfo* info) {
    if (info == nullptr) return;
    for (int i = 0; i < kOptItemSlots; ++i) {
        FreeOptItems(info->optItems[i], info->optItemCounts[i]);
    }
    for (int i = 0; i < kDlgPageSlots; ++i) {
        if (info->dlgPages[i] == nullptr) continue;
        // The tab name is an allocation of its own, so it goes before the page that points to it.
        if (info->dlgPages[i]->pTabName) LocalFree(info->dlgPages[i]->pTabName);
        LocalFree(info->dlgPages[i]);
    }
    if (info->pageFont) DeleteObject(info->pageFont);
    if (info->sheets) LocalFree(info->sheets);
    LocalFree(info);
}

}  // namespace klv
