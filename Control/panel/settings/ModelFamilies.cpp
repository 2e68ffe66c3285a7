#include "Control/panel/settings/ModelFamilies.h"

namespace klv {
namespace {

struct ModelRow {
    int32_t code;
    int32_t family;
    const char16_t* name;  // empty: the code has no display name
    bool dualLaser;        // a top and a bottom laser position
};

// The second code of a pair (13, 22, 24, ...) shares its partner's name and
// laser layout but belongs to no family; codes 95 to 99 name a family only.
constexpr ModelRow kModelRows[] = {
    {12, kFamilyBrx, u"Model 12", false}, {13, kFamilyOther, u"Model 12", false},
    {21, kFamilyBrx, u"Model 21", false}, {22, kFamilyOther, u"Model 21", false},
    {23, kFamilyBrx, u"Model 23", true},  {24, kFamilyOther, u"Model 23", true},
    {25, kFamilyBrx, u"Model 25", true},  {26, kFamilyOther, u"Model 25", true},
    {38, kFamilyZrv, u"Model 38", true},  {39, kFamilyOther, u"Model 38", true},
    {40, kFamilyZrv, u"Model 40", true},  {41, kFamilyOther, u"Model 40", true},
    {50, kFamilyTbr, u"Model 50", false}, {51, kFamilyTbr, u"Model 51", false},
    {60, kFamilyGxa, u"Model 60", false}, {62, kFamilyGxa, u"Model 62", false},
    {64, kFamilyGxa, u"Model 64", false}, {65, kFamilyBase, u"Model 65", false},
    {95, kFamilyBase, u"", false},        {96, kFamilyGxa, u"", false},
    {97, kFamilyZrv, u"", false},         {98, kFamilyTbr, u"", false},
    {99, kFamilyBrx, u"", false},
};

const ModelRow* FindModel(int32_t modelCode) {
    for (const ModelRow& row : kModelRows)
        if (row.code == modelCode) return &row;
    return nullptr;
}

}  // namespace

int32_t ModelFamily(int32_t modelCode) {
    const ModelRow* row = FindModel(modelCode);
    return row != nullptr ? row->family : kFamilyOther;
}

std::u16string_view ModelName(int32_t modelCode) {
    const ModelRow* row = FindModel(modelCode);
    return row != nullptr ? std::u16string_view(row->name) : std::u16string_view();
}

bool IsDualLaserModel(int32_t modelCode) {
    const ModelRow* row = FindModel(modelCode);
    return row != nullptr && row->dualLaser;
}

}  // namespace klv
