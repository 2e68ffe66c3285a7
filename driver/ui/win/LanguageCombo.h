#pragma once
// The driver pages' language combo: the eight fixed language names in index
// order, the record's language selected.
#include <windows.h>

#include "common/settings/EngraverDevMode.h"

namespace klv {

// Fills the combo and selects the record's language (an offset other than
// 1000..7000 selects "ENGLISH").
void FillLanguageCombo(HWND dialog, int item, const EngraverDevMode& record);

// The name the combo shows as chosen: the selected entry, or the combo's
// text when nothing is selected. Empty when the combo is missing.
struct LanguageChoice {
    wchar_t name[32];
};
LanguageChoice ReadLanguageCombo(HWND dialog, int item);

}  // namespace klv
