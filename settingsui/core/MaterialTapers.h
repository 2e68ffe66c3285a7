#pragma once
// The tapers a material can name: the five built-in profiles, then the
// user's own of the library's taper file. A material stores a taper as the
// index the applying code loads it by (0..4 built-in, 5 + n the file's
// "Name" + n), so the editor lists the file's profiles under those indexes
// and not by their place among the valid ones.
#include <cstdint>
#include <string>
#include <vector>

#include "common/settings/ShoulderSettings.h"
#include "common/taper/TaperFile.h"

namespace klv::zrvgui {

struct MaterialTaper {
    int32_t index;  // as a material stores it
    std::u16string name;
};

// The file's profiles that a material's taper index loads, in the file's
// order: each "Name" + n (n below the file's count) that names a profile,
// with the index 5 + n. None for a missing file or a count that is no
// number, 0 or less.
std::vector<MaterialTaper> CustomMaterialTapers(const TaperIniSource& file, const TaperFileForm& form);

// The index a material stores for a shoulder the rubber-stamp dialog gave:
// a built-in profile by its name id, a custom one by its name among
// `custom` (without regard to case, as the file's sections are found). -1
// when it is neither.
int32_t TaperIndexOfShoulder(const ShoulderSettings& shoulder, const std::vector<MaterialTaper>& custom);

}  // namespace klv::zrvgui
