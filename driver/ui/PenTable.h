#pragma once
// The laser settings pages' pen table: print modes and what they do to the
// pens' modes, the mode and gas buttons, the pen list's rows, the Set button's
// edits, the pen bars' scrolling and the two-beam page's Dual Beam and lens
// choices. Everything works on the sheet's working record.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

// The three page layouts: the full pen table (templates 1145 and 4041), the
// two-beam page (1146) and the speed-only page (1152).
enum class LaserPageVariant { Standard, TwoBeam, SpeedOnly };

struct PrintModeChoice {
    int32_t value;    // PrintModeValue
    uint16_t textId;  // English string id
};
struct PrintModeChoices {
    PrintModeChoice choices[5];
    int count;
};
// Pulsed-laser models: normal, clip art, reduction; others also 3D and
// rubber stamp.
PrintModeChoices PrintModeChoicesFor(const EngraverDevMode& record);
// Configure opens the mode's own dialog for 3D, rubber stamp and reduction.
bool IsConfigurablePrintMode(int32_t mode);

// Sets the print mode and each pen's mode in force from the mode's memory
// (clip art: every pen rasters). False, nothing changed, for a value the
// combo does not offer (4 or anything else).
bool ApplyPrintMode(EngraverDevMode& record, int32_t mode);

// How a pen's mode and gas controls look in the current print mode.
struct PenControls {
    bool modeButtonShown;
    bool modeLabelEnabled;
    bool gasShown;
};
PenControls PenControlsFor(const EngraverDevMode& record, int pen);

// The pen's mode button: normal and reduction cycle the four modes; 3D and
// rubber stamp toggle pen 1 between SKIP and RAST and the others between
// RAST and RAST/VECT; each remembers the choice for its print modes.
void CyclePenMode(EngraverDevMode& record, int pen);
// The gas button: manual, low, high, gas, manual ...
void CycleAirAssist(EngraverDevMode& record, int pen);

// Rows of the pen list: one in clip art (the speed-only page always eight).
int PenRowCount(const EngraverDevMode& record, LaserPageVariant variant);
// A pen list row: number, name, power (with tenths, whole with Override, or
// none) and speed in percent, separated by the list's tab stops.
RowText PenRowText(const EngraverDevMode& record, int pen, LaserPageVariant variant);
ShortText PpiRowText(int32_t rate);
ShortText ZRowText(int32_t mils, bool metric);

// What the four editors hold when Set is pressed. An editor left empty (with
// several pens selected nothing is shown in them) leaves that value of the
// selected pens as it was.
struct PenEditTexts {
    std::u16string_view speed;
    std::u16string_view power;
    std::u16string_view ppi;
    std::u16string_view z;
};
enum class PenEditOutcome { Applied, PortraitSpeedCapped };
constexpr uint32_t kPortraitMaxSpeed = 2500;  // 25 inches per second on a portrait page
// `selectedPens`: bit n for pen n.
PenEditOutcome ApplyPenEdits(EngraverDevMode& record, uint32_t selectedPens, const PenEditTexts& texts,
                             LaserPageVariant variant);

enum class PenBar { Speed, Power, Ppi, Z };
// The value a pen bar's scroll code gives (codes 0..7 of a horizontal bar),
// clamped to the bar's range; the speed is taken back through its percentage
// as the editor shows it.
int32_t ScrollPenValue(const EngraverDevMode& record, PenBar bar, int code, int32_t value, int32_t thumb);

// The two-beam page's Dual Beam box. Each beam mode keeps its own line
// resolution. Refused (two-beam mode off) on a portrait page.
enum class DualBeamOutcome { Applied, RefusedInPortrait };
DualBeamOutcome SetDualBeam(EngraverDevMode& record, bool on);

// The lens combo: entry 0 the 1.5-inch lens (15), entry 1 the 2.0-inch (20);
// another stored value selects nothing (-1).
int LensSelection(int32_t lens);
int32_t LensForSelection(int selection);

}  // namespace klv
