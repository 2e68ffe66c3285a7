#pragma once
// What the control panel's start-up and window take from the settings file,
// the languages and the version comparison: one small place, so that the
// program and the tests choose the forms they use.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Control/jobs/pages/ProfileSection.h"

#include "Control/panel/VersionText.h"

namespace klv {

class PanelServices {
public:
    // Fixes the settings file "NRQINFO.INI" in the control panel's shared folder.
    virtual void InitSettingsFile() = 0;
    // The language list (the materials database's or the built-in one), the
    // current language ("Lang") and the string-id bases of the language table.
    virtual void InitLanguages(HINSTANCE instance) = 0;
    virtual void FreeLanguages() = 0;
    // The control panel's shared folder (the spool and queue folder "KLVZRV"
    // under the common application data folder); false when it cannot be read.
    virtual bool SharedFolder(std::u16string& folder) = 0;
    // The units flag from "Metric".
    virtual void LoadMetricSetting() = 0;
    // An integer of the settings file's section "SETTINGS"; the default when absent.
    virtual int32_t ReadSetting(const wchar_t* key, int32_t defaultValue) = 0;
    // Writes an integer of section "SETTINGS"; false when it failed.
    virtual bool WriteSetting(const wchar_t* key, int32_t value) { return false; }
    // The automation port's section of the settings file; none: its
    // configuration is neither loaded nor saved.
    virtual std::unique_ptr<ProfileSection> OpenAutomationSection() { return nullptr; }
    // The model has a top and a bottom laser position.
    virtual bool IsDualLaserModel(int32_t modelCode) = 0;
    // The version is older than first.second.third, part by part.
    virtual bool VersionBelow(const VersionQuad& version, uint16_t first, uint16_t second,
                              uint16_t third) = 0;

protected:
    ~PanelServices() = default;
};

// The program's own forms.
PanelServices& ProgramPanelServices();

}  // namespace klv
