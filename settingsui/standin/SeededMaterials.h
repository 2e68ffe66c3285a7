#pragma once
// Materials for the test build of the settings library, where the databases'
// client is not at hand: a standard and a customer category, materials with
// power settings for two power classes, user settings, two language columns,
// resource strings and a database version, seeded as the database layer's
// own tests seed their databases; with a switch that makes every open fail.
// Its writes refuse what the database refuses: a second row under one key,
// an update of a row that does not exist.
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
    bool ReadMaterialName(int32_t code, int language, std::u16string& name) override;
    int LanguageCount() override;
    int32_t NextFreeMaterialCode(int32_t category) override;
    bool SearchMaterials(int language, std::u16string_view text, NameList& list) override;
    bool SaveMaterial(int32_t category, int language, int32_t set, char letter, bool enabled,
                      MaterialRecord& record, const std::vector<std::u16string>* names, bool insert) override;
    bool SavePowerSettings(int32_t code, char letter, PowerSetEntry (&entries)[kPowerSetCount]) override;
    bool DeleteMaterial(int32_t code) override;
    bool ReadCategoryName(int32_t category, int language, std::u16string& name) override;
    int32_t NextFreeCategoryId(int32_t start) override;
    bool WriteNames(int32_t category, std::string_view utf8Name) override;
    bool RenameCategory(int32_t category, int language, std::u16string_view name) override;
    bool DeleteCategory(int32_t category) override;

    // What a test reads back: whether the code has a material, its name in a
    // language column, its category and how many power rows it has.
    bool HasMaterial(int32_t code) const { return materials_.count(code) != 0; }
    std::u16string StoredName(int32_t code, int language) const;
    int32_t StoredCategory(int32_t code) const;
    size_t PowerRows(int32_t code) const;
    // The stored material's record and its power rows by power set; null
    // when the code has no material.
    const MaterialRecord* StoredRecord(int32_t code) const;
    const std::map<int32_t, PowerSettingsRecord>* StoredPowerRows(int32_t code) const;

    // The seeded recipe of a code at a power set (the set's row, or the
    // first class's when the set has none).
    const PowerSettingsRecord* Power(int32_t code, int32_t set) const;

private:
    struct Material {
        int32_t category;
        std::string names[2];  // by language column, UTF-8
        MaterialRecord record;
        std::map<int32_t, PowerSettingsRecord> power;  // by power set
    };
    struct Category {
        int32_t id;
        std::string names[2];  // UTF-8
    };
    std::vector<Category> categories_;
    std::map<int32_t, Material> materials_;
    std::map<int32_t, MaterialRecord> userSettings_;
    std::map<int32_t, std::map<int32_t, PowerSettingsRecord>> powerRowsWithoutMaterial_;
    bool open_ = false;
};

}  // namespace klv::zrvgui
