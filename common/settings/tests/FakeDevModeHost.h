#pragma once
// A printer whose driver and printer names are chosen by the test, and whose
// settings files are records kept in memory by path.
#include <map>
#include <string>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"

namespace klv::test {

class FakeDevModeHost : public DevModeHost {
public:
    std::u16string driverName = u"BRX6.60";
    std::u16string printerName = u"Engraver on USB1";
    bool namesAvailable = true;
    std::map<std::u16string, EngraverDevMode> files;  // path -> record whose fields a load applies
    mutable int loads = 0;

    bool GetPrinterDriverName(PrinterHandle, char16_t (&name)[32]) const override {
        if (!namesAvailable) return false;
        CopyToField(name, driverName);
        return true;
    }
    bool GetPrinterName(PrinterHandle, char16_t* name, size_t limit) const override {
        if (!namesAvailable) return false;
        CopyToField(name, limit, printerName);
        return true;
    }
    // A load applies the file's DPI and pen 1 power, the way a real file
    // overrides the record's own values.
    int LoadDevModeFile(const char16_t* path, EngraverDevMode& record) const override {
        ++loads;
        auto it = files.find(path);
        if (it == files.end()) return -1;
        record.DPI = it->second.DPI;
        record.Pens[0].Power = it->second.Pens[0].Power;
        return 0;
    }
};

inline PrinterHandle SomePrinter() { return reinterpret_cast<PrinterHandle>(0x1234); }

}  // namespace klv::test
