#pragma once
// The material editor's database work: loading a material or starting a new
// one, copies into the customer range with unique names, the names of every
// language column, and saving with the power rows of a copy. The dialog keeps
// one MaterialEdit and calls these with the databases open.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/materials/MaterialRecords.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

inline constexpr int32_t kCustomerCategoryFirst = 900;  // the category whose range new codes come from
inline constexpr int32_t kCustomerCodeFirst = 9000;     // codes below are standard materials
inline constexpr int32_t kCustomerCodeLast = 9999;
inline constexpr int32_t kCopyPrefixString = 23;  // text-database string put in front of a copy's name

// Where the editor works: the source and the current language, power class and model letter.
struct EditContext {
    MaterialsSource& source;
    int language;
    int32_t powerSet;
    char letter;
};

struct MaterialEdit {
    MaterialRecord record;  // the working copy
    int32_t category = 0;   // the current category
    bool isNew = false;     // the material has no row yet
    bool clone = false;     // a copy whose other power rows are still to be stored
    int32_t sourceCode = 0;
    uint32_t copySuffix = 0;  // the number " (n)" given to the copy's name; 0 none
};

enum class LoadOutcome {
    kEditing,   // an existing customer material, or a new one
    kStandard,  // a standard material: the operator is asked before a copy is made
    kFailed,
};

// Reads the material of edit.record.code (a code of 0 or less starts a new
// one with the defaults and the next free customer code).
LoadOutcome LoadForEditing(const EditContext& context, MaterialEdit& edit);

// The next free code of the customer range; 0 when it cannot be read or the range is full.
int32_t NextCustomerCode(MaterialsSource& source);

// Turns the loaded material into a copy: the next free code, the copy
// prefix and a unique name. False (nothing changed) when no code is free.
bool StartCopy(const EditContext& context, MaterialEdit& edit);

// The prefix in front of a name, with a blank between unless the prefix ends in one.
std::u16string WithCopyPrefix(std::u16string_view prefix, std::u16string_view name);

// The suffix number a name needs among the materials whose names start with
// it: the largest "(n)" + 1, 2 when none carries one, 0 when there is none.
uint32_t UniqueSuffix(const NameList& hits);
// The name, with " (n)" appended when materials start with it.
std::u16string MakeUniqueName(const EditContext& context, std::u16string_view name, uint32_t& suffix);

// One name per language column for saving.
std::vector<std::u16string> BuildNames(const EditContext& context, const MaterialEdit& edit);

enum class SaveOutcome {
    kSaved,
    kMaterialFailed,   // nothing stored
    kPowerRowsFailed,  // the material is stored; the copy's other power rows are not yet
};

// Stores the working copy: the material with its names (inserted while new),
// its user settings, then for a copy the power rows of every other class
// from the source. A stored material is an existing one from then on.
SaveOutcome SaveMaterialEdits(const EditContext& context, MaterialEdit& edit);

enum class CodeOutcome {
    kIgnored,   // no number, or the same code
    kTaken,     // another material has it; the code stays
    kReplaced,  // outside the customer range: the next free code instead
    kAccepted,
};
// A typed code; a material that gets another code is stored as a new row under it.
CodeOutcome ValidateCode(const EditContext& context, MaterialEdit& edit, std::u16string_view text);

}  // namespace klv::zrvgui
