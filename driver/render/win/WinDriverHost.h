#pragma once
// The driver's platform on Windows: the spooler's WritePrinter, the engine's
// abort check, the driver's own string table, the message program in the
// user's session and the printer's stored settings (the settings store's, or
// what a test sets in their place).
#include <windows.h>

#include "driver/render/DriverHost.h"
#include "driver/render/DriverStages.h"
#include "driver/render/RenderStages.h"

namespace klv {

// Shows a message on the interactive user's desktop (owner window, text,
// caption, message-box flags) and returns when it is closed.
using UserSessionMessenger = void (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// Fetches the printer's stored settings record: 1 when valid and copied, 0
// when the defaults were used.
using StoredDevModeReader = int (*)(HANDLE printer, EngraverDevMode* record, bool showMessage);

class WinDriverHost final : public DriverHost {
public:
    bool WritePrinter(void* printer, const void* data, uint32_t size, uint32_t* written) const override;
    void ShowMessageInUserSession(const char16_t* text, const char16_t* caption,
                                  uint32_t flags) const override;
    bool LoadDriverString(uint32_t id, char16_t* buffer, int capacity) const override;
    bool CheckAbort(PDEV& pdev) const override;
    int GetPrinterDevMode(void* printer, EngraverDevMode* record, bool showMessage) const override;
    void DeleteBandDumps() const override;
    const DevModeHost& Settings() const override;
    MaterialProgramRun RunMaterialProgram(PDEV& pdev, MaterialResult& result) const override;
    void* OpenDebugFile(const char16_t* path, DebugFileKind kind) const override;
    bool WriteDebugFile(void* file, const void* data, uint32_t size) const override;
    void CloseDebugFile(void* file) const override;
    void ShowPreviewBand(const uint8_t* bits, int32_t width, int32_t lines, int32_t stride) const override;

    // Replace the settings store's message, stored-settings and printer-name
    // calls (tests); null restores them.
    void SetUserSessionMessenger(UserSessionMessenger messenger) { messenger_ = messenger; }
    void SetStoredDevModeReader(StoredDevModeReader reader) { reader_ = reader; }
    void SetSettingsHost(const DevModeHost* settings) { settings_ = settings; }

    // The band and page work of the raster, vector, legacy and materials
    // stages, given to every device record this driver makes: the driver's
    // own unless a test puts others in their place.
    RenderStages* Stages() const { return stages_; }
    void SetStages(RenderStages* stages) { stages_ = stages; }

private:
    UserSessionMessenger messenger_ = nullptr;
    StoredDevModeReader reader_ = nullptr;
    const DevModeHost* settings_ = nullptr;
    RenderStages* stages_ = &DefaultDriverStages();
};

// The one platform every entry of the driver uses.
WinDriverHost& DriverPlatform();

// The driver module (for its string table); set when the module is loaded.
extern HMODULE gDriverModule;

}  // namespace klv
