/*
 * Turns an array of descriptions into the OPTITEM array compstui takes, and frees it again. An
 * item with an option type or an extended check box owns one extra block, reached through
 * pOptType, and the freeing code relies on that. A failed allocation undoes the whole build, so
 * the caller gets a complete array or null.
 */
#include "driver/ui/win/OptionItems.h"

namespace klv {
namespace {

// Parameters each option type carries, TVOT_2STATES (0) to TVOT_CHKBOX (9).
constexpr BYTE kParamsPerType[] = {2, 3, 2, 3, 3, 0, 0, 2, 1, 1};

// A type outside 0 to 9 carries no parameters: type 3 gives 3, while -1 and 10 give 0.
WORD ParamCount(int type) {
    if (type < 0 || type >= static_cast<int>(sizeof kParamsPerType)) return 0;
    return kParamsPerType[type];
}

}  // namespace

POPTITEM BuildOptItems(const OptionDescription* descriptions, WORD count, WORD& built) {
    built = 0;
    if (descriptions == nullptr || count == 0) return nullptr;
    auto* items = static_cast<POPTITEM>(LocalAlloc(LPTR, sizeof(OPTITEM) * count));
    if (items == nullptr) return nullptr;
    for (WORD i = 0; i < count; ++i) {
        const OptionDescription& d = descriptions[i];
        OPTITEM& item = items[i];
        item.cbSize = sizeof(OPTITEM);
        item.Level = d.level;
        item.Flags = d.flags;
        item.pName = reinterpret_cast<LPTSTR>(d.nameId);
        item.Sel = d.selection;
        item.HelpIndex = d.helpIndex;
        item.DMPubID = d.dmPubId;
        // Without either part, pOptType stays null from the zero-filled array. Type -1 with a
        // check box still gets a block: a type 0 header, no parameters, then the box.
        if (d.type < 0 && !d.extendedCheckBox) continue;
        // One block: the option type, its parameters, then the check box.
        const WORD params = ParamCount(d.type);
        const SIZE_T bytes =
            sizeof(OPTTYPE) + params * sizeof(OPTPARAM) + (d.extendedCheckBox ? sizeof(EXTCHKBOX) : 0);
        auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, bytes));
        if (block == nullptr) {
            // Only items before i can own a block at this point, so i is the count to free.
            FreeOptItems(items, i);
            return nullptr;
        }
        auto* type = reinterpret_cast<POPTTYPE>(block);
        type->cbSize = sizeof(OPTTYPE);
        type->Type = static_cast<BYTE>(d.type < 0 ? 0 : d.type);
        type->Count = params;
        auto* paramList = reinterpret_cast<POPTPARAM>(block + sizeof(OPTTYPE));
        for (WORD p = 0; p < params; ++p) paramList[p].cbSize = sizeof(OPTPARAM);
        type->pOptParam = params ? paramList : nullptr;
        item.pOptType = type;
        if (d.extendedCheckBox) {
            auto* box = reinterpret_cast<PEXTCHKBOX>(block + sizeof(OPTTYPE) + params * sizeof(OPTPARAM));
            box->cbSize = sizeof(EXTCHKBOX);
            item.pExtChkBox = box;
        }
    }
    built = count;
    return items;
}

void FreeOptItems(POPTITEM items, WORD count) {
    if (items == nullptr) return;
    // pExtChkBox points into the same block as pOptType, so it must not be freed separately.
    for (WORD i = 0; i < count; ++i) {
        if (items[i].pOptType) LocalFree(items[i].pOptType);
    }
    LocalFree(items);
}

}  // namespace klv
