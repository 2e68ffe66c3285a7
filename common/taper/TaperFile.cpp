/*
 * Converts rubber-stamp profiles to ini keys and back, with a TaperFileForm supplying the words,
 * length limits and number form. Reading goes from the count to the names, and each name is then
 * the section where the sixteen steps are looked up. Writing takes the same path from list
 * entries, each parsed into a block and counts first. The two readers treat a damaged step
 * differently: the list reader drops the profile, while the look-up by index keeps it with that
 * step off.
 */
#include "common/taper/TaperFile.h"

#include <algorithm>

#include "common/base/Utf16.h"

namespace klv {
namespace {

constexpr size_t kLibraryValueLimit = 256;
constexpr size_t kDriverCountAndStepLimit = 1024;
constexpr size_t kDriverNameLimit = 128;
// What a missing step reads as: more positions than a step may cover, power 0.
constexpr char16_t kMissingStep[] = u"8 0";
// The names are read key by key; a damaged count must not keep a dialog from
// opening, and no list holds more profiles than this.
constexpr int64_t kMaxTaperProfiles = 1000;
constexpr int kNumberedKeyDigits = 2;  // "Name00", "Step00": at least two digits

// Pads to two digits but never cuts: 3 gives "Name03" and 100 gives "Name100".
std::u16string NumberedKey(std::u16string_view word, int64_t n) {
    std::u16string digits = WidenAscii(std::to_string(n));
    if (digits.size() < kNumberedKeyDigits) digits.insert(0, kNumberedKeyDigits - digits.size(), u'0');
    return std::u16string(word) + digits;
}

std::u16string Number(int64_t n) { return WidenAscii(std::to_string(n)); }

// The file's clamps: a count above 4 or negative is 4, a value above 1000 or negative 1000.
int32_t FileCount(int64_t count, TaperNumberForm form) {
    // An unsigned scan delivers a negative number as a large positive one, and the cast to 32 bits
    // brings the sign back: "-2" arrives as 4294967294, becomes -2 and ends as 4.
    const int64_t asRead = form == TaperNumberForm::Unsigned ? static_cast<int32_t>(count) : count;
    return asRead < 0 || asRead > kTaperStepCountMax ? kTaperStepCountMax : static_cast<int32_t>(asRead);
}

int32_t FileValue(int64_t value, TaperNumberForm form) {
    const int64_t asRead = form == TaperNumberForm::Unsigned ? static_cast<int32_t>(value) : value;
    return asRead < 0 || asRead > kTaperFullPower ? kTaperFullPower : static_cast<int32_t>(asRead);
}

bool ScanStep(std::u16string_view text, TaperNumberForm form, int32_t& count, int32_t& value) {
    int64_t first = 0;
    int64_t second = 0;
    std::u16string_view rest;
    // The second scan starts where the first stopped, so "2 500" gives 2 and 500, while "2,500"
    // fails at the comma. Both outputs stay untouched on failure.
    if (!ScanTaperNumber(text, form, first, &rest) || !ScanTaperNumber(rest, form, second, nullptr))
        return false;
    count = FileCount(first, form);
    value = FileValue(second, form);
    return true;
}

std::u16string ReadValue(const TaperIniSource& file, std::u16string_view section, std::u16string_view key,
                         size_t limit, std::u16string_view fallback) {
    std::u16string value;
    // The fallback stands in only for a missing key; a key that is present but empty stays empty,
    // and as a step it then fails to scan.
    if (!file.Read(section, key, limit, value)) value = fallback;
    return value.substr(0, limit);
}

// Reads a profile's sixteen steps; `skipBad` leaves a step that does not scan
// off, else such a step makes the whole profile invalid (false).
bool ReadSteps(const TaperIniSource& file, const TaperFileForm& form, TaperProfile& profile, bool skipBad) {
    for (int k = 0; k < kTaperStepCount; ++k) {
        const std::u16string text =
            ReadValue(file, profile.name, NumberedKey(form.step, k), form.countAndStepLimit, kMissingStep);
        int32_t count = 0;
        int32_t value = 0;
        if (!ScanStep(text, form.numbers, count, value)) {
            if (!skipBad) return false;
            // The step keeps the zeros its profile was created with, so it covers no position.
            continue;
        }
        profile.counts[k] = count;
        profile.values[k] = value;
    }
    return true;
}

bool ReadName(const TaperIniSource& file, const TaperFileForm& form, int64_t n, std::u16string& name) {
    name = ReadValue(file, form.general, NumberedKey(form.name, n), form.nameLimit, u"");
    // The cut comes before the steps are read because the shortened name is also the section they
    // are looked up in.
    if (name.size() > kTaperNameMax) name.resize(kTaperNameMax);
    return !name.empty();
}

}  // namespace

TaperFileForm LibraryTaperFileForm() {
    return {u"General",         u"HowMany",        u"Name", u"Step", TaperNumberForm::Unsigned,
            kLibraryValueLimit, kLibraryValueLimit};
}

TaperFileForm DriverTaperFileForm(std::u16string general, std::u16string howMany, std::u16string name,
                                  std::u16string step) {
    return {std::move(general),      std::move(howMany),       std::move(name), std::move(step),
            TaperNumberForm::Signed, kDriverCountAndStepLimit, kDriverNameLimit};
}

std::vector<TaperProfile> ReadTaperProfiles(const TaperIniSource& file, const TaperFileForm& form) {
    std::vector<TaperProfile> profiles;
    const std::u16string countText =
        ReadValue(file, form.general, form.howMany, form.countAndStepLimit, u"0");
    int64_t count = 0;
    if (!ScanTaperNumber(countText, form.numbers, count, nullptr)) return profiles;
    // Without the cast "-1" would count as 4294967295 and be limited to 1000 names to try; as -1
    // it ends the loop at once.
    if (form.numbers == TaperNumberForm::Unsigned) count = static_cast<int32_t>(count);
    count = std::min(count, kMaxTaperProfiles);
    for (int64_t n = 0; n < count; ++n) {
        TaperProfile profile;
        if (!ReadName(file, form, n, profile.name)) continue;
        if (ReadSteps(file, form, profile, false)) profiles.push_back(std::move(profile));
    }
    return profiles;
}

std::u16string TaperProfileEntry(const TaperProfile& profile) {
    // Going through the block normalises the steps: one read as "0 300" covers nothing, so its
    // entry text becomes "0,1000".
    const ShoulderSettings block = ExpandTaperSteps(profile.name, profile.counts, profile.values);
    return BuildProfileEntry(block, profile.counts);
}

bool WriteTaperProfiles(const std::vector<std::u16string>& customEntries, const TaperFileForm& form,
                        TaperIniSink& file) {
    if (!file.Write(form.general, form.howMany, Number(static_cast<int64_t>(customEntries.size()))))
        return false;
    for (size_t n = 0; n < customEntries.size(); ++n) {
        ShoulderSettings block{};
        TaperCounts counts{};
        // An entry without steps is written as its name with every step off.
        if (!ParseProfileEntry(customEntries[n], form.numbers, block, counts)) {
            // The counts are still all zero here because a failed parse changes nothing, so each
            // step is written as "0 1000".
            block = ExpandTaperSteps(TaperEntryName(customEntries[n]), counts, TaperValues{});
        }
        const std::u16string name(FieldView(block.ShoulderName));
        if (!file.Write(form.general, NumberedKey(form.name, static_cast<int64_t>(n)), name)) return false;
        for (int k = 0; k < kTaperStepCount; ++k) {
            // With counts 2, 0, 3 and powers 500 and 700, the second step starts at position 3, as
            // the third does, and is written as "0 700".
            const std::u16string step = Number(counts[k]) + u" " + Number(TaperStepValue(block, counts, k));
            if (!file.Write(name, NumberedKey(form.step, k), step)) return false;
        }
    }
    return true;
}

bool LoadTaperProfile(const TaperIniSource& file, const TaperFileForm& form, int32_t index,
                      ShoulderSettings& block) {
    if (index < 0) return false;
    if (index < kBuiltInTaperCount)
        return LoadShoulderProfile(&block, index, ShoulderNameIds::SettingsLibrary) == 1;
    TaperProfile profile;
    // Index 7 reads "Name02". The count key is not consulted; whether a name is found there
    // decides.
    if (!ReadName(file, form, index - kBuiltInTaperCount, profile.name)) return false;
    // The result can be ignored: with bad steps skipped, the call returns true in every case.
    ReadSteps(file, form, profile, true);
    block = ExpandTaperSteps(profile.name, profile.counts, profile.values);
    return true;
}

}  // namespace klv
