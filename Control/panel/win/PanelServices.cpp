// The program's settings, languages and version comparison: the settings
// file "NRQINFO.INI" in the shared folder, the languages of the materials
// database (or the built-in ones) with "Lang", the model families table and
// version triples compared as numbers.
#include "Control/panel/win/PanelServices.h"

#include "Control/autoport/AutoPortConfig.h"
#include "Control/localisation/PanelLanguages.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/base/VersionTriple.h"
#include "common/framework/win/SharedFolder.h"

namespace klv {
namespace {

// The control panel's product-line word: its shared folder is "KLVZRV".
constexpr wchar_t kProductLine[] = L"ZRV";

class ProgramServices final : public PanelServices {
public:
    void InitSettingsFile() override { klv::InitSettingsFile(kProductLine); }
    void InitLanguages(HINSTANCE instance) override {
        ProcessLocalisation().FreeLanguageNames();
        klv::InitLanguages(instance, &GetPanelLanguageEnvironment());
        ProcessLocalisation().SetStandardLanguageBases();
    }
    void FreeLanguages() override { ProcessLocalisation().FreeLanguageNames(); }
    bool SharedFolder(std::u16string& folder) override {
        wchar_t path[MAX_PATH] = {};
        if (!GetCommonAppDataPath(path, MAX_PATH, kProductLine)) return false;
        folder = reinterpret_cast<const char16_t*>(path);
        return true;
    }
    void LoadMetricSetting() override { klv::LoadMetricSetting(); }
    int32_t ReadSetting(const wchar_t* key, int32_t defaultValue) override {
        int32_t value = defaultValue;
        return klv::ReadSetting(reinterpret_cast<const char16_t*>(key), value);
    }
    bool WriteSetting(const wchar_t* key, int32_t value) override {
        return klv::WriteSetting(reinterpret_cast<const char16_t*>(key), value);
    }
    std::unique_ptr<ProfileSection> OpenAutomationSection() override {
        if (GetSettingsFilePath().empty()) return nullptr;
        return GetSystemProfileHost().OpenSection(GetSettingsFilePath(), kAutomationPortSection);
    }
    bool IsDualLaserModel(int32_t modelCode) override { return klv::IsDualLaserModel(modelCode); }
    bool VersionBelow(const VersionQuad& version, uint16_t first, uint16_t second, uint16_t third) override {
        const VersionTriple triple{version.first, version.second, version.third};
        const VersionTriple limit{first, second, third};
        return CompareVersionTriples(triple, limit) < 0;
    }
};

}  // namespace

PanelServices& ProgramPanelServices() {
    static ProgramServices services;
    return services;
}

}  // namespace klv
