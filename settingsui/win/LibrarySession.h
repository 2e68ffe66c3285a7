#pragma once
// What the export sets up for one sheet and tears down after it: the settings
// file, the language list and the framework's texts, the shared brushes and
// the unit flag. Process-wide, one sheet at a time.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "common/framework/win/SharedBrushes.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class LibrarySession {
public:
    LibrarySession(HINSTANCE module, int32_t modelCode, MaterialsSource& materials);
    ~LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

    bool Metric() const { return metric_; }

private:
    SharedBrushes brushes_;
    bool metric_ = false;
};

// The library's materials (the database object, or the test build's stand-in).
MaterialsSource& LibraryMaterials();

// "Lang" and "Metric" written as the user of the control panel that runs on
// the caller's desktop; false, with nothing written, when there is none.
bool WriteSettingAsControlPanelUser(const char16_t* key, int32_t value);

// Runs `work` as that user and gives its answer; false, with nothing run,
// when there is none or it cannot be impersonated.
bool RunAsControlPanelUser(const std::function<bool()>& work);

}  // namespace klv::zrvgui
