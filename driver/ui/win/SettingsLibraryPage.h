#pragma once
// The class-12 sheet's only page: when first shown it runs the printer
// settings library on the sheet's record and then presses OK (committed) or
// Cancel on its own sheet, so that the user sees only the library's sheet.
#include <windows.h>

#include <string_view>

namespace klv {

struct PrinterInfo;

INT_PTR CALLBACK SettingsLibraryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the library for the page's sheet and posts the button press.
void LaunchSettingsLibrary(HWND page);

// The three libraries of one launch, loaded by full path from the folder
// registered under HKLM "Software\KLVDb" and freed together.
class SettingsLibraries {
public:
    SettingsLibraries() = default;
    ~SettingsLibraries();
    SettingsLibraries(const SettingsLibraries&) = delete;
    SettingsLibraries& operator=(const SettingsLibraries&) = delete;

    // Loads the slider library, the database client and the model's settings
    // library in that order; false at the first that is missing (or without
    // the registered folder).
    bool Load(std::u16string_view settingsLibraryFile);
    HMODULE SettingsLibrary() const { return settings_; }

private:
    HMODULE slider_ = nullptr;
    HMODULE databaseClient_ = nullptr;
    HMODULE settings_ = nullptr;
};

// `LoadSettingsLibraries`: Load, and the "Library Error" box (owned by the
// page, in the record's language) when it fails.
bool LoadSettingsLibraries(HWND page, const PrinterInfo& info, SettingsLibraries& libraries);

}  // namespace klv
