#pragma once
// Materials for the test build of the settings library, where the databases'
// client is not at hand: a standard and a customer category, materials with
// power settings for two power classes, user settings, two language columns,
// resource strings and a database version, seeded as the database layer's
// own tests seed their databases; with a switch that makes every open fail.
#include <map>
#include <string>
#include <vector>

#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class SeededMaterials final : public MaterialsSource {
public:
    SeededMaterials();

    bool failOpen = false;
    int opens = 0;
    std::map<int32_t, MaterialRecord> savedUserSettings;  // by code, what SaveUserSettings stored

    bool Open() override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool ReadLanguageNames(std::vector<std::u16string>& names) override;
    int32_t LanguageIndex(std::u16string_view upperCaseName) override;
    bool ReadCategories(int language, NameList& list) override;
    bool ReadCategoryMaterials(int32_t category, int language, NameList& list) override;
    bool ReadMaterialCategory(int32_t code, int32_t& category) override;
    bool LoadMaterial(int32_t code, int32_t set, char letter, MaterialRecord& record) override;
    bool ReadPowerSettings(int32_t code, int32_t set, char letter, PowerSettingsRecord& record) override;
    bool ReadUserSettings(int32_t code, MaterialRecord& record) override;
    bool SaveUserSettings(int32_t code, const MaterialRecord& record) override;
    bool ReadWarningText(int32_t flags, int language, std::u16string& text) override;
    bool ReadDbVersion(std::u16string& text) override;
    std::u16string ReadResourceString(int language, int32_t id) override;

    // The seeded recipe of a code at a power set (the set's row, or the
    // first class's when the set has none).
    const PowerSettingsRecord* Power(int32_t code, int32_t set) const;

private:
    struct Material {
        int32_t category;
        std::string names[2];  // by language column
        MaterialRecord record;
        std::map<int32_t, PowerSettingsRecord> power;  // by power set
    };
    struct Category {
        int32_t id;
        std::string names[2];
    };
    std::vector<Category> categories_;
    std::map<int32_t, Material> materials_;
    std::map<int32_t, MaterialRecord> userSettings_;
    bool open_ = false;
};

}  // namespace klv::zrvgui
