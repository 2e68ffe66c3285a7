/*
 * Keeps a small material database in memory: the constructor fills in categories, materials with
 * names in two languages, power rows by set, and user settings, and the other functions read and
 * change them. Open has to succeed first; until then the calls that read or change rows fail,
 * while PowerRows and the Stored functions look at the data regardless. User settings have two
 * layers, where a saved entry hides the seeded one of the same code. Changes last only as long as
 * the object.
 */
#include "settingsui/standin/SeededMaterials.h"

#include "common/materials/DatabaseText.h"
#include "common/materials/PowerClasses.h"
#include "common/base/Utf16.h"

namespace klv::zrvgui {
namespace {

// The position in this list is the language index, and it also indexes the names of each category
// and material, so the seeded names must come in the same order, English first.
constexpr int kLanguages = 2;
const char16_t* const kLanguageColumns[kLanguages] = {u"ENGLISH", u"GERMAN"};
constexpr int32_t kStandardCategory = 1;
constexpr int32_t kCustomerCategory = 900;  // customer categories are numbered from 900
constexpr int32_t kFirstCustomerCode = 9000;
// Codes run from 1 to 9999; SaveMaterial refuses others and NextFreeMaterialCode stops before this
// limit.
constexpr int32_t kCodeLimit = 10000;

// Only the raster values and the cutting depth vary. Marking takes half the raster power, so 8000
// gives 4000, and the remaining values are fixed.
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
    // Marks the settings as a real row; SavePowerSettings passes over entries without it.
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
    // The slots rise evenly: 0, 60, 120 and so on.
    for (int i = 0; i < kStoredCalibrationSlots; ++i) m.calibration[i] = 60 * i;
    return m;
}

}  // namespace

SeededMaterials::SeededMaterials() {
    categories_ = {{kStandardCategory, {"Acrylic", "Acryl"}},
                   {kCustomerCategory, {"My Materials", "Meine Materialien"}}};
    // The row keys come from powerSetOfPower rather than fixed numbers, so they follow its
    // division into sets.
    const int32_t set30 = powerSetOfPower(30);
    const int32_t set75 = powerSetOfPower(75);
    materials_[1001] = {kStandardCategory, {"Cast Acrylic", "Acrylglas gegossen"}, Record(1001, 0, 4), {}};
    materials_[1001].power = {{set30, SeedPower(8000, 3000, 6350)}, {set75, SeedPower(5000, 6000, 6350)}};
    // Bit 0 is the one ReadWarningText answers, so this is the seeded material whose flags are set
    // to give a warning text.
    materials_[1001].record.WarningFlags = 1;
    materials_[1002] = {
        kStandardCategory, {"Extruded Acrylic", "Acrylglas extrudiert"}, Record(1002, 2, 3), {}};
    materials_[1002].power = {{set30, SeedPower(7000, 2500, 3175)}, {set75, SeedPower(4000, 5000, 3175)}};
    materials_[9001] = {kCustomerCategory, {"Custom Oak", "Eiche"}, Record(9001, 0, 5), {}};
    materials_[9001].power = {{set30, SeedPower(9000, 2000, 6350)}, {set75, SeedPower(6000, 4000, 6350)}};
    MaterialRecord user;
    // One record serves both entries and is copied into the map each time, so the second must
    // reset what the first has set. Material 1002 gets no entry, and ReadUserSettings returns
    // false for it until settings are saved.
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
    // Counts attempts, failed ones included. Opening again with failOpen set also closes a
    // database that was open.
    ++opens;
    open_ = !failOpen;
    return open_;
}

// Looks at failOpen rather than open_, so it works before Open. The names are added to the end of
// the list, which is not emptied first.
bool SeededMaterials::ReadLanguageNames(std::vector<std::u16string>& names) {
    if (failOpen) return false;
    for (const char16_t* column : kLanguageColumns) names.emplace_back(column);
    return true;
}

// The comparison is exact, so the caller must pass the name in capitals; "German" gives -1.
int32_t SeededMaterials::LanguageIndex(std::u16string_view upperCaseName) {
    for (int i = 0; i < kLanguages; ++i)
        if (upperCaseName == kLanguageColumns[i]) return i;
    return -1;
}

