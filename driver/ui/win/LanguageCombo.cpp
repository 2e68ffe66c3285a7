#include "driver/ui/win/LanguageCombo.h"

#include "driver/ui/LanguageBlocks.h"

namespace klv {
namespace {

constexpr int kLanguageNameCapacity = sizeof(LanguageChoice::name) / sizeof(wchar_t);

}  // namespace

void FillLanguageCombo(HWND dialog, int item, const EngraverDevMode& record) {
    HWND combo = GetDlgItem(dialog, item);
    if (combo == nullptr) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kDriverLanguageCount; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(DriverLanguageName(i))));
    SendMessageW(combo, CB_SETCURSEL, DriverLanguageIndex(record.LanguageOffset), 0);
}

LanguageChoice ReadLanguageCombo(HWND dialog, int item) {
    LanguageChoice choice{};
    HWND combo = GetDlgItem(dialog, item);
    if (combo == nullptr) return choice;
    const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Entries are the fixed names, all shorter than the buffer: the length is
    // still checked so a longer entry is never copied.
    if (selected != CB_ERR && SendMessageW(combo, CB_GETLBTEXTLEN, selected, 0) < kLanguageNameCapacity) {
        SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(choice.name));
    } else {
        GetWindowTextW(combo, choice.name, kLanguageNameCapacity);
    }
    return choice;
}

}  // namespace klv
