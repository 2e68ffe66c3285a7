/*
 * Lets the materials page work against the MaterialsSource interface while a MaterialDatabase does
 * the work. Most calls are passed straight on and their result is returned as it is; opening, the
 * language names and the language index carry conditions of their own. The one database object
 * serves every call, so opening or closing it here changes its state for whoever else holds the
 * same object.
 */
#pragma once
// The materials page's source over the materials database object.
#include "common/materials/MaterialDatabase.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class DatabaseMaterials final : public MaterialsSource {
public:
    explicit DatabaseMaterials(MaterialDatabase& database) : database_(database) {}

    // Fails without trying to open anything when the client is missing; otherwise it opens the
    // standard and customer databases together.
    bool Open() override;
    void Close() override { database_.Close(); }
    bool IsOpen() const override { return database_.isOpen(); }
    // Appends to names without clearing it. It opens with a mask of its own and closes the
    // database again even when that open fails, so a caller that needs the database afterwards has
    // to call Open again. Without the client it returns false and closes nothing.
    bool ReadLanguageNames(std::vector<std::u16string>& names) override;
    // Gives -1 until the language columns have been read; the name is passed on as it is, so the
    // caller makes it upper case.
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
    bool ReadMaterialName(int32_t code, int language, std::u16string& name) override {
        return database_.readMaterialName(code, language, name);
    }
    int LanguageCount() override { return database_.languageColumnCount(); }
    int32_t NextFreeMaterialCode(int32_t category) override { return database_.readMaterialRanges(category); }
    bool SearchMaterials(int language, std::u16string_view text, NameList& list) override {
        return database_.searchMaterials(language, text, list);
    }
    bool SaveMaterial(int32_t category, int language, int32_t set, char letter, bool enabled,
                      MaterialRecord& record, const std::vector<std::u16string>* names,
                      bool insert) override {
        return database_.saveMaterial(category, language, set, letter, enabled, record, names, insert);
    }
    // The array is taken by reference with its length, so one that does not have exactly
    // kPowerSetCount entries does not compile.
    bool SavePowerSettings(int32_t code, char letter, PowerSetEntry (&entries)[kPowerSetCount]) override {
        return database_.savePowerSettings(code, letter, entries);
    }
    bool DeleteMaterial(int32_t code) override { return database_.deleteMaterial(code); }
    bool ReadCategoryName(int32_t category, int language, std::u16string& name) override {
        return database_.readCategoryName(category, language, name);
    }
    int32_t NextFreeCategoryId(int32_t start) override {
        return database_.nextFreeId(kNextCategoryId, start);
    }
    // Takes UTF-8 text and no language, unlike RenameCategory, which takes UTF-16 text for one
    // language; StoreCategory converts the name before calling this.
    bool WriteNames(int32_t category, std::string_view utf8Name) override {
        return database_.writeNames(category, utf8Name);
    }
    bool RenameCategory(int32_t category, int language, std::u16string_view name) override {
        return database_.renameCategory(category, language, name);
    }
    bool DeleteCategory(int32_t category) override { return database_.deleteCategory(category); }

private:
    // Not owned: the database has to outlive this object, and this class has no destructor that
    // closes it.
    MaterialDatabase& database_;
};

}  // namespace klv::zrvgui
