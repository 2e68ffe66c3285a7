#pragma once
// The control panel's one localisation, used by every window and helper of
// the program. Its state is written at start-up and by SetLanguage on the
// user-interface thread; lookups from other threads only read it.
#include <cstdint>
#include <string>

#include "Control/localisation/Localisation.h"
#include "common/framework/DateText.h"

namespace klv {

Localisation& ProcessLocalisation();
// The process-wide localisation as a string source.
const StringSource& CurrentLanguageStrings();

int LoadLocalizedString(uint32_t id, char16_t* buffer, int capacity);
std::u16string LoadLocalizedWString(uint32_t id);
int32_t GetLanguageIndex();

// Day and month names and the job date text in the current language.
bool GetDayName(uint32_t day, std::u16string& name);
bool GetMonthName(uint32_t month, std::u16string& name);
void FormatDateTime(const DateTime& time, std::u16string& text);

}  // namespace klv
