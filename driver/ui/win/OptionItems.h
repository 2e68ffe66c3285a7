#pragma once
// The compstui option items of a page: the document pages' single push
// button and the printer sheet's one item.
#include <windows.h>
#include <compstui.h>

namespace klv {

struct OptionDescription {
    DWORD flags;
    BYTE level;
    BYTE dmPubId;
    int type;          // TVOT_ type, or -1 for an item without an option type
    ULONG_PTR nameId;  // a compstui resource id, or 0 for no name
    LONG selection;
    DWORD helpIndex;
    bool extendedCheckBox;
};

// Allocates and fills the items of a page (zero-filled); each item owns one
// block with its option type and the type's parameters. Null, with a count
// of 0, when an allocation fails.
POPTITEM BuildOptItems(const OptionDescription* descriptions, WORD count, WORD& built);

// Frees items from BuildOptItems.
void FreeOptItems(POPTITEM items, WORD count);

constexpr BYTE kDocumentPageDmPubId = 200;
constexpr BYTE kPrinterSheetDmPubId = 100;
constexpr ULONG_PTR kPrinterSheetItemName = 64798;  // compstui's own text
constexpr LONG kPrinterSheetItemSelection = 64076;
constexpr DWORD kPrinterSheetHelpIndex = 5000;

}  // namespace klv
