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

// What the engraver's USB product id (four hexadecimal digits, any case)
// tells before the engraver reports its model: one table for the control
// panel and the machine session. The two families count differently: the
// control panel's model code picks the pages (ModelFamily of 95..99), the
// session's family picks the protocol (4 for the "00b5" engravers, whose
// models 60 to 64 keep it; 2 for "00d5", as model 65 sets it).
struct ProductIdFacts {
    int32_t modelCode = 0;       // the control panel's model code until the engraver reports one
    int32_t sessionFamily = -1;  // the machine session's family; -1 unknown
    int32_t productLine = -1;    // the product-line flag: 1 set, 0 cleared, -1 left as it is
    bool engraver = false;       // a device the control panel connects to when it appears
};
ProductIdFacts LookUpProductId(const char16_t* productId);
// The control panel's model code of a product id; 0 for an unknown id.
int32_t ModelCodeFromProductId(const char16_t* productId);

}  // namespace klv
