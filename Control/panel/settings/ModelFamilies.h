#pragma once
// The engraver model codes the control panel knows: each code's family (which
// chooses the pages and the machine session's behaviour), its display name
// and whether it has a top and a bottom laser. One table serves the control
// panel and the machine session. Portable.
#include <cstdint>
#include <string_view>

namespace klv {

// Families of model codes.
enum ModelFamilyCode : int32_t {
    kFamilyOther = 0,  // any code outside the table, and the second variants (13, 22, ...)
    kFamilyBrx = 1,
    kFamilyTbr = 2,
    kFamilyZrv = 3,
    kFamilyGxa = 5,
    kFamilyBase = 6,
};

// The family of a model code; kFamilyOther for every code outside the table.
int32_t ModelFamily(int32_t modelCode);
// The display name ("Model 12" for 12 and 13); empty for a code without one.
std::u16string_view ModelName(int32_t modelCode);
// True for the codes with a top and a bottom laser position (23 to 26, 38 to 41).
bool IsDualLaserModel(int32_t modelCode);

}  // namespace klv