bool SeededMaterials::ReadCategories(int language, NameList& list) {
    if (!open_) return false;
    // A language outside the list falls back to English here and in ReadCategoryMaterials, whereas
    // the functions that read a single name refuse it.
    const int column = language >= 0 && language < kLanguages ? language : 0;
    for (const Category& category : categories_) insertSorted(list, {category.id, category.names[column]});
    return true;
}

// A category without materials, or an unknown one, adds nothing and still counts as success.
bool SeededMaterials::ReadCategoryMaterials(int32_t category, int language, NameList& list) {
    if (!open_) return false;
    const int column = language >= 0 && language < kLanguages ? language : 0;
    for (const auto& [code, material] : materials_)
        if (material.category == category) insertSorted(list, {code, material.names[column]});
    return true;
}

bool SeededMaterials::ReadMaterialCategory(int32_t code, int32_t& category) {
    // As the database: category 0 for a code without a material.
    const auto it = materials_.find(code);
    // The output is written even when the database is closed, so the caller never keeps an old
    // category.
    category = open_ && it != materials_.end() ? it->second.category : 0;
    return open_;
}

// Falls back to the lowest-numbered set when the material has no row for the one asked for, so
// null means no material or no rows at all. It does not check open_; ReadPowerSettings does that.
// The pointer leads into the stored row and lasts only while that row does.
const PowerSettingsRecord* SeededMaterials::Power(int32_t code, int32_t set) const {
    const auto it = materials_.find(code);
    if (it == materials_.end() || it->second.power.empty()) return nullptr;
    const auto row = it->second.power.find(set);
    return row != it->second.power.end() ? &row->second : &it->second.power.begin()->second;
}

bool SeededMaterials::LoadMaterial(int32_t code, int32_t set, char letter, MaterialRecord& record) {
    const auto it = materials_.find(code);
    if (!open_ || it == materials_.end()) return false;
    // The stored record must be copied first, because it replaces the whole output; the name,
    // power row and user settings are then laid over it. The name is the English one whatever
    // language is in use. The results of the last two reads are ignored, so a material without
    // power rows or user settings still loads with the values of its record.
    record = it->second.record;
    record.name = Utf8ToWide(it->second.names[0]);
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
    // A saved entry wins over a seeded one as a whole. For 1001 the seeded thickness 3175 and
    // intensities 10 and -5 apply until something is saved.
    const auto saved = savedUserSettings.find(code);
    const auto seeded = userSettings_.find(code);
    const MaterialRecord* user = saved != savedUserSettings.end() ? &saved->second
                                 : seeded != userSettings_.end()  ? &seeded->second
                                                                  : nullptr;
    if (user == nullptr) return false;
    // Only these four fields are replaced, so the caller's record keeps its other values.
    record.MaterialThickness = user->MaterialThickness;
    record.RasterIntensity = user->RasterIntensity;
    record.VectorMarkIntensity = user->VectorMarkIntensity;
    record.VectorCutIntensity = user->VectorCutIntensity;
    return true;
}

bool SeededMaterials::SaveUserSettings(int32_t code, const MaterialRecord& record) {
    if (!open_) return false;
    // Keeps the whole record, though ReadUserSettings takes four fields from it. The code need not
    // belong to a material, and the seeded entry stays underneath.
    savedUserSettings[code] = record;
    return true;
}

// Only bit 0 has a text; other flags give an empty one. The text is set even when the result is
// false.
bool SeededMaterials::ReadWarningText(int32_t flags, int, std::u16string& text) {
    text = (flags & 1) != 0 ? u"Ventilate well while cutting." : u"";
    return open_;
}

bool SeededMaterials::ReadDbVersion(std::u16string& text) {
    if (!open_) return false;
    text = u"4.2";
    return true;
}

// The language is ignored, and an id without a text gives an empty string rather than an error.
std::u16string SeededMaterials::ReadResourceString(int, int32_t id) {
    switch (id) {
    case 44: return u"Enter the material's thickness.";
    case 70: return u"Thickness Missing";
    case 7: return u"Standard categories cannot be changed.";
    case 23: return u"Copy of";
    case 71: return u"No categories";
    case 72: return u"Add Category";
    case 73: return u"Edit Category";
    case 74: return u"Delete Category";
    case 37: return u"Cancel";
    case 77: return u"New Category";
    case 79: return u"Delete this material?";
    case 81: return u"This is a standard material and cannot be changed.";
    case 82: return u"Do you want to work on a copy?";
    case 95: return u"Raster";
    case 103: return u"Vector";
    case 104: return u"Marking";
    case 106: return u"Vector";
    case 107: return u"Cutting";
    case 108: return u"Cut";
    case 109: return u"Max. Depth";
    case 110: return u"Shallow Cut";
    case 111: return u"Deep Cut";
    case 130: return u"Delete this category and all its materials?";
    case 141: return u"This material code is taken.";
    case 150: return u"Depth";
    default: return u"";
    }
}

