#include "settingsui/core/MaterialTapers.h"

#include <algorithm>

#include "common/taper/TaperEntry.h"

namespace klv::zrvgui {
namespace {

// The file's readers list no more profiles than this; a larger count is a
// damaged file, not a thousand and one names to look up.
constexpr int64_t kMostFileTapers = 1000;

std::u16string ShoulderName(const ShoulderSettings& shoulder) {
    const char16_t* name = shoulder.ShoulderName;
    const size_t most = std::size(shoulder.ShoulderName);
    size_t length = 0;
    while (length < most && name[length] != u'\0') ++length;
    return std::u16string(name, length);
}

}  // namespace

std::vector<MaterialTaper> CustomMaterialTapers(const TaperIniSource& file, const TaperFileForm& form) {
    std::vector<MaterialTaper> tapers;
    std::u16string countText;
    if (!file.Read(form.general, form.howMany, form.countAndStepLimit, countText)) return tapers;
    int64_t count = 0;
    if (!ScanTaperNumber(countText, form.numbers, count, nullptr)) return tapers;
    // "%u" of "-1" wraps; read back as the signed count it was written as.
    if (form.numbers == TaperNumberForm::Unsigned) count = static_cast<int32_t>(count);
    count = std::min(count, kMostFileTapers);
    for (int64_t n = 0; n < count; ++n) {
        const auto index = static_cast<int32_t>(kBuiltInTaperCount + n);
        ShoulderSettings block{};
        if (LoadTaperProfile(file, form, index, block)) tapers.push_back({index, ShoulderName(block)});
    }
    return tapers;
}

int32_t TaperIndexOfShoulder(const ShoulderSettings& shoulder, const std::vector<MaterialTaper>& custom) {
    if (shoulder.ShoulderResourceID != 0) {
        for (int i = 0; i < kBuiltInTaperCount; ++i)
            if (ShoulderProfileNameId(i, ShoulderNameIds::SettingsLibrary) == shoulder.ShoulderResourceID)
                return i;
        return -1;
    }
    const std::u16string name = ShoulderName(shoulder);
    if (name.empty()) return -1;
    for (const MaterialTaper& taper : custom)
        if (SameTaperName(taper.name, name)) return taper.index;
    return -1;
}

}  // namespace klv::zrvgui
