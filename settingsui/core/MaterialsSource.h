#pragma once
// What the materials page reads from and writes to the materials databases.
// The library's one is the materials database object; the test build's is a
// seeded stand-in, since the databases' client is not at hand everywhere.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/materials/MaterialRecords.h"

namespace klv::zrvgui {

class MaterialsSource {
public:
    virtual bool Open() = 0;  // the standard and customer databases
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The language columns' names (opens and closes the databases); false
    // when they cannot be read.
    virtual bool ReadLanguageNames(std::vector<std::u16string>& names) = 0;
    // The column index of an upper-case language name, -1 when none.
    virtual int32_t LanguageIndex(std::u16string_view upperCaseName) = 0;
    virtual bool ReadCategories(int language, NameList& list) = 0;
    virtual bool ReadCategoryMaterials(int32_t category, int language, NameList& list) = 0;
    virtual bool ReadMaterialCategory(int32_t code, int32_t& category) = 0;
    virtual bool LoadMaterial(int32_t code, int32_t powerSet, char modelLetter, MaterialRecord& record) = 0;
    virtual bool ReadPowerSettings(int32_t code, int32_t powerSet, char modelLetter,
                                   PowerSettingsRecord& record) = 0;
    virtual bool ReadUserSettings(int32_t code, MaterialRecord& record) = 0;
    virtual bool SaveUserSettings(int32_t code, const MaterialRecord& record) = 0;
    virtual bool ReadWarningText(int32_t flags, int language, std::u16string& text) = 0;
    virtual bool ReadDbVersion(std::u16string& text) = 0;
    virtual std::u16string ReadResourceString(int language, int32_t id) = 0;

    // --- What the material and category editors add ---
    virtual bool ReadMaterialName(int32_t code, int language, std::u16string& name) = 0;
    // The number of language columns of the names tables.
    virtual int LanguageCount() = 0;
    // The next free material code of the category's range; 0 when it cannot
    // be read, -1 when the range is full.
    virtual int32_t NextFreeMaterialCode(int32_t category) = 0;
    // Materials whose name in the language starts with the text (UTF-8 names).
    virtual bool SearchMaterials(int language, std::u16string_view text, NameList& list) = 0;
    // The material row, the power row of the set, its 3D values and its names,
    // all or nothing; insert for a row that does not exist yet.
    virtual bool SaveMaterial(int32_t category, int language, int32_t set, char modelLetter, bool enabled,
                              MaterialRecord& record, const std::vector<std::u16string>* names,
                              bool insert) = 0;
    virtual bool SavePowerSettings(int32_t code, char modelLetter,
                                   PowerSetEntry (&entries)[kPowerSetCount]) = 0;
    virtual bool DeleteMaterial(int32_t code) = 0;
    virtual bool ReadCategoryName(int32_t category, int language, std::u16string& name) = 0;
    // The first category id from the start on that no category has; 0 when
    // it cannot be read.
    virtual int32_t NextFreeCategoryId(int32_t start) = 0;
    // The category (made when missing) with the UTF-8 name in every language.
    virtual bool WriteNames(int32_t category, std::string_view utf8Name) = 0;
    virtual bool RenameCategory(int32_t category, int language, std::u16string_view name) = 0;
    // The category and every material in it.
    virtual bool DeleteCategory(int32_t category) = 0;

protected:
    ~MaterialsSource() = default;
};

}  // namespace klv::zrvgui
