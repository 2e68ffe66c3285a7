/*
 * Carries one MaterialEdit from load through copy or code change to save, with each database call
 * going through the context's MaterialsSource. The flags isNew and clone steer the later steps:
 * the first chooses insert or update, the second makes BuildNames and SaveMaterialEdits read names
 * and power rows under sourceCode. LoadForEditing comes first, StartCopy or ValidateCode may then
 * change the code, and SaveMaterialEdits clears each flag once the rows it stands for are stored.
 * A failed save can therefore be repeated with the same MaterialEdit.
 */
#include "settingsui/core/MaterialEditing.h"

#include <algorithm>

#include "common/base/Utf16.h"
#include "common/materials/DatabaseText.h"
#include "common/materials/PowerClasses.h"

namespace klv::zrvgui {
namespace {

bool IsCodeDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number between the last "(" and the last ")" after it; 0 when there is none.
uint32_t ParenthesisedNumber(std::u16string_view name) {
    const size_t open = name.rfind(u'(');
    if (open == std::u16string_view::npos) return 0;
    const size_t close = name.rfind(u')');
    if (close == std::u16string_view::npos || close < open) return 0;
    uint32_t number = 0;
    constexpr uint32_t kEnough = 100000000;  // beyond any count of materials; stops the growth
    // Reading ends at the first character that is no digit, so "Foil (12)" gives 12 and "Foil
    // (3mm)" gives 3. The limit is tested before each multiplication, which keeps the result at
    // nine digits and within 32 bits.
    for (size_t i = open + 1; i < close && IsCodeDigit(name[i]) && number < kEnough; ++i)
        number = number * 10 + uint32_t(name[i] - u'0');
    return number;
}

// The name without a trailing " (digits)".
std::u16string_view WithoutSuffix(std::u16string_view name) {
    // The shortest suffix, " (1)", takes four characters.
    if (name.size() < 4 || name.back() != u')') return name;
    const size_t open = name.rfind(u" (");
    // At least one digit must stand between the brackets, so "Foil ()" is returned whole.
    if (open == std::u16string_view::npos || open + 3 > name.size() - 1) return name;
    for (size_t i = open + 2; i + 1 < name.size(); ++i)
        if (!IsCodeDigit(name[i])) return name;
    return name.substr(0, open);
}

std::u16string WithSuffix(std::u16string_view name, uint32_t suffix) {
    std::u16string text(name);
    if (suffix == 0) return text;
    return text + u" (" + WidenAscii(std::to_string(suffix)) + u")";
}

// An empty start matches every text, so BuildNames puts nothing in front of a name in a language
// whose prefix string is empty.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view start) {
    return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

}  // namespace

int32_t NextCustomerCode(MaterialsSource& source) {
    const int32_t code = source.NextFreeMaterialCode(kCustomerCategoryFirst);
    // The source answers 0 for a failed read and -1 for a full range; both become 0, so callers
    // have one value to test.
    return code > 0 ? code : 0;
}

LoadOutcome LoadForEditing(const EditContext& context, MaterialEdit& edit) {
    MaterialRecord& record = edit.record;
    if (record.code <= 0) edit.isNew = true;
    if (edit.isNew) {
        initMaterial(record);
        // The defaults keep the density as the settings block's digit; the
        // editor and the database hold it as 1 to 6.
        constexpr int32_t kDigitZero = '0';
        constexpr int32_t kDensityLow = 1;
        constexpr int32_t kDensityHigh = 6;
        // A character such as '5' (53) becomes 5 here. Whatever is still outside 1 to 6 afterwards
        // is set to 5.
        if (record.ImageDensity > kDensityHigh) record.ImageDensity -= kDigitZero;
        if (record.ImageDensity < kDensityLow || record.ImageDensity > kDensityHigh)
            record.ImageDensity = kDensityHigh - 1;
        record.name.clear();
        record.code = NextCustomerCode(context.source);
        return record.code > 0 ? LoadOutcome::kEditing : LoadOutcome::kFailed;
    }
    // LoadMaterial is handed the whole record, so the code is kept apart and put back after the
    // load.
    const int32_t code = record.code;
    record.RasterIntensity = 0;
    record.VectorMarkIntensity = 0;
    record.VectorCutIntensity = 0;
    if (!context.source.LoadMaterial(code, context.powerSet, context.letter, record))
        return LoadOutcome::kFailed;
    record.code = code;
    context.source.ReadPowerSettings(code, context.powerSet, context.letter, record.power);
    std::u16string name;
    // The name from LoadMaterial stays when the current language's name cannot be read.
    if (context.source.ReadMaterialName(code, context.language, name)) record.name = name;
    return code < kCustomerCodeFirst ? LoadOutcome::kStandard : LoadOutcome::kEditing;
}

std::u16string WithCopyPrefix(std::u16string_view prefix, std::u16string_view name) {
    std::u16string text(prefix);
    // An empty prefix gets no blank, so the name then comes back unchanged.
    if (!text.empty() && text.back() != u' ') text += u' ';
    return text + std::u16string(name);
}

uint32_t UniqueSuffix(const NameList& hits) {
    if (hits.empty()) return 0;
    uint32_t largest = 0;
    // Gaps are not filled: "Foil", "Foil (2)" and "Foil (4)" lead to 5. The hits are prefix
    // matches, so "Foil thick (7)" counts too and would lead to 8.
    for (const NameEntry& hit : hits) largest = std::max(largest, ParenthesisedNumber(Utf8ToWide(hit.name)));
    constexpr uint32_t kFirstSuffix = 2;  // the original counts as the first
    return largest > 0 ? largest + 1 : kFirstSuffix;
}

std::u16string MakeUniqueName(const EditContext& context, std::u16string_view name, uint32_t& suffix) {
    NameList hits;
    // A failed search is treated like one without hits: the suffix is 0 and the name stays as
    // given.
    if (!context.source.SearchMaterials(context.language, name, hits)) hits.clear();
    suffix = UniqueSuffix(hits);
    return WithSuffix(name, suffix);
}

bool StartCopy(const EditContext& context, MaterialEdit& edit) {
    // The code is fetched before anything in the edit changes, so a failure leaves the loaded
    // material as it was.
    const int32_t code = NextCustomerCode(context.source);
    if (code <= 0) return false;
    // This must come before the record gets its new code, since the source's names and power rows
    // are looked up by the old one.
    if (edit.sourceCode <= 0) edit.sourceCode = edit.record.code;
    edit.record.code = code;
    const std::u16string prefix = context.source.ReadResourceString(context.language, kCopyPrefixString);
    // The number is also kept in copySuffix, from which BuildNames numbers the other languages'
    // names alike.
    edit.record.name = MakeUniqueName(context, WithCopyPrefix(prefix, edit.record.name), edit.copySuffix);
    edit.isNew = true;
    edit.clone = true;
    return true;
}

std::vector<std::u16string> BuildNames(const EditContext& context, const MaterialEdit& edit) {
    // The list reaches at least to the current language, even if the source reports fewer columns,
    // because that entry is written after the loop.
    const int count = std::max(context.source.LanguageCount(), context.language + 1);
    std::vector<std::u16string> names(size_t(std::max(count, 0)));
    for (int language = 0; language < count; ++language) {
        std::u16string& name = names[size_t(language)];
        if (edit.clone) {
            context.source.ReadMaterialName(edit.sourceCode, language, name);
            const std::u16string prefix = context.source.ReadResourceString(language, kCopyPrefixString);
            // A source name that already begins with the prefix does not get it twice. With suffix
            // 3, "Copy of Foil (2)" then becomes "Copy of Foil (3)".
            if (!StartsWithNoCase(name, prefix)) name = WithCopyPrefix(prefix, name);
            // Every language's copy ends in the number the edited name was given.
            if (edit.copySuffix != 0) name = WithSuffix(WithoutSuffix(name), edit.copySuffix);
        } else if (edit.isNew) {
            name = edit.record.name;
        } else {
            context.source.ReadMaterialName(edit.record.code, language, name);
        }
    }
    // Written last so that the name in the editor replaces what the loop put there, whether read
    // or composed.
    if (context.language >= 0) names[size_t(context.language)] = edit.record.name;
    return names;
}

SaveOutcome SaveMaterialEdits(const EditContext& context, MaterialEdit& edit) {
    MaterialsSource& source = context.source;
    // The names depend on isNew and clone, so they are built before either flag is cleared.
    const std::vector<std::u16string> names = BuildNames(context, edit);
    constexpr bool kEnabled = true;
    if (!source.SaveMaterial(edit.category, context.language, context.powerSet, context.letter, kEnabled,
                             edit.record, &names, edit.isNew))
        return SaveOutcome::kMaterialFailed;
    // Stored: the next save updates the row.
    edit.isNew = false;
    source.SaveUserSettings(edit.record.code, edit.record);
    if (!edit.clone) return SaveOutcome::kSaved;

    // The copy's other power classes, from the source; the current one was
    // stored with the material.
    PowerSetEntry entries[kPowerSetCount] = {};
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        PowerSetEntry& entry = entries[set];
        if (set == context.powerSet) {
            entry.settings = edit.record.power;
            entry.newRow = 0;
            entry.changed = 0;
            continue;
        }
        // All classes are read before any is written, so a failed read stores none of these rows.
        // The clone flag stays set and the next save tries them again.
        if (!source.ReadPowerSettings(edit.sourceCode, set, context.letter, entry.settings))
            return SaveOutcome::kPowerRowsFailed;
        entry.newRow = 1;
        entry.changed = 1;
    }
    if (!source.SavePowerSettings(edit.record.code, context.letter, entries))
        return SaveOutcome::kPowerRowsFailed;
    edit.clone = false;
    return SaveOutcome::kSaved;
}

