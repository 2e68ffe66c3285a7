#pragma once
// The printer settings library's side of the engraver settings file (.las):
// saving a settings block to a file and loading one into a block. The file is
// the one the driver user interface reads and writes, so both name a model's
// section alike, keep pen speeds in 1/100 inch per second and name languages
// by the same codes; the library also takes a language by its list name.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings/EngraverSettingsFile.h"
#include "common/settings/PrinterSettings.h"

namespace klv::zrvgui {

// What loading and saving ask of the library around them.
class SettingsFileHost {
public:
    // The word that names a language of the list in the file; empty for none.
    virtual std::u16string LanguageWord(uint32_t languageIndex) = 0;
    // The list index of a file's language word, -1 when the list lacks it.
    virtual int32_t LanguageIndexOfWord(std::u16string_view word) = 0;
    // Asked when the file's first section names another model: true imports
    // it anyway.
    virtual bool ConfirmOtherModel(std::u16string_view fileSection, std::u16string_view section) = 0;

protected:
    ~SettingsFileHost() = default;
};

// Writes the block's keys into its model's section of an emptied file.
// false when a write failed.
bool WritePrinterSettingsFile(SetupFile& file, const PrinterSettings& block, SettingsFileHost& host);

// Reads a file into the block: the material, pen and language values always,
// the model and raster values as well when the driver called. Every value is
// range-checked as the pages check it; one out of range leaves its field as
// it was. false, with the block untouched, when the user declined another
// model's file.
bool ReadPrinterSettingsFile(const SetupFile& file, PrinterSettings& block, SettingsFileHost& host);

}  // namespace klv::zrvgui
