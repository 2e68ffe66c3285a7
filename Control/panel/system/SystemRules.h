#pragma once
// The system page's decisions: reading and showing the job cache size and
// the mechanical tuning, the lens names and lens radios, the model dialog
// of each family, and which service hot key may act. Portable.
#include <cstddef>
#include <cstdint>
#include <string>

namespace klv {

// The job cache size the page accepts, jobs.
inline constexpr uint32_t kCacheSizeMin = 1, kCacheSizeMax = 2000;
inline constexpr size_t kCacheSizeTextChars = 15;  // characters of the edit read
// The mechanical tuning the page accepts, and what it shows at most.
inline constexpr int32_t kTuningMin = -30, kTuningMax = 30;
inline constexpr int32_t kTuningShownLimit = 480;

// The queue size edit's text: "%u" of its first 15 characters, 0 becomes 1,
// above 2000 becomes 2000; a text that does not parse gives `current`.
uint32_t ReadQueueSize(const std::u16string& text, uint32_t current);
// The spinner: one up (true) or down from the edit's value; false when the
// result leaves 1..2000 (the edit keeps its text).
bool SpinQueueSize(uint32_t value, bool up, uint32_t& result);

// The tuning edit: "%d"; false when it does not parse or lies outside -30..30.
bool ReadTuning(const std::u16string& text, int32_t& value);
// The tuning spinner: one up or down, kept within -30..30.
int32_t SpinTuning(int32_t value, bool up);
// "%d" for 0 and below, "+%u" above (clamped to +-480); empty while disabled.
std::u16string TuningText(int32_t value, bool enabled);

// The lens size's display name, in millimetres when `metric`; empty for a
// type outside 1..6.
std::u16string LensName(int32_t lensType, bool metric);

// The lens radios in lens-type order 1..6.
inline constexpr int kLensRadios[6] = {1074, 1075, 1077, 1078, 1076, 1376};
// The lens type of a radio; 0 for another control.
int32_t LensTypeOfRadio(int controlId);

// The model dialog of a model family: 921, 922 or 930; 0 for none.
int ModelDialogTemplate(int32_t family);
// The model dialog's header caption string by family; 0 for none.
uint32_t ModelDialogCaptionId(int32_t family);

struct ModelChoice {
    int templateId;
    int radioId;
    int32_t modelCode;
    int labelId;
    const char16_t* area;  // the working area in inches, as the label shows it
};
inline constexpr size_t kModelChoices = 12;
// Every model radio of the three templates, in the order the dialog reads
// them to find the chosen one.
extern const ModelChoice kModelChoiceTable[kModelChoices];
// The label of a model: its name, two blanks and "(area)".
std::u16string ModelLabel(const std::u16string& name, const char16_t* area);

// The two-point autofocus calibration's first step: the table's Z must lie
// within low..high mils, by lens type (6: -1600..-1500, 4: -600..-500,
// any other: 400..500).
struct FocusWindow {
    int32_t low, high;
};
FocusWindow FocusWindowOf(int32_t lensType);
// A limit as the first step's text names it: "-1.50\"" in inches,
// "-38 mm" in whole millimetres (tenths rounded half away from zero, then cut).
std::u16string FormatFocusHeight(int32_t mils, bool metric);

// The service hot keys (their ids are the registered ids).
enum class ServiceKey {
    kAutofocusTeach = 5,
    kModelChange = 7,
    kColdStart = 9,
    kReadFocus = 10,
    kAfPoint1 = 11,
    kAfPoint2 = 12
};
struct HotKeyFacts {
    bool busy = false;   // a service action runs
    bool ready = false;  // the engraver is ready
    int32_t family = 0;
};
enum class HotKeyOutcome {
    kIgnored,  // not handled (a service action runs)
    kNothing,  // handled, nothing done (the engraver is not ready, or not for this family)
    kRun,      // the action starts
    kBriefly,  // Ctrl+F11/F12 off family 3: the page is disabled and enabled again, nothing else
};
HotKeyOutcome DecideHotKey(ServiceKey key, const HotKeyFacts& facts);

}  // namespace klv
