#include "settingsui/core/DatabaseMaterials.h"

#include "common/materials/DatabaseText.h"

namespace klv::zrvgui {

namespace {
constexpr unsigned kStandardAndCustomer = 3;  // the open mask of the standard and customer databases
}  // namespace

bool DatabaseMaterials::Open() {
    // Without the client the page does without the databases, and no box stops it.
    return database_.clientAvailable() && database_.openDatabases(kStandardAndCustomer);
}

bool DatabaseMaterials::ReadLanguageNames(std::vector<std::u16string>& names) {
    if (!database_.clientAvailable()) return false;
    constexpr unsigned kAllDatabases = 0;
    const bool opened = database_.openDatabases(kAllDatabases);
    if (opened) {
        const int count = database_.languageColumnCount();
        for (int index = 0; index < count; ++index)
            names.push_back(Utf8ToWide(database_.languageColumn(index)));
    }
    database_.Close();
    return opened;
}

int32_t DatabaseMaterials::LanguageIndex(std::u16string_view upperCaseName) {
    if (!database_.languageColumnsRead()) return -1;
    return database_.languageIndex(upperCaseName);
}

}  // namespace klv::zrvgui
