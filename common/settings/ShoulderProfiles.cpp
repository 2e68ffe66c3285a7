/*
 * Keeps the built-in rubber-stamp shoulder profiles in one constant table and hands them out by
 * row as complete settings blocks. A row lists only as many values as its width needs, and loading
 * spreads them into the fixed-size array of the stored block. The readers at the end accept any
 * block, including one from a damaged file, so they bound its width before indexing.
 */
#include "common/settings/ShoulderSettings.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "common/base/Utf16.h"

namespace klv {
namespace {

struct BuiltInShoulder {
    int32_t resourceId;
    const char16_t* name;
    std::initializer_list<int32_t> profile;  // entries 0..ShoulderMils
};

// Row order matters: the library's name id is its first id plus the row, so SUPER WIDE in row 2
// gets 2106, and moving a row would change that.
const BuiltInShoulder kBuiltIn[] = {
    {20079, u"NORMAL", {0, 80, 80, 200, 200, 310, 310, 390, 390, 490, 490, 590, 590}},
    {20059, u"WIDE", {0,   80,  150, 150, 230, 230, 300, 300, 390, 390, 460, 460, 540, 540, 620, 620,
                      620, 690, 690, 690, 760, 760, 760, 850, 850, 850, 850, 920, 920, 920, 920}},
    {20110, u"SUPER WIDE", {0,   60,  60,  120, 120, 120, 180, 180, 180, 180, 240, 240, 240, 240, 320, 320,
                            320, 320, 400, 400, 400, 400, 480, 480, 480, 480, 580, 580, 580, 580, 680, 680,
                            680, 680, 760, 760, 760, 760, 850, 850, 850, 850, 920, 920, 920, 920}},
    {20080, u"PRE-INK", {0,   70,  130, 130, 200, 200, 270, 270, 330, 330, 400, 400, 470, 470,
                         530, 530, 600, 600, 670, 670, 730, 730, 800, 800, 870, 870, 930, 930}},
    {20149,
     u"POROUS RUBBER",
     {0, 150, 300, 325, 325, 350, 350, 375, 375, 400, 400, 425, 425, 450, 450, 650, 900, 945}},
};
constexpr int kBuiltInCount = sizeof(kBuiltIn) / sizeof(kBuiltIn[0]);

}  // namespace

int GetShoulderProfileCount() { return kBuiltInCount; }

int32_t ShoulderProfileNameId(int index, ShoulderNameIds ids) {
    if (index < 0 || index >= kBuiltInCount) return 0;
    return ids == ShoulderNameIds::Driver ? kBuiltIn[index].resourceId : kLibraryShoulderNameFirstId + index;
}

int LoadShoulderProfile(ShoulderSettings* target, int index, ShoulderNameIds ids) {
    if (target == nullptr || index < 0 || index >= kBuiltInCount) return 0;
    const BuiltInShoulder& source = kBuiltIn[index];
    // Zeroed, so that entries past the profile's width hold 0.
    ShoulderSettings block{};
    block.ShoulderResourceID = ShoulderProfileNameId(index, ids);
    CopyToField(block.ShoulderName, source.name);
    // NORMAL lists 13 values, for 0 to 12 mils, so its width is 12.
    block.ShoulderMils = static_cast<int32_t>(source.profile.size()) - 1;
    std::copy(source.profile.begin(), source.profile.end(), block.ShoulderProfile);
    *target = block;
    return 1;
}

int LoadShoulderProfile(ShoulderSettings* target, int index) {
    return LoadShoulderProfile(target, index, ShoulderNameIds::Driver);
}

int ShoulderWidthMils(const ShoulderSettings& shoulder) {
    return std::clamp<int32_t>(shoulder.ShoulderMils, 0, kShoulderProfileLength - 1);
}

int32_t ShoulderProfileAt(const ShoulderSettings& shoulder, int mils) {
    // A stored width of 300 counts as 255, so asking for 256 mils gives 0 without touching the
    // array.
    if (mils < 0 || mils > ShoulderWidthMils(shoulder)) return 0;
    return shoulder.ShoulderProfile[mils];
}

}  // namespace klv