bool SeededMaterials::ReadMaterialName(int32_t code, int language, std::u16string& name) {
    const auto it = materials_.find(code);
    if (!open_ || language < 0 || language >= kLanguages) return false;
    // As the database: a code without a names row reads as "ID#" and the code.
    name = it != materials_.end() ? Utf8ToWide(it->second.names[language])
                                  : WidenAscii("ID#" + std::to_string(code));
    return true;
}

int SeededMaterials::LanguageCount() { return kLanguages; }

// Takes the lowest free code, so a deleted material's code is used again. With the seeded data a
// customer category gets 9000, and 9002 once 9000 is also taken. A result of 0 means the database
// is closed, -1 that no code is left.
int32_t SeededMaterials::NextFreeMaterialCode(int32_t category) {
    if (!open_) return 0;
    const int32_t first = category >= kCustomerCategory ? kFirstCustomerCode : 1;
    for (int32_t code = first; code < kCodeLimit; ++code)
        if (materials_.count(code) == 0) return code;
    return -1;
}

// Finds customer materials whose name begins with the text, compared byte by byte in UTF-8 and so
// case-sensitive: "Cus" finds "Custom Oak" and "cus" does not. An empty text matches them all.
// Hits are appended without the sorting the other lists get.
bool SeededMaterials::SearchMaterials(int language, std::u16string_view text, NameList& list) {
    if (!open_ || language < 0 || language >= kLanguages) return false;
    const std::string start = WideToUtf8(text);
    for (const auto& [code, material] : materials_)
        if (code >= kFirstCustomerCode && material.names[language].compare(0, start.size(), start) == 0)
            list.push_back({code, material.names[language]});
    return true;
}

bool SeededMaterials::SaveMaterial(int32_t category, int language, int32_t set, char, bool,
                                   MaterialRecord& record, const std::vector<std::u16string>* names,
                                   bool insert) {
    // The checks come before the lookup below, which would create an empty material for an unknown
    // code.
    if (!open_ || record.code <= 0 || record.code >= kCodeLimit) return false;
    const bool exists = materials_.count(record.code) != 0;
    if (insert == exists) return false;  // a second row, or no row to update
    Material& material = materials_[record.code];
    material.category = category;
    material.record = record;
    // Replaces the row of this one set and leaves the others; a negative set saves the material
    // without touching its power rows.
    if (set >= 0) material.power[set] = record.power;
    // A null list keeps the stored names, and a short one changes only the languages it covers.
    if (names != nullptr)
        for (int i = 0; i < kLanguages && size_t(i) < names->size(); ++i)
            material.names[i] = WideToUtf8((*names)[size_t(i)]);
    // Hands the name back in the caller's record after the stored copy was made. LoadMaterial
    // takes the name from the names list, so the stored copy's own name does not matter there.
    if (names != nullptr && language >= 0 && size_t(language) < names->size())
        record.name = (*names)[size_t(language)];
    return true;
}

bool SeededMaterials::SavePowerSettings(int32_t code, char, PowerSetEntry (&entries)[kPowerSetCount]) {
    if (!open_) return false;
    // The rows are keyed by code and class alone, as in the database: rows
    // under a code without a material are kept (and counted) all the same.
    auto& rows = powerRowsWithoutMaterial_[code];
    const auto it = materials_.find(code);
    auto& power = it != materials_.end() ? it->second.power : rows;
    // The first pass only checks, so that a refusal leaves the rows unchanged. An entry marked
    // newRow must not have a row yet, and one without the mark must have one; if set 0 fits and
    // set 1 does not, neither is written.
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        const PowerSetEntry& e = entries[set];
        if (!e.settings.stored || !e.changed) continue;
        if ((power.count(set) != 0) == (e.newRow != 0)) return false;  // all or nothing
    }
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        PowerSetEntry& e = entries[set];
        if (!e.settings.stored || !e.changed) continue;
        power[set] = e.settings;
        // The marks are cleared because the row now exists: a second save of the same entries
        // skips them, and a later change is treated as an update.
        e.newRow = 0;
        e.changed = 0;
    }
    // Asking for the code's rows above created an entry even when the material exists, so an empty
    // one is dropped again.
    if (rows.empty()) powerRowsWithoutMaterial_.erase(code);
    return true;
}

