#pragma once
// The string tables of a program module as a string source, and the
// Windows-side forms of the localised text calls.
#include <windows.h>

#include <string>

#include "Control/localisation/ProcessLocalisation.h"

namespace klv {

class ModuleStrings : public StringSource {
public:
    explicit ModuleStrings(HINSTANCE instance) : instance_(instance) {}
    int Load(uint32_t id, char16_t* buffer, int capacity) const override;

private:
    HINSTANCE instance_;
};

// Start-up: the process-wide localisation reads the module's string tables.
void InitLanguages(HINSTANCE instance, LanguageEnvironment* environment);

inline int LoadLocalizedString(UINT id, wchar_t* buffer, int capacity) {
    return LoadLocalizedString(static_cast<uint32_t>(id), reinterpret_cast<char16_t*>(buffer), capacity);
}

void FormatDateTime(const SYSTEMTIME& time, std::wstring& text);

}  // namespace klv
