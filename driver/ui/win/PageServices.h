#pragma once
// Services every driver page shares: the sheet's Apply button, help, the
// settings file dialog, resetting to defaults and the density scale.
#include <windows.h>

namespace klv {

struct PrinterInfo;

// Enables the Apply button of the page's sheet.
void EnableApply(HWND page);

// Opens the language's help file (from the driver directory, else its "3"
// folder) through HTML Help; CloseHelp closes what ShowHelp opened.
void ShowHelp(HWND dialog, PrinterInfo& info);
void CloseHelp(HWND dialog, PrinterInfo& info);

// Load (1055) and Save (1056): the settings file dialog. A load tells the
// user what went wrong, and marks the other pages for a reload whatever the
// outcome. Returns the load's result (0 loaded).
int LoadSetupFile(HWND dialog, PrinterInfo& info);
int SaveSetupFile(HWND dialog, PrinterInfo& info);

// Defaults (1091): asks, then resets every setting but the language. True
// when the settings were reset.
bool ConfirmResetDefaults(HWND dialog, PrinterInfo& info);

// The labels beside the density bar, the bar's position and the two icons.
void DrawImageDensityScale(HWND page, PrinterInfo& info);

// The outcome of a settings file load as the user is told of it: the box's
// caption and text ids (0 when nothing is shown), or the debug box.
struct LoadMessage {
    unsigned captionId;
    unsigned textId;
    bool debugBox;
};
LoadMessage LoadResultMessage(int result);

}  // namespace klv
