#pragma once
// Where the control panel's languages come from: the language columns of
// the materials database when it opens, and "Lang" of the settings file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Control/localisation/Localisation.h"

namespace klv {

class MaterialDatabase;

class PanelLanguageEnvironment final : public LanguageEnvironment {
public:
    explicit PanelLanguageEnvironment(MaterialDatabase& database) : database_(database) {}

    // Opens all three databases, takes the names of the language columns
    // and closes them again; false (and no names) when the open fails or
    // the client library is missing, which shows no message.
    bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) override;
    // -1 until the database has read its language columns.
    int32_t DatabaseLanguageIndex(std::u16string_view upperCaseName) override;
    int32_t ReadLanguageSetting() override;  // "Lang", 0 when missing
    void WriteLanguageSetting(int32_t languageIndex) override;

private:
    MaterialDatabase& database_;
};

// The process's environment over its materials database and settings file.
// Start-up: InitSettingsFile, then InitLanguages(instance,
// &GetPanelLanguageEnvironment()), then SetStandardLanguageBases.
LanguageEnvironment& GetPanelLanguageEnvironment();

}  // namespace klv
