/*
 * Translates print modes by scanning kPrintModePairs from either side; kBlockNormal is in no pair,
 * so it reaches kMaterialNormal through the fallback return.
 */
#include "common/materials/PrintModes.h"

namespace klv {

BlockPrintMode BlockPrintModeOfMaterial(int32_t materialMode) {
    for (const PrintModePair& pair : kPrintModePairs) {
        if (pair.material == materialMode) return pair.block;
    }
    return kBlockFromMaterial;
}

MaterialPrintMode MaterialPrintModeOfBlock(int32_t blockMode) {
    for (const PrintModePair& pair : kPrintModePairs) {
        if (pair.block == blockMode) return pair.material;
    }
    return kMaterialNormal;
}

}  // namespace klv
