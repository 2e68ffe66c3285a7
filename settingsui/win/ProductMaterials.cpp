// The library's materials: the materials database object of this module.
#include "common/materials/MaterialDatabase.h"
#include "settingsui/core/DatabaseMaterials.h"
#include "settingsui/win/LibrarySession.h"

namespace klv::zrvgui {

MaterialsSource& LibraryMaterials() {
    static DatabaseMaterials materials(GetMaterialsDatabase());
    return materials;
}

}  // namespace klv::zrvgui
