#pragma once
// What the Motion Parameters dialog does with its fields, without a window:
// the working copy it edits, how each control's text is parsed, limited and
// shown again, the order in which OK reads the controls back, how the copy
// is applied, and the keys Print writes. Control ids are those of
// MotionDialogIds.h. Texts are UTF-16; numbers are read as the C runtime's
// "%u", "%d" and "%lf" read them, except where a rule below refuses.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Control/motion/MotionParameters.h"

namespace klv {

// The dialog's copy of the parameters. Its units are those of
// MotionParameters except for the dwell limits (DmaxVX, DmaxRX, DmaxMX,
// DmaxZ, DmaxR, DmaxRP), which it holds in microseconds.
struct MotionWorkingCopy {
    MotionParameters values;
    // The two-beam ramp's longest dwell, us. The two-beam ramp (slot 8) takes
    // its slowest velocity from DmaxVX, so this is DmaxVX, shown read-only and
    // printed; it follows every change of the vector maximum dwell.
    int32_t TwoBeamMaxDwell = 0;
};

MotionWorkingCopy load_working_copy(const MotionParameters& params);

// Copies the edited values into the parameters (dwell limits back in ns) with
// the two check boxes' flags; the model's fixed values (steps per mil, top
// velocities, velocity table, DmaxMX, gHAP and the other flags) stay.
void apply_working_copy(const MotionWorkingCopy& copy, bool printToFile, bool vectorCsvEnable,
                        MotionParameters& params);

// The combo boxes' items, "TBL0" to "TBL7".
constexpr int kMotionPowerChoices = 8;
std::u16string power_choice_text(int index);

// Every id the command handler knows, in the dialog or not.
std::span<const int> motion_combo_ids();
std::span<const int> motion_edit_ids();
// The controls in the order OK parses them. Absent from it: the manual XY
// ramp and the vector, two-beam and raster ramp factors, which keep the value
// of their last lost-focus parse.
std::span<const int> motion_ok_parse_order();

bool is_motion_combo(int controlId);
bool is_motion_edit(int controlId);
// An edit shown but not editable (the two-beam maximum dwell).
bool is_read_only_motion_edit(int controlId);
// The edit whose text follows the given one's value (0 when none): the
// two-beam maximum dwell follows the vector maximum dwell.
int motion_edit_follower(int controlId);

// A power combo's selected index; false for a selection outside 0..7 or an
// unknown id (nothing changes).
bool select_motion_power(MotionWorkingCopy& copy, int controlId, int index);
// The stored index (may lie outside 0..7 when the registry says so).
int motion_power_index(const MotionWorkingCopy& copy, int controlId);

// Parses an edit's text into its field, limited as the field's rule says;
// false when the text is refused (the field keeps its value) or the id is
// no edit. The caller shows the field again in every case.
bool parse_motion_field(MotionWorkingCopy& copy, int controlId, std::u16string_view text);
// The field's text as the edit shows it.
std::u16string format_motion_field(const MotionWorkingCopy& copy, int controlId);

// Per mille of a maximum velocity shown as percent: "100%" for 1000, else
// whole and tenth ("12.3%").
std::u16string format_percent(int32_t perMille);
// A percent entry as per mille, rounded half away from zero and capped at
// 1000. Refused: text that is no number, a negative entry and anything that
// rounds to 0 (a zero speed gives an empty ramp and a standing head).
bool parse_percent(std::u16string_view text, int32_t& perMille);

// The longest pen-up delay the dialog takes, ms. The delay is added to one
// step's dwell in nanoseconds, a 32-bit value (4294 ms); this leaves room for
// the longest dwell (40 ms).
constexpr uint32_t kLongestPenUpDelayMs = 4000;

// One key of the printed ini section.
struct MotionPrintEntry {
    std::string key;  // trailing blanks are part of the key
    std::string value;
};
// Section "MOTION PARAMETERS" of the Print file, from the working copy.
constexpr const char* kMotionPrintSection = "MOTION PARAMETERS";
std::vector<MotionPrintEntry> motion_print_entries(const MotionWorkingCopy& copy);

// An ini file's text with the section's keys set as the profile functions set
// them (an existing key's value replaced, a new key added at the end of its
// section, a missing section added at the end), every other line kept. Keys
// and section names compare without regard to case; keys are written exactly
// as given, blanks included. Lines end in CR LF.
std::string set_ini_section(std::string_view text, std::string_view section,
                            const std::vector<MotionPrintEntry>& entries);

}  // namespace klv
