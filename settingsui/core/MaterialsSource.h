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

protected:
    ~MaterialsSource() = default;
};

}  // namespace klv::zrvgui
