/*
 * Keeps the profiles in one vector, where a built-in item holds a name and its block, and a custom
 * item holds entry text with the steps inside. Step queries and edits on a custom entry parse that
 * text, and an edit expands the changed steps and builds the text again, so no second copy of the
 * steps can drift from it. Indices are positions in the vector and shift on insertion and
 * deletion. Built-in entries lead only as long as they are added first.
 */
#include "common/taper/TaperList.h"

#include <algorithm>

#include "common/base/Utf16.h"

namespace klv {
namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && SameTaperName(text.substr(0, prefix.size()), prefix);
}

}  // namespace

void TaperList::AddBuiltIn(std::u16string name, const ShoulderSettings& block) {
    entries_.push_back({std::move(name), block, true});
}

void TaperList::AddFileProfiles(const std::vector<TaperProfile>& profiles) {
    for (const TaperProfile& profile : profiles) AddCustom(TaperProfileEntry(profile));
}

int TaperList::BuiltInCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Item& i) { return i.builtIn; }));
}

int TaperList::FindPrefix(std::u16string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (StartsWithNoCase(entries_[i].text, name)) return i;
    return -1;
}

int TaperList::AppendRecordProfile(const ShoulderSettings& record) {
    ShoulderSettings block = record;
    // Must come before the compression, which would otherwise turn values below 1000 beyond the
    // width into steps as well.
    EndShoulderAtWidth(block);
    AddCustom(BuildProfileEntry(FieldView(block.ShoulderName), block, CompressProfile(block)));
    return Count() - 1;
}

bool TaperList::Steps(int index, ShoulderSettings& block, TaperCounts& counts) const {
    if (!Valid(index)) return false;
    const Item& item = entries_[index];
    if (item.builtIn) {
        // Works on a copy, so the stored block keeps its values past the width for Applied.
        block = item.block;
        CopyToField(block.ShoulderName, std::u16string_view(item.text).substr(0, kTaperNameMax));
        EndShoulderAtWidth(block);
        counts = CompressProfile(block);
        return true;
    }
    if (ParseProfileEntry(item.text, numbers_, block, counts)) return true;
    // An entry without steps (never made by the list itself) has every step off.
    counts = TaperCounts{};
    block = ExpandTaperSteps(TaperEntryName(item.text), counts, TaperValues{});
    return true;
}

bool TaperList::Applied(int index, ShoulderSettings& block) const {
    if (!Valid(index)) return false;
    if (!entries_[index].builtIn) {
        TaperCounts counts{};
        return Steps(index, block, counts);
    }
    block = entries_[index].block;
    CopyToField(block.ShoulderName, std::u16string_view(entries_[index].text).substr(0, kTaperNameMax));
    return true;
}

int TaperList::New(int base, std::u16string_view baseName) {
    if (!Valid(base)) return -1;
    ShoulderSettings block{};
    TaperCounts counts{};
    Steps(base, block, counts);
    std::vector<std::u16string> texts;
    for (const Item& item : entries_) texts.push_back(item.text);
    // Names of built-in entries count as taken too; with "Custom Shoulder" in the list the copy
    // becomes "Custom Shoulder2".
    std::u16string entry = BuildProfileEntry(UniqueTaperName(texts, baseName), block, counts);
    if (entries_[base].builtIn) {
        AddCustom(std::move(entry));
        return Count() - 1;
    }
    // Entries behind the base move up by one, so indices taken earlier no longer fit them.
    entries_.insert(entries_.begin() + base + 1, Item{std::move(entry), {}, false});
    return base + 1;
}

bool TaperList::Rename(int index, std::u16string_view name) {
    // A name beyond 31 characters is refused here, not cut.
    if (!IsCustom(index) || name.empty() || name.size() > kTaperNameMax) return false;
    for (const Item& item : entries_)
        if (SameTaperName(TaperEntryName(item.text), name)) return false;
    std::u16string& text = entries_[index].text;
    text.replace(0, TaperEntryName(text).size(), name);
    return true;
}

int TaperList::Delete(int index) {
    if (!IsCustom(index)) return index;
    entries_.erase(entries_.begin() + index);
    // Deleting index 6 of seven entries returns 5; emptying the list returns -1.
    return index < Count() ? index : Count() - 1;
}

bool TaperList::EditSteps(int index, int step, int32_t count, int32_t value, bool keepCount) {
    if (!IsCustom(index) || step < 0 || step >= kTaperStepCount) return false;
    ShoulderSettings block{};
    TaperCounts counts{};
    Steps(index, block, counts);
    TaperValues values{};
    // The powers are read before a count changes, since a step's position depends on the counts
    // before it. With counts 2, 0, 3 and powers 500 and 700, lowering the first count to 1 too
    // early would make the third step read position 2 and get 500.
    for (int k = 0; k < kTaperStepCount; ++k) values[k] = TaperStepValue(block, counts, k);
    if (!keepCount) counts[step] = count;
    values[step] = value;
    const ShoulderSettings edited = ExpandTaperSteps(TaperEntryName(entries_[index].text), counts, values);
    // The name is a view into the text being replaced; the new string is complete before the
    // assignment.
    entries_[index].text = BuildProfileEntry(TaperEntryName(entries_[index].text), edited, counts);
    return true;
}

bool TaperList::SwitchStep(int index, int step, bool on) {
    return on ? EditSteps(index, step, kTaperStepCountMin, kTaperStepOnValue, false)
              : EditSteps(index, step, 0, kTaperFullPower, false);
}

bool TaperList::SetStepPercent(int index, int step, int64_t percent) {
    // The first clamp keeps the multiplication from overflowing, the second sets the range: 45
    // gives 450, 0 gives 10 and 100 gives 990.
    const int64_t tenths = std::clamp<int64_t>(percent, 0, kTaperFullPower) * kTenthsPerPercent;
    const auto value =
        static_cast<int32_t>(std::clamp<int64_t>(tenths, kTaperStepValueMin, kTaperStepValueMax));
    // The 0 is ignored because the count is kept, so a step that is off stays off.
    return EditSteps(index, step, 0, value, true);
}

bool TaperList::SetStepCount(int index, int step, int64_t count) {
    // Checked here as well as in EditSteps because the counts are indexed before that call.
    if (!IsCustom(index) || step < 0 || step >= kTaperStepCount) return false;
    ShoulderSettings block{};
    TaperCounts counts{};
    Steps(index, block, counts);
    if (counts[step] == 0) return false;  // a step that is off has no count to edit
    const int32_t value = TaperStepValue(block, counts, step);
    return EditSteps(index, step,
                     static_cast<int32_t>(std::clamp<int64_t>(count, kTaperStepCountMin, kTaperStepCountMax)),
                     value, false);
}

std::vector<std::u16string> TaperList::CustomEntries() const {
    std::vector<std::u16string> custom;
    for (const Item& item : entries_)
        if (!item.builtIn) custom.push_back(item.text);
    return custom;
}

}  // namespace klv
