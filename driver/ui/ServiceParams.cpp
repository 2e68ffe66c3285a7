/*
 * Turns the text of service edits into stored integers and stored integers back into text. Each
 * parser cuts the text to the edit's capacity, reads it into a 64-bit value and writes the field
 * only after its range is settled, so a false return leaves the old value. One letter table serves
 * both raster direction lookups.
 */
#include "driver/ui/ServiceParams.h"

#include <cstdio>

#include "driver/ui/AdvancedSettings.h"

namespace klv {
namespace {

// The position in this table is the radio number, so reordering it changes which letter each radio
// stores.
constexpr int32_t kRasterDirLetters[] = {'B', 'E', 'W'};

ShortText ServiceText(const char* text) {
    ShortText out;
    out.AppendAscii(text);
    return out;
}

// The edit is read as the dialog reads it: its first characters only.
std::u16string_view Capped(std::u16string_view text) { return text.substr(0, kServiceEditCapacity); }

}  // namespace

bool ParseTweak(std::u16string_view text, int32_t& field) {
    int64_t value = 0;
    if (!ReadInteger(Capped(text), value)) return false;
    // Clamped while still 64 bits wide, so the cast cannot lose digits: 25 stores 10 and -25
    // stores -10.
    field = static_cast<int32_t>(value < -kTweakLimit ? -kTweakLimit
                                                      : (value > kTweakLimit ? kTweakLimit : value));
    return true;
}

bool ParseDeflection(std::u16string_view text, int32_t& field) {
    int64_t value = 0;
    // Unlike a tweak, 201 is refused rather than pulled back to 200.
    if (!ReadInteger(Capped(text), value) || value < -kDeflectionLimit || value > kDeflectionLimit)
        return false;
    field = static_cast<int32_t>(value);
    return true;
}

bool ParsePowerRatio(std::u16string_view text, int32_t& field) {
    // Read as unsigned: a negative number wraps past 100 and is refused.
    int64_t value = 0;
    if (!ReadInteger(Capped(text), value) || value < 0 || value > kPowerRatioMax) return false;
    field = static_cast<int32_t>(value);
    return true;
}

ShortText FormatServiceNumber(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return ServiceText(buffer);
}

ShortText FormatPowerRatio(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u%%", static_cast<unsigned>(value));
    return ServiceText(buffer);
}

int32_t RasterDirLetter(int radio) { return radio >= 0 && radio <= 2 ? kRasterDirLetters[radio] : 0; }

int RasterDirRadio(int32_t letter) {
    for (int i = 0; i < 3; ++i) {
        if (kRasterDirLetters[i] == letter) return i;
    }
    // A letter outside the table, such as the 0 RasterDirLetter gives for a bad radio, selects no
    // radio.
    return -1;
}

}  // namespace klv
