#pragma once
// What the Engraving Field page decides: the page size within the machine's
// field, the orientation, the rotary fixture and its diameter, the second
// head and the language, all on the sheet's working record.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

// Diameters the rotary fixture takes, in 0.1 mm (2.59 mm to 228.6 mm).
constexpr double kSmallestDiameter = 25.9;
constexpr double kLargestDiameter = 2286.0;
// Pen speeds a portrait page allows (1/100 inch per second): 25 ips.
constexpr uint32_t kPortraitSpeedLimit = 2500;
// Models that report this MachineID have no start options.
constexpr int32_t kNoStartOptionsMachineId = 255;

// Which controls the page shows and enables for a record.
struct FieldPageLayout {
    bool portraitShown;      // protocol generations up to 6, not a pulsed laser
    bool portraitEnabled;    // only with the rotary fixture and outside two-beam mode
    bool startOptionsShown;  // unless the MachineID is 255
    bool oneFileNoteShown;   // start options shown and Auto Start chosen
    bool dualHeadShown;      // the model names a dual-head alternate row
    bool rotaryControls;     // diameter, its label and units, the fixture group
    bool widthEditable;      // "&Width" (dmPaperLength)
    bool heightEditable;     // "&Height" (dmPaperWidth)
};
FieldPageLayout FieldLayoutFor(const EngraverDevMode& record);

// Characters the paper and diameter edits accept.
int FieldEditLimit(bool metric);

// Both paper values to the largest the field allows in the current
// orientation (landscape: the field's width across, its height down).
void SetMaximumPageSize(EngraverDevMode& record);

// The paper value across the rotary axis follows the field's second extent
// (the circumference with the fixture); the resolutions are derived again.
// True when that paper value changed.
bool FitPageToField(EngraverDevMode& record);

// The scan and line resolutions derived again from the record's own DPI and
// LPI: the rotary settings change their steps.
void ReapplyResolutions(EngraverDevMode& record);

// The fixture's diameter in the page's units: "100.0" mm or "1.000" inches.
ShortText FormatDiameter(int32_t circumference, bool metric);
// A typed diameter becomes the circumference and the page is fitted; a
// diameter outside 2.59 mm .. 228.6 mm is ignored (false, nothing changes).
bool ApplyDiameter(EngraverDevMode& record, std::u16string_view text, bool metric);

// The rotary check: switching the fixture off turns a portrait page to
// landscape and gives the circumference the field's height; the page is then
// fitted to the field.
void ToggleRotary(EngraverDevMode& record);

// The orientation radios. Portrait acts only on a landscape page (the paper
// values exchanged, every pen slower than 25 ips); landscape only on a
// portrait page. True when the orientation changed.
bool ChooseOrientation(EngraverDevMode& record, bool portrait);

// The dual-head check: the model row of `driverName` is looked up again with
// the other head setting and the page set to the new field's maximum. A name
// the table does not know changes nothing (false): the record keeps its
// model and its head setting.
bool ToggleDualHead(EngraverDevMode& record, const char16_t* driverName);

// The language combo's text: one of the eight names, anything else counts as
// English. True when the record's language changed.
bool ApplyLanguageName(EngraverDevMode& record, std::u16string_view name);

}  // namespace klv
