/*
 * Converts between a language's list index and the offset kept in the record, and builds help file
 * paths. SetDriverLanguage stores the offset, DriverLanguageIndex turns it back into an index, and
 * LocalizedTextId adds it to an English id. Invalid indexes and offsets both fall back to English,
 * which is offset 0.
 */
#include "driver/ui/LanguageBlocks.h"

namespace klv {
namespace {

constexpr const char16_t* kLanguageNames[kDriverLanguageCount] = {
    u"ENGLISH", u"ESPANOL", u"FRANCAIS", u"NEDERLAND", u"DEUTSCH", u"ITALIANO", u"JAPANESE", u"POLSKI",
};

// The printer driver's version folder under the driver directory.
constexpr char16_t kVersionFolder[] = u"3";

// One place is always held back for the NUL, so a capacity of 4 takes three characters. `length`
// carries the end of the text from one call to the next; after false the path must not be used.
bool AppendTo(char16_t* path, size_t capacity, size_t& length, std::u16string_view text) {
    for (char16_t c : text) {
        if (length + 1 >= capacity) return false;
        path[length++] = c;
    }
    path[length] = u'\0';
    return true;
}

}  // namespace

const char16_t* DriverLanguageName(int index) {
    if (index < 0 || index >= kDriverLanguageCount) return u"";
    return kLanguageNames[index];
}

void SetDriverLanguage(EngraverDevMode& record, int index) {
    record.LanguageOffset = index >= 1 && index < kDriverLanguageCount ? index * kLanguageBlockStep : 0;
}

// The remainder test comes first because division alone would accept 2500 as index 2. 8000 passes
// it but fails the range check, as do negative multiples.
int DriverLanguageIndex(int32_t offset) {
    if (offset % kLanguageBlockStep != 0) return 0;
    const int32_t index = offset / kLanguageBlockStep;
    return index >= 1 && index < kDriverLanguageCount ? index : 0;
}

// The offset is added unchecked: 20109 with offset 3000 gives 23109.
uint32_t LocalizedTextId(uint16_t englishId, int32_t languageOffset) {
    return static_cast<uint32_t>(englishId + languageOffset);
}

bool HelpFilePath(std::u16string_view driverDirectory, std::u16string_view name, bool inVersionFolder,
                  char16_t* path, size_t capacity) {
    if (path == nullptr || capacity == 0) return false;
    size_t length = 0;
    path[0] = u'\0';
    bool fits = AppendTo(path, capacity, length, driverDirectory);
    // The empty test must come first, since back() on an empty view is undefined. A directory that
    // already ends in a backslash gets no second one.
    if (fits && (driverDirectory.empty() || driverDirectory.back() != u'\\'))
        fits = AppendTo(path, capacity, length, u"\\");
    if (fits && inVersionFolder) {
        fits = AppendTo(path, capacity, length, kVersionFolder) && AppendTo(path, capacity, length, u"\\");
    }
    return fits && AppendTo(path, capacity, length, name);
}

}  // namespace klv
