#pragma once
// Texts of the driver's pages from the language block the settings record
// names.
#include <windows.h>

#include <cstdint>

namespace klv {

// Loads the text for an English id in the record's language; a missing text
// reads "NONEXISTENT STRING". Returns the length.
int LoadDriverText(uint16_t englishId, int32_t languageOffset, wchar_t* buffer, int capacity);

// Sets an item's text from the language block, only when it differs from
// what the item shows (a refresh then does not flicker).
void SetItemLanguageText(HWND dialog, int item, uint16_t englishId, int32_t languageOffset);

// Sets an item's text only when it differs.
void SetItemTextIfChanged(HWND dialog, int item, const wchar_t* text);

void EnableItem(HWND dialog, int item, bool enable);
void ShowItem(HWND dialog, int item, bool show);

}  // namespace klv
