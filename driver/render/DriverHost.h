#pragma once
// What the driver needs from the platform it runs on: the spooler, the message
// program in the user's session, its own string table, the engine's abort
// check and the printer's stored settings. The Windows driver supplies the real
// services; tests supply their own.
#include <cstdint>

#include "driver/render/MaterialResult.h"
#include "common/settings/DevModeHost.h"

namespace klv {

struct EngraverDevMode;
struct PDEV;

// Message-box styles the driver uses (the platform's values).
constexpr uint32_t kMsgIconStop = 0x10;         // MB_ICONHAND
constexpr uint32_t kMsgIconExclamation = 0x30;  // MB_ICONEXCLAMATION
constexpr uint32_t kMsgIconAsterisk = 0x40;     // MB_ICONASTERISK
constexpr uint32_t kMsgSystemModal = 0x1000;    // MB_SYSTEMMODAL
constexpr uint32_t kMsgForeground = 0x10000;    // MB_SETFOREGROUND

// The kinds of file the debug outputs keep.
enum class DebugFileKind { Bitmap, JobLog };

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

    // The materials program for a job of the device: started on the
    // interactive user's desktop, waited for (until the job is cancelled or
    // the spooler stops), and its result file read, one job's run at a time.
    // Without a platform that can run it the program is not started.
    virtual MaterialProgramRun RunMaterialProgram(PDEV& pdev, MaterialResult& result) const {
        return MaterialProgramRun::NotStarted;
    }

    // The debug outputs' files in the root of drive C: opened only when the
    // file is new or one the driver wrote before (a bitmap dump, or its job
    // log), never through a link; a bitmap is written anew, the log appended
    // to. None without a platform that keeps files.
    virtual void* OpenDebugFile(const char16_t* path, DebugFileKind kind) const { return nullptr; }
    virtual bool WriteDebugFile(void* file, const void* data, uint32_t size) const { return false; }
    virtual void CloseDebugFile(void* file) const {}
    // Draws a 24-bit preview band (top line first) across the active window.
    virtual void ShowPreviewBand(const uint8_t* bits, int32_t width, int32_t lines, int32_t stride) const {}
};

}  // namespace klv
