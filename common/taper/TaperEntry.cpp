/*
 * Converts a shoulder taper between its text entry, a name followed by tab-separated count,value
 * pairs, and the profile table the pairs describe. ParseProfileEntry scans and clamps the pairs
 * and lets ExpandTaperSteps lay them out; CompressProfile recovers the counts from a table, and
 * BuildProfileEntry writes the text from table and counts. Counts and table belong together: a
 * step's value is not kept with its count but read back from the table at the position the counts
 * lead to. Entry names are matched without regard to case.
 */
#include "common/taper/TaperEntry.h"

#include <algorithm>
#include <limits>

#include "common/base/Utf16.h"

namespace klv {
namespace {

constexpr char16_t kStepSeparator = u'\t';
constexpr char16_t kPairSeparator = u',';
constexpr int kLastPosition = kShoulderProfileLength - 1;
constexpr unsigned kMaxNumberSuffix = 99999;  // "Custom Shoulder99999": far more names than a list holds

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Folds to upper case one code unit at a time and without a locale, so the result does not depend
// on the user's settings. Units outside the ranges come back unchanged.
char16_t FoldLetter(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    // Latin-1: à..þ except the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: upper case at the even code, lower at the odd, with
    // the pairs shifted by one between 0x139 and 0x148 and 0x179 and 0x17E.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c & ~1u);
    // Here upper case is odd: 0x13A becomes 0x139, and 0x139 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);
    // Greek and Cyrillic small letters.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

// A signed -5 counts as 0; the unsigned form reads -5 as 4294967291, which is cut to
// kTaperStepCountMax.
int32_t ClampCount(int64_t count, TaperNumberForm form) {
    if (count < 0) return form == TaperNumberForm::Signed ? 0 : kTaperStepCountMax;
    return static_cast<int32_t>(std::min<int64_t>(count, kTaperStepCountMax));
}

// A value out of range on either side becomes full power, not the nearer bound: -1 does not give
// 0.
int32_t ClampValue(int64_t value) {
    return value < 0 || value > kTaperFullPower ? kTaperFullPower : static_cast<int32_t>(value);
}

}  // namespace

// Reads like %d or %u of scanf: blanks, one optional sign, then digits up to the first other
// character. Without a digit it returns false and leaves number and rest untouched.
bool ScanTaperNumber(std::u16string_view text, TaperNumberForm form, int64_t& number,
                     std::u16string_view* rest) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    const size_t digits = at;
    constexpr int64_t kSaturated = std::numeric_limits<uint32_t>::max();
    int64_t magnitude = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        // Saturating at each digit keeps the product within int64_t however long the text:
        // 99999999999 ends as 4294967295.
        magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - u'0'), kSaturated);
        ++at;
    }
    if (at == digits) return false;
    if (form == TaperNumberForm::Signed) {
        const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                       : std::numeric_limits<int32_t>::max();
        magnitude = std::min(magnitude, limit);
        number = negative ? -magnitude : magnitude;
    } else {
        // "%u" of "-5" is the unsigned negation.
        number = negative ? static_cast<int64_t>(static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude)))
                          : magnitude;
    }
    if (rest != nullptr) *rest = text.substr(at);
    return true;
}

std::u16string_view TaperEntryName(std::u16string_view entry) {
    return entry.substr(0, entry.find(kStepSeparator));
}

bool SameTaperName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
    return true;
}

int FindTaperEntry(const std::vector<std::u16string>& entries, std::u16string_view name) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameTaperName(TaperEntryName(entries[i]), name)) return static_cast<int>(i);
    return -1;
}

ShoulderSettings ExpandTaperSteps(std::u16string_view name, const TaperCounts& counts,
                                  const TaperValues& values) {
    ShoulderSettings block{};
    CopyToField(block.ShoulderName, name.substr(0, kTaperNameMax));
    // Counts {2, 3} with values {10, 20} and no further steps put 10 at positions 1 and 2, 20 at 3
    // to 5 and full power after that, and make the width 6. The width goes on growing when the
    // table is full, while the writes stop at kLastPosition.
    int position = 1;
    int32_t width = 1;
    for (int k = 0; k < kTaperStepCount; ++k) {
        const int32_t count = std::clamp<int32_t>(counts[k], 0, kTaperStepCountMax);
        width += count;
        for (int32_t n = 0; n < count && position <= kLastPosition; ++n)
            block.ShoulderProfile[position++] = values[k];
    }
    std::fill(block.ShoulderProfile + position, block.ShoulderProfile + kShoulderProfileLength,
              kTaperFullPower);
    block.ShoulderMils = width;
    return block;
}