// Both layers of user settings go with the material, so a new material under the same code does
// not inherit them. Deleting an unknown code succeeds.
bool SeededMaterials::DeleteMaterial(int32_t code) {
    if (!open_) return false;
    materials_.erase(code);
    userSettings_.erase(code);
    savedUserSettings.erase(code);
    return true;
}

bool SeededMaterials::ReadCategoryName(int32_t category, int language, std::u16string& name) {
    if (!open_ || language < 0 || language >= kLanguages) return false;
    for (const Category& c : categories_)
        if (c.id == category) {
            name = Utf8ToWide(c.names[language]);
            return true;
        }
    // An unknown category is not an error: the name comes back empty and the result is true.
    name.clear();
    return true;
}

int32_t SeededMaterials::NextFreeCategoryId(int32_t start) {
    if (!open_) return 0;
    // Needs no upper limit, since the categories are finite and some id from start onwards is
    // free. With the seeded categories, starting at 900 gives 901.
    for (int32_t id = start;; ++id) {
        bool taken = false;
        for (const Category& c : categories_) taken = taken || c.id == id;
        if (!taken) return id;
    }
}

// Puts the same name in every language, whether the category exists or is added here.
// RenameCategory changes one language alone.
bool SeededMaterials::WriteNames(int32_t category, std::string_view utf8Name) {
    if (!open_ || category <= 0) return false;
    for (Category& c : categories_)
        if (c.id == category) {
            for (std::string& name : c.names) name = std::string(utf8Name);
            return true;
        }
    categories_.push_back({category, {std::string(utf8Name), std::string(utf8Name)}});
    return true;
}

bool SeededMaterials::RenameCategory(int32_t category, int language, std::u16string_view name) {
    if (!open_ || language < 0 || language >= kLanguages) return false;
    for (Category& c : categories_)
        if (c.id == category) {
            c.names[language] = WideToUtf8(name);
            return true;
        }
    return true;  // an update of no row changes nothing
}

bool SeededMaterials::DeleteCategory(int32_t category) {
    if (!open_ || category <= 0) return false;
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns. Materials
    // filed under the category go even when the category itself is not in the list.
    for (auto it = materials_.begin(); it != materials_.end();)
        it = it->second.category == category ? materials_.erase(it) : std::next(it);
    for (auto it = categories_.begin(); it != categories_.end(); ++it)
        if (it->id == category) {
            categories_.erase(it);
            // The loop must end here, as the iterator is no longer valid after the erase.
            break;
        }
    return true;
}

std::u16string SeededMaterials::StoredName(int32_t code, int language) const {
    const auto it = materials_.find(code);
    return it != materials_.end() && language >= 0 && language < kLanguages
               ? Utf8ToWide(it->second.names[language])
               : u"";
}

// 0 stands for an unknown code, as in ReadMaterialCategory.
int32_t SeededMaterials::StoredCategory(int32_t code) const {
    const auto it = materials_.find(code);
    return it != materials_.end() ? it->second.category : 0;
}

// Adds the rows kept under the code before a material existed to the material's own, since
// SavePowerSettings may have filled either place.
size_t SeededMaterials::PowerRows(int32_t code) const {
    const auto it = materials_.find(code);
    const auto orphan = powerRowsWithoutMaterial_.find(code);
    return (it != materials_.end() ? it->second.power.size() : 0) +
           (orphan != powerRowsWithoutMaterial_.end() ? orphan->second.size() : 0);
}

// The pointer leads into the stored material, so it must not be used after that material is
// deleted; the same holds for StoredPowerRows.
const MaterialRecord* SeededMaterials::StoredRecord(int32_t code) const {
    const auto it = materials_.find(code);
    return it != materials_.end() ? &it->second.record : nullptr;
}

const std::map<int32_t, PowerSettingsRecord>* SeededMaterials::StoredPowerRows(int32_t code) const {
    const auto it = materials_.find(code);
    return it != materials_.end() ? &it->second.power : nullptr;
}

}  // namespace klv::zrvgui
