/*
 * Looks up one material by code and fills what the dialog shows, leaving defaults for whatever
 * cannot be read.
 */
#include "Control/panel/view/MaterialInfo.h"

#include "common/framework/Numeric.h"
#include "common/materials/MaterialDatabase.h"

namespace klv {
namespace {

constexpr double kMicrometresPerMil = 25.4;

}  // namespace

int GetMaterialInfo(MaterialDatabase& database, int32_t code, int32_t language, MaterialInfo& info) {
    // Cleared first, so the early returns leave no values of an earlier material.
    info = MaterialInfo{};
    if (code == 0) return 1;
    // Without the client there is nothing to read, and no error box either.
    if (!database.clientAvailable() || !database.openDatabases(kAllDatabases)) return 1;
    std::u16string name;
    if (database.readMaterialName(code, language, name)) info.name = name;
    MaterialRecord record;
    initMaterial(record);
    // Independent of the name: either read may fail without losing the other. 3000 micrometres
    // become 118 mils.
    if (database.readUserSettings(code, record)) {
        info.thicknessMils = RoundToInt(record.MaterialThickness / kMicrometresPerMil);
        info.rasterIntensity = record.RasterIntensity;
    }
    database.Close();
    return 1;
}

}  // namespace klv
