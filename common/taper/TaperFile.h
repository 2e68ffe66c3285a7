#pragma once
// The taper profile file: the user's own rubber-stamp profiles as ini text. A
// "General" section holds the count ("HowMany") and the names in list order
// ("Name00", "Name01", ...); each profile has a section of its own name with
// the keys "Step00".."Step15" = "count value". The driver and the settings
// library each keep their own file, with their own words for the section and
// keys and their own number form; how the text is stored (the Windows profile
// functions, or memory in tests) is behind `TaperIniSource` / `TaperIniSink`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/taper/TaperEntry.h"

namespace klv {

class TaperIniSource {
public:
    virtual ~TaperIniSource() = default;
    // The key's value, at most `limit` characters; false when the key (or the
    // file) is missing.
    virtual bool Read(std::u16string_view section, std::u16string_view key, size_t limit,
                      std::u16string& value) const = 0;
};

class TaperIniSink {
public:
    virtual ~TaperIniSink() = default;
    virtual bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) = 0;
};

// One program's words and number form for the file.
struct TaperFileForm {
    std::u16string general;
    std::u16string howMany;
    std::u16string name;
    std::u16string step;
    TaperNumberForm numbers;
    size_t countAndStepLimit;  // longest "HowMany" and step value read, in characters
    size_t nameLimit;          // longest name read, in characters
};

// The settings library's: fixed words, unsigned numbers, 256 characters per value.
TaperFileForm LibraryTaperFileForm();
// The driver's: its string table's words, signed numbers, 1024 characters per
// count and step, 128 per name.
TaperFileForm DriverTaperFileForm(std::u16string general, std::u16string howMany, std::u16string name,
                                  std::u16string step);

// One profile as the file holds it.
struct TaperProfile {
    std::u16string name;
    TaperCounts counts{};
    TaperValues values{};
};

// The valid profiles of the file in its order: an empty name is skipped; a
// name is cut to 31 characters; a missing step reads as "8 0" (four positions
// of power 0); counts above 4 or negative become 4, values above 1000 or
// negative 1000; a step that does not give two numbers drops the profile. No
// count, or one of 0 or less, means none.
std::vector<TaperProfile> ReadTaperProfiles(const TaperIniSource& file, const TaperFileForm& form);

// A profile as a list entry: its steps expanded, then built into entry text.
std::u16string TaperProfileEntry(const TaperProfile& profile);

// The list's custom entries (those after the built-in ones) in the file's
// form: the count, the names, then each profile's sixteen steps as count and
// the value at the step's first position (for a step that is off, where the
// next step starts; 1000 past the last). Stops at the first write that fails;
// false then. The caller writes into an empty file and replaces the old one
// only when this succeeded.
bool WriteTaperProfiles(const std::vector<std::u16string>& customEntries, const TaperFileForm& form,
                        TaperIniSink& file);

// The settings library's look-up by taper index, as a material names its
// taper: 0..4 the built-in profiles (the library's name ids), 5 and up the
// file's profile at "Name" + (index - 5). The block gets resource id 0, the
// name, the expanded steps (a step that does not scan is skipped) and the
// width 1 + the counts, as a list entry applied in the dialog gets them. false,
// with the block unchanged, when there is no such profile.
bool LoadTaperProfile(const TaperIniSource& file, const TaperFileForm& form, int32_t index,
                      ShoulderSettings& block);

}  // namespace klv
