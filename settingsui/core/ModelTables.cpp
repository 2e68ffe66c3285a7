/*
 * Answers each question about a model code from fixed code lists or from the settings-library rows
 * of MachineModelTable. Dual-head codes are folded onto their single-head twin for the display
 * name, and for the table lookups when they have no row of their own. The family, page size and
 * letter functions list the twins directly, so a new code has to be entered in each of them. A
 * code that nothing matches gets a fallback value, not an error.
 */
#include "settingsui/core/ModelTables.h"

#include "common/base/Utf16.h"
#include "common/settings/MachineModel.h"

namespace klv::zrvgui {
namespace {

constexpr int32_t kFamilyNrqDesk = 1;
constexpr int32_t kFamilyNrqCompact = 2;
constexpr int32_t kFamilyZrv = 3;
constexpr int32_t kFamilyTbr = 5;
constexpr int32_t kFamilyTbrLarge = 6;

// Default page sizes, 0.1 mm.
constexpr int32_t kPage8128 = 8128;
// The sizes are whole inches at 254 tenths of a millimetre each: 9144 is 36 inches.
constexpr int32_t kPage9144 = 9144;
constexpr int32_t kPage12192 = 12192;
constexpr int32_t kPage4064 = 4064;
constexpr int32_t kPage6096 = 6096;
constexpr int32_t kPage4572 = 4572;
constexpr int32_t kPage3048 = 3048;

// ImageDensity character codes.
constexpr uint32_t kDensity1 = 49;
// The codes are the characters '1' to '8', so 50 stands for '2' and not for fifty.
constexpr uint32_t kDensity2 = 50;
constexpr uint32_t kDensity3 = 51;
constexpr uint32_t kDensity4 = 52;
constexpr uint32_t kDensity5 = 53;
constexpr uint32_t kDensity6 = 54;
constexpr uint32_t kDensity7 = 55;
constexpr uint32_t kDensity8 = 56;

bool Between(int32_t code, int32_t low, int32_t high) { return code >= low && code <= high; }

// The single-head code of a dual-head twin, else the code itself.
int32_t SingleHeadTwin(int32_t code) {
    switch (code) {
    case 13:
    case 22:
    case 24:
    case 26:
    case 39:
    // Each listed twin directly follows its single-head model, so 13 gives 12 and 41 gives 40.
    case 41: return code - 1;
    default: return code;
    }
}

// The settings-library row of the model table that carries the code.
const MachineModel* ModelRow(int32_t code) {
    // A row with the same MachineID but another UiClass is passed over. The result points into the
    // table, so the caller does not own it.
    for (const MachineModel& row : MachineModelTable)
        if (row.UiClass == kUiClassSettingsLibrary && row.MachineID == code) return &row;
    return nullptr;
}

// A twin's own row wins; only without one does the single-head row answer.
const MachineModel* ModelRowOrTwin(int32_t code) {
    if (const MachineModel* row = ModelRow(code)) return row;
    return ModelRow(SingleHeadTwin(code));
}

}  // namespace

int32_t ModelFamily(int32_t code) {
    if (code == 12 || code == 13 || Between(code, 21, 26)) return kFamilyNrqDesk;
    if (code == 50 || code == 51) return kFamilyNrqCompact;
    if (Between(code, 38, 41)) return kFamilyZrv;
    if (code == 60 || code == 62 || code == 64) return kFamilyTbr;
    if (code == 65) return kFamilyTbrLarge;
    return 0;
}

const char16_t* ProductLinePrefix(int32_t code) {
    const int32_t family = ModelFamily(code);
    if (family == kFamilyNrqDesk || family == kFamilyNrqCompact) return u"NRQ";
    if (family == kFamilyZrv || family == kFamilyTbr || family == kFamilyTbrLarge) return u"ZRV";
    return u"";
}

int32_t DefaultPageHeight(int32_t code) {
    // Codes without a rule of their own, unknown ones included, reach the last return; together
    // with DefaultPageWidth that gives 609.6 by 304.8 mm.
    if (Between(code, 23, 26) || code == 64) return kPage8128;
    if (code == 38 || code == 39) return kPage9144;
    if (code == 40 || code == 41) return kPage12192;
    if (code == 50) return kPage4064;
    return kPage6096;
}

int32_t DefaultPageWidth(int32_t code) {
    if (Between(code, 21, 26) || code == 62 || code == 64) return kPage4572;
    if (Between(code, 38, 41)) return kPage6096;
    return kPage3048;
}

char16_t PowerSettingsModelLetter(int32_t code) {
    // These are exactly the codes of families 1 and 3 in ModelFamily.
    if (code == 12 || code == 13 || Between(code, 21, 26) || Between(code, 38, 41)) return u'C';
    return u'A';
}

const char16_t* ModelName(int32_t code) {
    switch (SingleHeadTwin(code)) {
    case 12: return u"Model 12";
    case 21: return u"Model 21";
    case 23: return u"Model 23";
    case 25: return u"Model 25";
    case 38: return u"Model 38";
    case 40: return u"Model 40";
    case 50: return u"Model 50";
    case 51: return u"Model 51";
    case 60: return u"Model 60";
    case 62: return u"Model 62";
    case 64: return u"Model 64";
    case 65: return u"Model 65";
    default: return u"";
    }
}

bool IsTwinbeamModel(int32_t code, int32_t twinbeamSetting) {
    return ModelFamily(code) == kFamilyZrv && twinbeamSetting != 0;
}

uint32_t TwinbeamDensity(bool on, uint32_t density) {
    // Switching on turns '5' into '6' and '6' into '8'; switching off reverses both. Since '6'
    // belongs to both sets, the function must run once per switch: a second "on" would turn that
    // '6' into '8'.
    if (on) {
        if (density == kDensity6) return kDensity8;
        if (density == kDensity5) return kDensity6;
    } else {
        if (density == kDensity8 || density == kDensity7) return kDensity6;
        if (density == kDensity6 || density == kDensity5) return kDensity5;
    }
    // '2' to '4' are the same in both sets. Everything not matched so far, including codes outside
    // '1' to '8', becomes '1'.
    if (density == kDensity4 || density == kDensity3 || density == kDensity2) return density;
    return kDensity1;
}

std::u16string SettingsFileSectionName(int32_t code) {
    if (const MachineModel* row = ModelRowOrTwin(code)) return std::u16string(FieldView(row->Name));
    // Reached when neither the code nor its twin has a row; 22 would then be named "Model 21".
    const std::u16string name = ModelName(code);
    return name.empty() ? std::u16string(u"Unknown") : name;
}

int32_t ModelMaxSpeed(int32_t code) {
    const MachineModel* row = ModelRowOrTwin(code);
    return row != nullptr ? row->MaxSpeed : 0;
}

int32_t ModelMaxZMils(int32_t code) {
    const MachineModel* row = ModelRowOrTwin(code);
    return row != nullptr ? row->MaxZMils : 0;
}

}  // namespace klv::zrvgui
