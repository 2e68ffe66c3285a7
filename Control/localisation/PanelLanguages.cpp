#include "Control/localisation/PanelLanguages.h"

#include "Control/panel/settings/SettingsFile.h"
#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"

namespace klv {

bool PanelLanguageEnvironment::ReadDatabaseLanguageNames(std::vector<std::u16string>& names) {
    names.clear();
    // Without the client the built-in languages serve, and no box stops the start.
    if (!database_.clientAvailable()) return false;
    const bool opened = database_.openDatabases(kAllDatabases);
    if (opened) {
        const int count = database_.languageColumnCount();
        for (int index = 0; index < count; ++index)
            names.push_back(Utf8ToWide(database_.languageColumn(index)));
    }
    // A failed open may have attached some of the databases.
    database_.Close();
    return opened;
}

int32_t PanelLanguageEnvironment::DatabaseLanguageIndex(std::u16string_view upperCaseName) {
    if (!database_.languageColumnsRead()) return -1;
    return database_.languageIndex(upperCaseName);
}

int32_t PanelLanguageEnvironment::ReadLanguageSetting() {
    int32_t index = 0;
    return klv::ReadLanguageSetting(index);
}

void PanelLanguageEnvironment::WriteLanguageSetting(int32_t languageIndex) {
    // A failed write keeps the language for this run only; nobody reports it.
    klv::WriteLanguageSetting(languageIndex);
}

LanguageEnvironment& GetPanelLanguageEnvironment() {
    static PanelLanguageEnvironment environment(GetMaterialsDatabase());
    return environment;
}

}  // namespace klv
