#include "settingsui/standin/SeededMaterials.h"

#include "common/materials/PowerClasses.h"

namespace klv::zrvgui {
namespace {

constexpr int kLanguages = 2;
const char16_t* const kLanguageColumns[kLanguages] = {u"ENGLISH", u"GERMAN"};
constexpr int32_t kStandardCategory = 1;
constexpr int32_t kCustomerCategory = 100;  // customer categories are numbered from 100

PowerSettingsRecord SeedPower(int32_t rasterPower, int32_t rasterSpeed, int32_t maxCutDepth) {
    PowerSettingsRecord p;
    initPowerSettings(p);
    p.RasterTweak = 2;
    p.RasterPower = rasterPower;
    p.RasterSpeed = rasterSpeed;
    p.VectorMarkPower = rasterPower / 2;
    p.VectorMarkSpeed = 5000;
    p.VectorShallowCutPower = 3000;
    p.VectorDeepCutPower = 9000;
    p.VectorShallowCutSpeed = 2000;
    p.VectorDeepCutSpeed = 500;
    p.EnhancedDefinition = 3;
    p.EnhancedContrast = 4;
    p.EnhancedDensity = 5;
    p.MaxCutDepth = maxCutDepth;
    p.stored = 1;
    return p;
}

MaterialRecord Record(int32_t code, int32_t printMode, int32_t density) {
    MaterialRecord m;
    initMaterial(m);
    m.code = code;
    m.PrintMode = printMode;
    m.ImageDensity = density;
    m.TaperIndex = 1;
    m.PrintDirec = 1;
    m.VectorShallowCutDepth = 0;
    m.VectorDeepCutDepth = 6350;
    m.VectorMarkPPI = 400;
    m.VectorCutPPI = 600;
    for (int i = 0; i < kStoredCalibrationSlots; ++i) m.calibration[i] = 60 * i;
    return m;
}

}  // namespace

SeededMaterials::SeededMaterials() {
    categories_ = {{kStandardCategory, {"Acrylic", "Acryl"}},
                   {kCustomerCategory, {"My Materials", "Meine Materialien"}}};
    const int32_t set30 = powerSetOfPower(30);
    const int32_t set75 = powerSetOfPower(75);
    materials_[1001] = {kStandardCategory, {"Cast Acrylic", "Acrylglas gegossen"}, Record(1001, 0, 4), {}};
    materials_[1001].power = {{set30, SeedPower(8000, 3000, 6350)}, {set75, SeedPower(5000, 6000, 6350)}};
    materials_[1001].record.WarningFlags = 1;
    materials_[1002] = {
        kStandardCategory, {"Extruded Acrylic", "Acrylglas extrudiert"}, Record(1002, 2, 3), {}};
    materials_[1002].power = {{set30, SeedPower(7000, 2500, 3175)}, {set75, SeedPower(4000, 5000, 3175)}};
    materials_[9001] = {kCustomerCategory, {"Custom Oak", "Eiche"}, Record(9001, 0, 5), {}};
    materials_[9001].power = {{set30, SeedPower(9000, 2000, 6350)}, {set75, SeedPower(6000, 4000, 6350)}};
    MaterialRecord user;
    initMaterial(user);
    user.MaterialThickness = 3175;  // 0.125 inch
    user.RasterIntensity = 10;
    user.VectorMarkIntensity = -5;
    userSettings_[1001] = user;
    user.MaterialThickness = 6350;
    user.RasterIntensity = 0;
    user.VectorMarkIntensity = 0;
    userSettings_[9001] = user;
}

bool SeededMaterials::Open() {
    ++opens;
    open_ = !failOpen;
    return open_;
}

bool SeededMaterials::ReadLanguageNames(std::vector<std::u16string>& names) {
    if (failOpen) return false;
    for (const char16_t* column : kLanguageColumns) names.emplace_back(column);
    return true;
}

int32_t SeededMaterials::LanguageIndex(std::u16string_view upperCaseName) {
    for (int i = 0; i < kLanguages; ++i)
        if (upperCaseName == kLanguageColumns[i]) return i;
    return -1;
}

bool SeededMaterials::ReadCategories(int language, NameList& list) {
    if (!open_) return false;
    const int column = language >= 0 && language < kLanguages ? language : 0;
    for (const Category& category : categories_) insertSorted(list, {category.id, category.names[column]});
    return true;
}

bool SeededMaterials::ReadCategoryMaterials(int32_t category, int language, NameList& list) {
    if (!open_) return false;
    const int column = language >= 0 && language < kLanguages ? language : 0;
    for (const auto& [code, material] : materials_)
        if (material.category == category) insertSorted(list, {code, material.names[column]});
    return true;
}

bool SeededMaterials::ReadMaterialCategory(int32_t code, int32_t& category) {
    const auto it = materials_.find(code);
    category = open_ && it != materials_.end() ? it->second.category : 0;
    return open_ && it != materials_.end();
}

const PowerSettingsRecord* SeededMaterials::Power(int32_t code, int32_t set) const {
    const auto it = materials_.find(code);
    if (it == materials_.end() || it->second.power.empty()) return nullptr;
    const auto row = it->second.power.find(set);
    return row != it->second.power.end() ? &row->second : &it->second.power.begin()->second;
}

bool SeededMaterials::LoadMaterial(int32_t code, int32_t set, char letter, MaterialRecord& record) {
    const auto it = materials_.find(code);
    if (!open_ || it == materials_.end()) return false;
    record = it->second.record;
    record.name = std::u16string(it->second.names[0].begin(), it->second.names[0].end());
    ReadPowerSettings(code, set, letter, record.power);
    ReadUserSettings(code, record);
    return true;
}

bool SeededMaterials::ReadPowerSettings(int32_t code, int32_t set, char, PowerSettingsRecord& record) {
    const PowerSettingsRecord* power = open_ ? Power(code, set) : nullptr;
    if (power == nullptr) return false;
    record = *power;
    return true;
}

bool SeededMaterials::ReadUserSettings(int32_t code, MaterialRecord& record) {
    if (!open_) return false;
    const auto saved = savedUserSettings.find(code);
    const auto seeded = userSettings_.find(code);
    const MaterialRecord* user = saved != savedUserSettings.end() ? &saved->second
                                 : seeded != userSettings_.end()  ? &seeded->second
                                                                  : nullptr;
    if (user == nullptr) return false;
    record.MaterialThickness = user->MaterialThickness;
    record.RasterIntensity = user->RasterIntensity;
    record.VectorMarkIntensity = user->VectorMarkIntensity;
    record.VectorCutIntensity = user->VectorCutIntensity;
    return true;
}

bool SeededMaterials::SaveUserSettings(int32_t code, const MaterialRecord& record) {
    if (!open_) return false;
    savedUserSettings[code] = record;
    return true;
}

bool SeededMaterials::ReadWarningText(int32_t flags, int, std::u16string& text) {
    text = (flags & 1) != 0 ? u"Ventilate well while cutting." : u"";
    return open_;
}

bool SeededMaterials::ReadDbVersion(std::u16string& text) {
    if (!open_) return false;
    text = u"4.2";
    return true;
}

std::u16string SeededMaterials::ReadResourceString(int, int32_t id) {
    switch (id) {
    case 44: return u"Enter the material's thickness.";
    case 70: return u"Thickness Missing";
    case 71: return u"No categories";
    default: return u"";
    }
}

}  // namespace klv::zrvgui
