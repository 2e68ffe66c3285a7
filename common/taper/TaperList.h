#pragma once
// The profile list of a rubber-stamp dialog: the built-in profiles first
// (their localised names), then the custom ones as entry texts. The dialogs
// show this list and carry out the user's commands on it; the list itself
// knows no window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/taper/TaperEntry.h"
#include "common/taper/TaperFile.h"

namespace klv {

// A step switched on starts just below full power and covers one position.
constexpr int32_t kTaperStepOnValue = 990;
// What a step's power may be set to: a step at 0 or 1000 would merge with
// the rubber's floor or its top.
constexpr int32_t kTaperStepValueMin = 10;
constexpr int32_t kTaperStepValueMax = 990;
constexpr int32_t kTaperStepCountMin = 1;  // a switched-on step covers at least one position
constexpr int32_t kTenthsPerPercent = 10;

class TaperList {
public:
    explicit TaperList(TaperNumberForm numbers) : numbers_(numbers) {}

    // A built-in profile under its localised name; `block` as the record
    // takes it when applied (its own width and resource id).
    void AddBuiltIn(std::u16string name, const ShoulderSettings& block);
    void AddCustom(std::u16string entry) { entries_.push_back({std::move(entry), {}, false}); }
    void AddFileProfiles(const std::vector<TaperProfile>& profiles);

    int Count() const { return static_cast<int>(entries_.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    bool IsBuiltIn(int index) const { return Valid(index) && entries_[index].builtIn; }
    bool IsCustom(int index) const { return Valid(index) && !entries_[index].builtIn; }
    const std::u16string& Entry(int index) const { return entries_[index].text; }
    std::u16string_view Name(int index) const { return TaperEntryName(entries_[index].text); }
    int BuiltInCount() const;

    // The first entry whose name begins with `name` (case-insensitive), else -1.
    int FindPrefix(std::u16string_view name) const;
    // The record's shoulder as a custom entry at the end (its steps compressed
    // from the block, which ends at its width); returns its index.
    int AppendRecordProfile(const ShoulderSettings& record);

    // The block and steps an entry shows: a built-in one's block ending at its
    // width, compressed; a custom one parsed. false for no entry.
    bool Steps(int index, ShoulderSettings& block, TaperCounts& counts) const;
    // What the record takes on Apply: a custom entry's expansion, a built-in's
    // own block (under its localised name, at most 31 characters). false for no entry.
    bool Applied(int index, ShoulderSettings& block) const;

    // A new custom profile copied from entry `base` under `baseName` made
    // unique: after a custom base, inserted right after it; after a built-in
    // one, appended. Returns the new entry's index, -1 without a base.
    int New(int base, std::u16string_view baseName);
    // false (nothing changed) for a built-in entry, an empty name, or a name
    // some entry already has (that one included, in any letter case).
    bool Rename(int index, std::u16string_view name);
    // Removes a custom entry; returns the index to select next: the same
    // index, or the one before when none is left there.
    int Delete(int index);

    // Step commands on a custom entry; false (nothing changed) otherwise.
    // Switched on: 990 over one position; off: 1000 over none.
    bool SwitchStep(int index, int step, bool on);
    // A percentage typed or scrolled: ten times it, kept within 10..990.
    bool SetStepPercent(int index, int step, int64_t percent);
    // A count typed into a switched-on step, kept within 1..4.
    bool SetStepCount(int index, int step, int64_t count);

    // The custom entries in list order, as the file is written from them.
    std::vector<std::u16string> CustomEntries() const;

private:
    struct Item {
        std::u16string text;
        ShoulderSettings block;  // built-in entries only
        bool builtIn;
    };
    bool EditSteps(int index, int step, int32_t count, int32_t value, bool keepCount);

    TaperNumberForm numbers_;
    std::vector<Item> entries_;
};

}  // namespace klv
