#pragma once
// What the settings record needs from the platform: who the printer is and how
// an engraver settings file is loaded. The driver libraries pass their spooler
// side; tests pass a stand-in. Kept apart so that the record stays portable.
#include <cstddef>

namespace klv {

struct EngraverDevMode;

using PrinterHandle = void*;

class DevModeHost {
public:
    virtual ~DevModeHost() = default;

    // The printer's driver name (the model name) into a 32-character buffer;
    // false, with "UNKNOWN DRIVERNAME", when it is unavailable.
    virtual bool GetPrinterDriverName(PrinterHandle printer, char16_t (&name)[32]) const = 0;

    // The printer's own name, at most `limit` characters including the NUL;
    // false, with "UNKNOWN CONTROLPANELNAME", when it is unavailable.
    virtual bool GetPrinterName(PrinterHandle printer, char16_t* name, size_t limit) const = 0;

    // Loads an engraver settings file into the record: 0 loaded, -1 cannot be
    // opened, -2 another model's file.
    virtual int LoadDevModeFile(const char16_t* path, EngraverDevMode& record) const = 0;
};

}  // namespace klv
