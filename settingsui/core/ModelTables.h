#pragma once
// The printer settings library's small tables keyed by the model code (the
// settings block's MachineID): family, display name, product line, default
// page, power-settings letter, two-beam density sets and the section name of
// the engraver settings file.
#include <cstdint>
#include <string>

namespace klv::zrvgui {

// 1 for 12, 13, 21..26; 2 for 50, 51; 3 for 38..41; 5 for 60, 62, 64; 6 for
// 65; 0 otherwise. The dual-head twins take their single-head twin's family.
int32_t ModelFamily(int32_t modelCode);
// "NRQ", "ZRV" or empty: the product line's folder word.
const char16_t* ProductLinePrefix(int32_t modelCode);
int32_t DefaultPageHeight(int32_t modelCode);  // 0.1 mm
int32_t DefaultPageWidth(int32_t modelCode);   // 0.1 mm
// The model column of the database's power settings.
char16_t PowerSettingsModelLetter(int32_t modelCode);
// The display name ("Model 12"), empty for a code the library does not know.
const char16_t* ModelName(int32_t modelCode);
// Family 3 with the settings file's "Twinbeam" on.
bool IsTwinbeamModel(int32_t modelCode, int32_t twinbeamSetting);

// Maps an ImageDensity character code ('1'..'8') into the two-beam set (on)
// or back into the ordinary one.
uint32_t TwinbeamDensity(bool on, uint32_t density);

// The section of an engraver settings file for a model code. The driver names
// a model's section after the row of its model table, so the library names it
// the same way: the row that carries the code (or its single-head twin's);
// a code without a row takes its display name, any other code "Unknown".
std::u16string SettingsFileSectionName(int32_t modelCode);

// The model table row's maximum speed (1/100 inch per second) and Z travel
// (mils) for a code, 0 when no row carries it: what a block without its own
// limits falls back to.
int32_t ModelMaxSpeed(int32_t modelCode);
int32_t ModelMaxZMils(int32_t modelCode);

}  // namespace klv::zrvgui
