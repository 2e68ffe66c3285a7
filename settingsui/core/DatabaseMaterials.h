#pragma once
// The materials page's source over the materials database object.
#include "common/materials/MaterialDatabase.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class DatabaseMaterials final : public MaterialsSource {
public:
    explicit DatabaseMaterials(MaterialDatabase& database) : database_(database) {}

    bool Open() override;
    void Close() override { database_.Close(); }
    bool IsOpen() const override { return database_.isOpen(); }
    bool ReadLanguageNames(std::vector<std::u16string>& names) override;
    int32_t LanguageIndex(std::u16string_view upperCaseName) override;
    bool ReadCategories(int language, NameList& list) override {
        return database_.readCategories(language, list);
    }
    bool ReadCategoryMaterials(int32_t category, int language, NameList& list) override {
        return database_.readCategoryMaterials(category, language, list);
    }
    bool ReadMaterialCategory(int32_t code, int32_t& category) override {
        return database_.readMaterialCategory(code, category);
    }
    bool LoadMaterial(int32_t code, int32_t set, char letter, MaterialRecord& record) override {
        return database_.loadMaterial(code, set, letter, record);
    }
    bool ReadPowerSettings(int32_t code, int32_t set, char letter, PowerSettingsRecord& record) override {
        return database_.readPowerSettings(code, set, letter, record);
    }
    bool ReadUserSettings(int32_t code, MaterialRecord& record) override {
        return database_.readUserSettings(code, record);
    }
    bool SaveUserSettings(int32_t code, const MaterialRecord& record) override {
        return database_.saveUserSettings(code, record);
    }
    bool ReadWarningText(int32_t flags, int language, std::u16string& text) override {
        return database_.readWarningText(flags, language, text);
    }
    bool ReadDbVersion(std::u16string& text) override { return database_.readDbVersion(text, false); }
    std::u16string ReadResourceString(int language, int32_t id) override {
        return database_.readResourceStringW(language, id);
    }

private:
    MaterialDatabase& database_;
};

}  // namespace klv::zrvgui
