// The test build's materials: the seeded stand-in, with the test's switches
// exported beside the library's one function.
#include <windows.h>

#include <algorithm>

#include "settingsui/standin/SeededMaterials.h"
#include "settingsui/win/LibrarySession.h"

namespace klv::zrvgui {

SeededMaterials& StandInMaterials() {
    static SeededMaterials materials;
    return materials;
}

MaterialsSource& LibraryMaterials() { return StandInMaterials(); }

}  // namespace klv::zrvgui

// Every open fails while set.
extern "C" void __stdcall StandInMaterialsFail(int fail) {
    klv::zrvgui::StandInMaterials().failOpen = fail != 0;
}

// The thickness (micrometres) saved as the material's user setting; -1 when none was saved.
extern "C" int __stdcall StandInSavedThickness(int code) {
    const auto& saved = klv::zrvgui::StandInMaterials().savedUserSettings;
    const auto it = saved.find(code);
    return it != saved.end() ? it->second.MaterialThickness : -1;
}

// The stored name of a material in a language column, as far as the buffer
// holds it; -1 when the code has no material.
extern "C" int __stdcall StandInMaterialName(int code, int language, wchar_t* buffer, int capacity) {
    const auto& materials = klv::zrvgui::StandInMaterials();
    if (!materials.HasMaterial(code) || buffer == nullptr || capacity <= 0) return -1;
    const std::u16string name = materials.StoredName(code, language);
    const int length = std::min(static_cast<int>(name.size()), capacity - 1);
    std::copy(name.begin(), name.begin() + length, buffer);
    buffer[length] = L'\0';
    return length;
}

// The category of a stored material; 0 when the code has none.
extern "C" int __stdcall StandInMaterialCategory(int code) {
    return klv::zrvgui::StandInMaterials().StoredCategory(code);
}

// How many power rows the code has, with or without a material.
extern "C" int __stdcall StandInPowerRows(int code) {
    return static_cast<int>(klv::zrvgui::StandInMaterials().PowerRows(code));
}

// The stored material's taper index; -1 when the code has no material.
extern "C" int __stdcall StandInMaterialTaper(int code) {
    const klv::MaterialRecord* record = klv::zrvgui::StandInMaterials().StoredRecord(code);
    return record != nullptr ? record->TaperIndex : -1;
}

// The raster power (hundredths of a percent) of the stored material's one
// power row; -1 when it has no material or not exactly one row.
extern "C" int __stdcall StandInRasterPower(int code) {
    const auto* rows = klv::zrvgui::StandInMaterials().StoredPowerRows(code);
    if (rows == nullptr || rows->size() != 1) return -1;
    return rows->begin()->second.RasterPower;
}
