#pragma once
// The materials page's rules for its entries: lengths shown and typed in
// millimetres or inches, the spinners' steps, the intensity and air sliders
// and the thickness test against the material's maximum cutting depth.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::zrvgui {

// "12.7 mm" (tenths of a millimetre) or "0.500 \"" (mils).
std::u16string ShowLength(uint32_t mils, bool metric);

// A typed length (at most 7 characters read). Text that is no number leaves
// the target and counts as in range. A number becomes mils, clamped to
// [minimum, maximum] into the target: false when it had to be clamped. A
// negative entry lies below the range.
bool ParseLength(std::u16string_view text, bool metric, uint32_t minimum, uint32_t maximum, uint32_t& target);

// The room left above `used` under `maximum`, never wrapping below 0.
uint32_t LengthRoom(uint32_t maximum, uint32_t used);

// One spinner click (scroll code 0 up, 1 down): one shown tenth of a
// millimetre, or 5 mils from the multiple of 5 at or below the value. Never
// below 0; no clamp at the maximum (the box's parse catches an excess).
uint32_t StepLength(int scrollCode, uint32_t value, uint32_t minimum, uint32_t maximum, bool metric);

constexpr int32_t kIntensityMin = -50;  // percent
constexpr int32_t kIntensityMax = 50;
constexpr int32_t kAirPositions = 4;  // slider 0..4, 25 % each
// The intensity slider's position after a scroll code (SB_LINELEFT ..).
int32_t StepIntensity(int scrollCode, int32_t position);
// "+10%", "0%", "-5%".
std::u16string ShowIntensity(int32_t position);
int32_t StepAirSlider(int scrollCode, int32_t position);
// A pen's AirAssist field: the kind (0 off, 1 air, 2 gas) above the flow in
// tenths of a percent.
int32_t AirAssistField(int32_t kind, int32_t position);
int32_t AirKindOf(int32_t field);
int32_t AirPositionOf(int32_t field);

// Whether a thickness (mils) lies above the material's maximum cutting depth
// (micrometres, 0 for none) by more than the 25-micrometre tolerance.
bool ThicknessExceedsCutDepth(uint32_t thicknessMils, int32_t maxCutDepth);
// The same for a thickness in micrometres, as a material is loaded with.
bool ThicknessExceedsCutDepthMicrons(int32_t thickness, int32_t maxCutDepth);
// The thickness a "No" to the warning leaves: the maximum cutting depth in mils.
uint32_t ThicknessAtCutDepth(int32_t maxCutDepth);

}  // namespace klv::zrvgui