bool ParseProfileEntry(std::u16string_view entry, TaperNumberForm form, ShoulderSettings& block,
                       TaperCounts& counts) {
    size_t tab = entry.find(kStepSeparator);
    if (tab == std::u16string_view::npos) return false;
    const std::u16string_view name = entry.substr(0, tab);
    TaperCounts stepCounts{};
    TaperValues stepValues{};
    for (int k = 0; k < kTaperStepCount && tab != std::u16string_view::npos; ++k) {
        std::u16string_view pair = entry.substr(tab + 1);
        // tab moves on before the pair is scanned, so a pair that cannot be read keeps count 0,
        // takes no positions, and does not stop the next: A\tx\t3,20 puts 20 at positions 1 to 3.
        tab = entry.find(kStepSeparator, tab + 1);
        int64_t count = 0;
        int64_t value = 0;
        std::u16string_view rest;
        if (!ScanTaperNumber(pair, form, count, &rest) || rest.empty() || rest.front() != kPairSeparator ||
            !ScanTaperNumber(rest.substr(1), form, value, nullptr))
            continue;
        stepCounts[k] = ClampCount(count, form);
        stepValues[k] = ClampValue(value);
    }
    block = ExpandTaperSteps(name, stepCounts, stepValues);
    counts = stepCounts;
    return true;
}

// A step starts at 1 plus the counts before it: with counts {2, 3}, step 1 starts at position 3. A
// start beyond the table gives full power.
int32_t TaperStepValue(const ShoulderSettings& block, const TaperCounts& counts, int step) {
    int position = 1;
    for (int k = 0; k < step && k < kTaperStepCount; ++k)
        position += std::clamp<int32_t>(counts[k], 0, kTaperStepCountMax);
    return position <= kLastPosition ? block.ShoulderProfile[position] : kTaperFullPower;
}

std::u16string BuildProfileEntry(std::u16string_view name, const ShoulderSettings& block,
                                 const TaperCounts& counts) {
    std::u16string entry(name);
    for (int k = 0; k < kTaperStepCount; ++k) {
        const int32_t count = std::clamp<int32_t>(counts[k], 0, kTaperStepCountMax);
        // An empty step has no position of its own; TaperStepValue would return what stands at the
        // start of the step after it.
        const int32_t value = count == 0 ? kTaperFullPower : TaperStepValue(block, counts, k);
        entry += kStepSeparator;
        entry += WidenAscii(std::to_string(count));
        entry += kPairSeparator;
        entry += WidenAscii(std::to_string(value));
    }
    return entry;
}

std::u16string BuildProfileEntry(const ShoulderSettings& block, const TaperCounts& counts) {
    return BuildProfileEntry(FieldView(block.ShoulderName), block, counts);
}

// Only runs below full power become steps: 10, 10, 20, 20, 20, then full power gives {2, 3}. A run
// longer than kTaperStepCountMax goes on in the next step, and whatever remains after
// kTaperStepCount steps is not counted.
TaperCounts CompressProfile(const ShoulderSettings& block) {
    TaperCounts counts{};
    int position = 1;
    for (int k = 0; k < kTaperStepCount && position <= kLastPosition; ++k) {
        const int32_t value = block.ShoulderProfile[position];
        if (value >= kTaperFullPower) break;
        int32_t run = 1;
        while (run < kTaperStepCountMax && position + run <= kLastPosition &&
               block.ShoulderProfile[position + run] == value)
            ++run;
        counts[k] = run;
        position += run;
    }
    return counts;
}

void EndShoulderAtWidth(ShoulderSettings& block) {
    // The position at the width itself keeps its value; a width of kLastPosition leaves nothing to
    // fill.
    const int width = ShoulderWidthMils(block);
    std::fill(block.ShoulderProfile + width + 1, block.ShoulderProfile + kShoulderProfileLength,
              kTaperFullPower);
}

std::u16string UniqueTaperName(const std::vector<std::u16string>& entries, std::u16string_view base) {
    const std::u16string_view first = base.substr(0, kTaperNameMax);
    if (FindTaperEntry(entries, first) < 0) return std::u16string(first);
    for (unsigned n = 2; n <= kMaxNumberSuffix; ++n) {
        const std::u16string number = WidenAscii(std::to_string(n));
        // The base is cut again to leave room for the digits, so the name stays within
        // kTaperNameMax. A taken Custom becomes Custom2, then Custom3.
        std::u16string name(base.substr(0, kTaperNameMax - number.size()));
        name += number;
        if (FindTaperEntry(entries, name) < 0) return name;
    }
    return std::u16string(first);  // not reached by any list a dialog can hold
}

}  // namespace klv
