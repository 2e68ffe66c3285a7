#pragma once
// The Engraving Field page's decisions: page sizes in millimetres or inches
// and their limits, and the rotary fixture's circumference, diameter and
// rotation factor as shown, typed and stepped. Lengths are tenths of a
// millimetre throughout.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::zrvgui {

inline constexpr uint32_t kMinPageSize = 254;  // one inch
// The widest page: the model's default page height, halved with two heads
// (each head engraves half the field).
uint32_t PageWidthLimit(int32_t modelCode, bool dualHead);
// The field's extent in mils as a page size (integer, rounded down).
uint32_t FieldExtentSize(uint32_t fieldWidthMils);
// The tallest page: the wider of the width limit and the field's extent.
uint32_t PageHeightLimit(uint32_t widthLimit, uint32_t fieldWidthMils);

// " 609.6" in millimetres, "24.000" in inches (rounded up to whole mils).
std::u16string PageSizeText(uint32_t size, bool metric);
// A typed size within kMinPageSize..limit; text without a number reads as 0
// (the smallest page), a number beyond a double keeps the current size, and
// the limits hold either way.
uint32_t ParsePageSize(std::u16string_view text, bool metric, uint32_t limit, uint32_t current);
// The size spinner: code 0 one tenth up, code 1 one down, within the limits.
uint32_t StepPageSize(int scrollCode, uint32_t size, uint32_t limit);

inline constexpr uint32_t kDefaultCircumference = 254;  // shown for a block without one
// The largest circumference the page gives: a 9-inch (228.6 mm) rotor.
inline constexpr uint32_t kMaxCircumference = 7182;
// "No circumference" as Defaults store it from the driver (0xFFFFFFFF), or 0.
inline constexpr uint32_t kNoCircumference = 0xFFFFFFFFu;
// Whether a stored circumference is one a rotor can have (1..7182); 0 and
// the "no circumference" mark are not.
bool IsRotorCircumference(uint32_t stored);
// The circumference a stored value stands for: itself when it is a rotor's,
// otherwise the default rotor's. It never turns a mark into a diameter, a
// page size or a Z offset.
uint32_t UsableCircumference(uint32_t stored);
// What the page writes back for its working circumference: a block without
// a circumference keeps its mark until the user sets a rotor (the fixture
// checked, or the diameter changed).
uint32_t StoredCircumference(uint32_t blockValue, uint32_t working, bool rotaryChecked);

// "8.1 mm" or "0.319 \"" for a circumference.
std::u16string DiameterText(uint32_t circumference, bool metric);
// A typed diameter between 2.59 and 228.6 mm gives the circumference;
// anything else is ignored (false, circumference untouched).
bool ParseDiameter(std::u16string_view text, bool metric, uint32_t& circumference);
// One diameter spinner click: the diameter steps a mil at a time until both
// the circumference and the shown diameter change, never beyond 102..9000
// mils.
uint32_t StepDiameter(int scrollCode, uint32_t circumference);

inline constexpr uint32_t kFactorOne = 10000;  // 1.0
inline constexpr uint32_t kFactorMin = 9497;
inline constexpr uint32_t kFactorMax = 10503;
std::u16string FactorText(uint32_t factor);  // "1.0000"
// Within 9497..10503 (a negative entry is below the range); false only for
// a number beyond a double.
bool ParseFactor(std::u16string_view text, uint32_t& factor);
uint32_t StepFactor(int scrollCode, uint32_t factor);

inline constexpr uint32_t kFieldFixtureNone = 0;
inline constexpr uint32_t kFieldFixtureRotary = 1;
// FixtureType as the page stores it: it switches only between none and
// rotary, so a custom fixture set on the Materials page survives unless the
// rotary fixture is checked.
uint32_t StoredFixtureType(uint32_t blockValue, bool rotaryChecked);
// PageWidth once the fixture is stored: a rotary fixture's page is as tall
// as its rotor's circumference; without a rotor's circumference the page
// keeps its size.
uint32_t RotaryPageWidth(uint32_t fixtureType, uint32_t rotorCircumference, uint32_t pageWidth);

}  // namespace klv::zrvgui
