/*
 * Gives the program free functions that forward to one shared Localisation. Text lookups and
 * language calls go straight to that object; the day, month and date calls pass it on as a string
 * source to overloads that take the source explicitly. The object starts out default-constructed,
 * so InitLanguages has to run on it before a lookup finds a text.
 */
#include "Control/localisation/ProcessLocalisation.h"

namespace klv {

Localisation& ProcessLocalisation() {
    static Localisation localisation;
    return localisation;
}

const StringSource& CurrentLanguageStrings() {
    // Passing the localisation in here constructs it before this wrapper, so at exit it is also
    // destroyed after it.
    static const LocalizedStrings strings(ProcessLocalisation());
    return strings;
}

int LoadLocalizedString(uint32_t id, char16_t* buffer, int capacity) {
    return ProcessLocalisation().LoadLocalizedString(id, buffer, capacity);
}

std::u16string LoadLocalizedWString(uint32_t id) { return ProcessLocalisation().LoadLocalizedWString(id); }

int32_t GetLanguageIndex() { return ProcessLocalisation().GetLanguageIndex(); }

int32_t GetLanguageCount() { return ProcessLocalisation().GetLanguageCount(); }

bool IsValidLanguage(int32_t index) { return ProcessLocalisation().IsValidLanguage(index); }

bool SetLanguage(int32_t index) { return ProcessLocalisation().SetLanguage(index); }

std::u16string GetLanguageName(int32_t index) { return ProcessLocalisation().GetLanguageName(index); }

int32_t LanguageIndexByName(std::u16string_view name) {
    return ProcessLocalisation().LanguageIndexByName(name);
}

void FreeLanguageNames() { ProcessLocalisation().FreeLanguageNames(); }

bool GetDayName(uint32_t day, std::u16string& name) {
    return GetDayName(day, CurrentLanguageStrings(), name);
}

bool GetMonthName(uint32_t month, std::u16string& name) {
    return GetMonthName(month, CurrentLanguageStrings(), name);
}

void FormatDateTime(const DateTime& time, std::u16string& text) {
    FormatDateTime(time, GetLanguageIndex(), CurrentLanguageStrings(), text);
}

}  // namespace klv
