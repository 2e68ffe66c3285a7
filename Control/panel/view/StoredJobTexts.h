#pragma once
// The stored-jobs dialog's decisions, apart from its windows: which queue
// index a list row shows, the row's and the particulars' texts, and the name
// of the job file a saved thumbnail stands for.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

// The list shows the queue from its last index down: row r is queue index
// count - r - 1; -1 for a row outside the list.
int32_t StoredJobIndexOfRow(uint32_t count, int32_t row);
// "%u. " with row + 1, then the job's name.
std::u16string StoredJobRowText(int32_t row, std::u16string_view name);

// String ids of the fixture's text: 0 "Standard Table", 1 "Rotary", others "Unknown".
constexpr uint32_t kStrStandardTable = 2041;
constexpr uint32_t kStrRotary = 2042;
constexpr uint32_t kStrUnknownFixture = 2043;
constexpr uint32_t kStrDiameter = 2044;
constexpr uint32_t kStrThickness = 2040;
uint32_t FixtureTextId(int32_t fixture);

// The rotary fixture's diameter in mils from its circumference in 0.1 mm:
// circumference / (0.254 pi), rounded half away from zero (12370 -> 15502).
int32_t RotaryDiameterMils(int32_t circumferenceTenthsMm);

// A length in mils as the dialog shows it: millimetres "%03.1fmm", else
// inches "%01u.%03u\"" (1000 -> 1.000").
std::u16string StoredJobLengthText(int32_t mils, bool metric);

// The third particular: a rotary job's diameter, else the material
// thickness; shown only for a rotary job or one with a material code, and
// only when not negative.
struct ThicknessBox {
    uint32_t labelId;     // kStrDiameter or kStrThickness
    std::u16string text;  // empty when nothing is shown
};
ThicknessBox StoredJobThickness(int32_t fixture, int32_t rotaryCircumference, int32_t materialCode,
                                int32_t thicknessMils, bool metric);

// The job file a chosen name stands for: a saved thumbnail ("x.emf.BMP",
// at least 6 characters, letter case ignored) stands for "x.emf".
std::u16string JobFileOfChosenName(std::u16string_view chosen);

}  // namespace klv
