#pragma once
// A material's name and user thickness as the stored-jobs dialog shows them,
// read from the materials databases (opened and closed for the one read).
#include <cstdint>
#include <string>

namespace klv {

class MaterialDatabase;

struct MaterialInfo {
    int32_t thicknessMils = 0;    // the user settings' thickness, micrometres / 25.4, rounded
    int32_t rasterIntensity = 0;  // the user settings' raster intensity, percent (the further value)
    std::u16string name;          // in the given language; empty without a material or a database
};

// Code 0, or databases that cannot be had: zeros and an empty name. Always 1,
// as the dialog shows what there is.
int GetMaterialInfo(MaterialDatabase& database, int32_t code, int32_t language, MaterialInfo& info);

}  // namespace klv
