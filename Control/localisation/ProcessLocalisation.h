#pragma once
// The control panel's one localisation, used by every window and helper of
// the program. Its state is written at start-up and by SetLanguage on the
// user-interface thread; lookups from other threads only read it.
#include <cstdint>
#include <string>
#include <string_view>

#include "Control/localisation/Localisation.h"
#include "common/framework/DateText.h"

namespace klv {

Localisation& ProcessLocalisation();
// The process-wide localisation as a string source.
const StringSource& CurrentLanguageStrings();

int LoadLocalizedString(uint32_t id, char16_t* buffer, int capacity);
std::u16string LoadLocalizedWString(uint32_t id);
int32_t GetLanguageIndex();

// The language list of the process (built by InitLanguages).
int32_t GetLanguageCount();
bool IsValidLanguage(int32_t index);
// Makes a listed language current and stores it as "Lang"; false otherwise.
bool SetLanguage(int32_t index);
// The listed name (a copy), or empty when the index is not listed.
std::u16string GetLanguageName(int32_t index);
// The database's index of the name, or -1.
int32_t LanguageIndexByName(std::u16string_view name);
void FreeLanguageNames();

// Day and month names and the job date text in the current language.
bool GetDayName(uint32_t day, std::u16string& name);
bool GetMonthName(uint32_t month, std::u16string& name);
void FormatDateTime(const DateTime& time, std::u16string& text);

}  // namespace klv