CodeOutcome ValidateCode(const EditContext& context, MaterialEdit& edit, std::u16string_view text) {
    // "%u": digits after blanks.
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    // A sign is no digit, so "-5" is ignored, while "9500x" is read as 9500.
    if (i >= text.size() || !IsCodeDigit(text[i])) return CodeOutcome::kIgnored;
    int64_t entered = 0;
    constexpr int64_t kEnough = int64_t(1) << 40;  // far beyond every code
    for (; i < text.size() && IsCodeDigit(text[i]); ++i)
        if (entered < kEnough) entered = entered * 10 + (text[i] - u'0');
    if (entered == edit.record.code) return CodeOutcome::kIgnored;
    constexpr int64_t kCodeLimitValue = 10000;  // codes lie below; a larger number names no material
    if (entered < kCodeLimitValue) {
        int32_t category = 0;
        if (!context.source.ReadMaterialCategory(int32_t(entered), category)) return CodeOutcome::kIgnored;
        // Category 0 means that no material has the code.
        if (category != 0) return CodeOutcome::kTaken;
    }
    // A stored material under another code is a new row there: an update
    // would find no row and store nothing, and its names and power rows
    // would be left under a code without a material.
    const int32_t code = entered >= kCustomerCodeFirst && entered <= kCustomerCodeLast
                             ? int32_t(entered)
                             : NextCustomerCode(context.source);
    if (code <= 0) return CodeOutcome::kIgnored;
    // A free 9500 is accepted as typed. A free 500 lies outside the customer range and gives way
    // to the next free code, which is reported as replaced.
    const bool accepted = code == entered;
    // The next free code can be the one an unsaved material already holds; then isNew stays as it
    // is.
    if (code != edit.record.code) edit.isNew = true;
    edit.record.code = code;
    if (accepted) return CodeOutcome::kAccepted;
    return CodeOutcome::kReplaced;
}

}  // namespace klv::zrvgui
