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

struct ProductIdRow {
    const char* id;  // lower case
    ProductIdFacts facts;
};

// The "00a5" engravers are of the older generation: known, never connected
// on arrival. "0105" is known and has no model.
constexpr ProductIdRow kProductIds[] = {
    {"00a5", {99, 1, 0, false}},  {"00e5", {98, 2, 1, true}}, {"00c5", {97, 3, 0, true}},
    {"0105", {-1, -1, 0, false}}, {"00b5", {96, 4, 0, true}}, {"00d5", {95, 2, 1, true}},
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool EqualsIgnoringCase(const char16_t* text, const char* ascii) {
    if (text == nullptr) return false;
    size_t i = 0;
    for (; ascii[i] != 0; ++i)
        if (Lower(text[i]) != char16_t(ascii[i])) return false;
    return text[i] == 0;
}

}  // namespace

ProductIdFacts LookUpProductId(const char16_t* productId) {
    for (const ProductIdRow& row : kProductIds)
        if (EqualsIgnoringCase(productId, row.id)) return row.facts;
    return ProductIdFacts{};
}

int32_t ModelCodeFromProductId(const char16_t* productId) { return LookUpProductId(productId).modelCode; }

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
