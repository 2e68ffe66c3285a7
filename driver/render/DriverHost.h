#pragma once
// What the driver needs from the platform it runs on: the spooler, the message
// program in the user's session, its own string table, the engine's abort
// check and the printer's stored settings. The Windows driver supplies the real
// services; tests supply their own.
#include <cstdint>

#include "driver/settings/DevModeHost.h"

namespace klv {

struct EngraverDevMode;
struct PDEV;

// Message-box styles the driver uses (the platform's values).
constexpr uint32_t kMsgIconStop = 0x10;         // MB_ICONHAND
constexpr uint32_t kMsgIconExclamation = 0x30;  // MB_ICONEXCLAMATION
constexpr uint32_t kMsgSystemModal = 0x1000;    // MB_SYSTEMMODAL
constexpr uint32_t kMsgForeground = 0x10000;    // MB_SETFOREGROUND

class DriverHost {
public:
    virtual ~DriverHost() = default;

    // The spooler's WritePrinter: true with the count actually written.
    virtual bool WritePrinter(void* printer, const void* data, uint32_t size, uint32_t* written) const = 0;

    // Shows a message box to the interactive user and returns when it is closed;
    // nothing is shown when the user's session cannot be reached.
    virtual void ShowMessageInUserSession(const char16_t* text, const char16_t* caption,
                                          uint32_t flags) const = 0;

    // A string of the driver's string table; false when there is none.
    virtual bool LoadDriverString(uint32_t id, char16_t* buffer, int capacity) const = 0;

    // True when the spooler asks to cancel the job of this device.
    virtual bool CheckAbort(PDEV& pdev) const = 0;

    // The printer's stored settings record (1), or the defaults (0).
    virtual int GetPrinterDevMode(void* printer, EngraverDevMode* record, bool showMessage) const = 0;

    // Removes the band dump files a debug run left behind.
    virtual void DeleteBandDumps() const = 0;

    // Printer names and settings files for the settings record.
    virtual const DevModeHost& Settings() const = 0;
};

}  // namespace klv
