// The test build's materials: the seeded stand-in, with the test's switches
// exported beside the library's one function.
#include <windows.h>

#include "settingsui/standin/SeededMaterials.h"
#include "settingsui/win/LibrarySession.h"

namespace klv::zrvgui {

SeededMaterials& StandInMaterials() {
    static SeededMaterials materials;
    return materials;
}

MaterialsSource& LibraryMaterials() { return StandInMaterials(); }

}  // namespace klv::zrvgui

// Every open fails while set.
extern "C" void __stdcall StandInMaterialsFail(int fail) {
    klv::zrvgui::StandInMaterials().failOpen = fail != 0;
}

// The thickness (micrometres) saved as the material's user setting; -1 when none was saved.
extern "C" int __stdcall StandInSavedThickness(int code) {
    const auto& saved = klv::zrvgui::StandInMaterials().savedUserSettings;
    const auto it = saved.find(code);
    return it != saved.end() ? it->second.MaterialThickness : -1;
}
