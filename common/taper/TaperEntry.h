#pragma once
// One rubber-stamp taper profile as the text of a profile list entry, the form
// both rubber-stamp dialogs keep their lists in: the name, then sixteen steps,
// each a tab followed by "count,value". A step covers `count` (0..4)
// consecutive shoulder positions with one power value (tenths of a percent);
// a step with count 0 is switched off.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings/ShoulderSettings.h"

namespace klv {

constexpr int kTaperStepCount = 16;
constexpr int32_t kTaperStepCountMax = 4;  // positions one step may cover
constexpr int32_t kTaperFullPower = 1000;  // tenths of a percent: what follows the shoulder
constexpr size_t kTaperNameMax = 31;       // characters; the file's section is named after it
constexpr int kBuiltInTaperCount = 5;      // the built-in profiles lead every list

using TaperCounts = std::array<int32_t, kTaperStepCount>;
using TaperValues = std::array<int32_t, kTaperStepCount>;

// How a program scans and prints the numbers of its entries and its file: the
// driver signed, the settings library unsigned. The forms differ where a text
// holds a minus sign.
enum class TaperNumberForm { Signed, Unsigned };

// Scans one number the way the program's "%d" or "%u" does: blanks skipped, an
// optional sign, decimal digits; `rest` gets what follows. An unsigned scan of
// "-5" gives the wrapped value, a number beyond 32 bits saturates. false when
// no digit follows.
bool ScanTaperNumber(std::u16string_view text, TaperNumberForm form, int64_t& number,
                     std::u16string_view* rest);

// The text before the first tab (the whole text when it has none).
std::u16string_view TaperEntryName(std::u16string_view entry);

// Names compare without regard to case (the file's sections are looked up
// that way): ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters fold.
bool SameTaperName(std::u16string_view a, std::u16string_view b);

// Index of the entry whose name equals `name` (case-insensitive), else -1.
int FindTaperEntry(const std::vector<std::u16string>& entries, std::u16string_view name);

// The steps spread over a block: resource id 0, the name (cut to 31
// characters), position 0 = 0, each step's value `count` times from position
// 1 on (never past the last position), 1000 after the last filled position,
// width 1 + the counts.
ShoulderSettings ExpandTaperSteps(std::u16string_view name, const TaperCounts& counts,
                                  const TaperValues& values);

// Entry text → block and counts. Counts are clamped to 0..4 (a negative one
// becomes 0 in the signed form, 4 in the unsigned one, as each program's scan
// has it), values to 0..1000 (negative or above: 1000); a pair that does not
// scan leaves that step off. false, with nothing changed, for a text without a tab.
bool ParseProfileEntry(std::u16string_view entry, TaperNumberForm form, ShoulderSettings& block,
                       TaperCounts& counts);

// Block and counts → entry text: the block's name, then per step the count and
// the value at the step's first position, or "0,1000" for a step that is off.
std::u16string BuildProfileEntry(const ShoulderSettings& block, const TaperCounts& counts);
// As above, under another name (a localised one, or a new name).
std::u16string BuildProfileEntry(std::u16string_view name, const ShoulderSettings& block,
                                 const TaperCounts& counts);

// Runs of equal values below 1000 from position 1, at most four long, at most
// sixteen of them; the remaining steps are off.
TaperCounts CompressProfile(const ShoulderSettings& block);

// A built-in block as a taper: every position after its width set to 1000, so
// its compression stops at the end of its shoulder.
void EndShoulderAtWidth(ShoulderSettings& block);

// `base` when no entry has that name, else base + "2", "3", ... (the base cut
// so that the name stays within 31 characters) until none has.
std::u16string UniqueTaperName(const std::vector<std::u16string>& entries, std::u16string_view base);

// The value at the position where step `step` starts (1 + the counts before
// it); 1000 past the profile.
int32_t TaperStepValue(const ShoulderSettings& block, const TaperCounts& counts, int step);

}  // namespace klv
