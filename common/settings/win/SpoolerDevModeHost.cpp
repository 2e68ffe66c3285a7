/*
 * Connects the DevModeHost interface to the spooler and file functions, and supplies that host to
 * the record operations when the caller has only a printer handle. The casts between char16_t and
 * wchar_t rely on both being 16 bits wide, as they are on Windows.
 */
#include "common/settings/win/SpoolerDevModeHost.h"

#include "common/settings/win/ProfileSetupFile.h"
#include "common/settings/win/SpoolerSettingsStore.h"

namespace klv {

bool SpoolerDevModeHost::GetPrinterDriverName(PrinterHandle printer, char16_t (&name)[32]) const {
    // Without klv:: the name would find this member instead of the namespace function.
    return klv::GetPrinterDriverName(static_cast<HANDLE>(printer), reinterpret_cast<wchar_t*>(name)) != 0;
}

bool SpoolerDevModeHost::GetPrinterName(PrinterHandle printer, char16_t* name, size_t limit) const {
    return klv::GetPrinterName(static_cast<HANDLE>(printer), reinterpret_cast<wchar_t*>(name), limit) != 0;
}

int SpoolerDevModeHost::LoadDevModeFile(const char16_t* path, EngraverDevMode& record) const {
    return klv::LoadDevModeFile(reinterpret_cast<const wchar_t*>(path), record, nullptr);
}

const DevModeHost& SpoolerHost() {
    static const SpoolerDevModeHost host;
    return host;
}

int SetDefaultDevMode(HANDLE printer, EngraverDevMode* record) {
    return SetDefaultDevMode(SpoolerHost(), printer, record);
}

int MergeDevMode(HANDLE printer, const EngraverDevMode* source, EngraverDevMode* target) {
    return MergeDevMode(SpoolerHost(), printer, source, target);
}

}  // namespace klv
