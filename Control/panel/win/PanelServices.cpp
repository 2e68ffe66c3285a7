// The program's settings, languages and version comparison. Until the
// settings file and the model tables are fitted the settings read their
// defaults, no model counts as one with two laser positions and no version
// counts as older, so an older control panel is left running.
#include "Control/panel/win/PanelServices.h"

#include "Control/localisation/win/ModuleStrings.h"
#include "common/framework/win/SharedFolder.h"

namespace klv {
namespace {

class ProgramServices final : public PanelServices {
public:
    void InitSettingsFile() override {}
    void InitLanguages(HINSTANCE instance) override {
        ProcessLocalisation().FreeLanguageNames();
        klv::InitLanguages(instance, nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
    }
    void FreeLanguages() override { ProcessLocalisation().FreeLanguageNames(); }
    bool SharedFolder(std::u16string& folder) override {
        wchar_t path[MAX_PATH] = {};
        if (!GetCommonAppDataPath(path, MAX_PATH, L"ZRV")) return false;
        folder = reinterpret_cast<const char16_t*>(path);
        return true;
    }
    void LoadMetricSetting() override {}
    int32_t ReadSetting(const wchar_t*, int32_t defaultValue) override { return defaultValue; }
    bool IsDualLaserModel(int32_t) override { return false; }
    bool VersionBelow(const VersionQuad&, uint16_t, uint16_t, uint16_t) override { return false; }
};

}  // namespace

PanelServices& ProgramPanelServices() {
    static ProgramServices services;
    return services;
}

}  // namespace klv
