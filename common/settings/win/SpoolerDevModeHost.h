#pragma once
// The driver libraries' side of the settings record: printer names from the
// spooler and settings files from disk, plus the record operations in the form
// the driver code calls them (with a spooler printer handle).
#include <windows.h>

#include "common/settings/DevModeSettings.h"

namespace klv {

class SpoolerDevModeHost : public DevModeHost {
public:
    bool GetPrinterDriverName(PrinterHandle printer, char16_t (&name)[32]) const override;
    bool GetPrinterName(PrinterHandle printer, char16_t* name, size_t limit) const override;
    int LoadDevModeFile(const char16_t* path, EngraverDevMode& record) const override;
};

const DevModeHost& SpoolerHost();

int SetDefaultDevMode(HANDLE printer, EngraverDevMode* record);
int MergeDevMode(HANDLE printer, const EngraverDevMode* source, EngraverDevMode* target);

}  // namespace klv
