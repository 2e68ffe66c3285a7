#pragma once
// The materials database and the printer settings block number their print
// modes differently. This is the one place that maps between the two.
#include <cstdint>

namespace klv {

// MATERIALS.PrintMode, the order in which the material editor lists them.
enum MaterialPrintMode : int32_t {
    kMaterialNormal = 0,
    kMaterial3D = 1,
    kMaterialRubberStamp = 2,
    kMaterialClipArt = 3,
    kMaterialReduction = 4,
};

// PrinterSettings.PrintMode (and the driver's PrintMode).
enum BlockPrintMode : int32_t {
    kBlockNormal = 0,
    kBlockClipArt = 1,
    kBlock3D = 2,
    kBlockRubberStamp = 3,
    kBlockFromMaterial = 4,  // normal printing chosen through a material
    kBlockReduction = 5,
};

struct PrintModePair {
    MaterialPrintMode material;
    BlockPrintMode block;
};

// Each material print mode with the block's mode for the same printing;
// normal printing of a material is marked as chosen through a material.
inline constexpr PrintModePair kPrintModePairs[] = {
    {kMaterialNormal, kBlockFromMaterial},     {kMaterial3D, kBlock3D},
    {kMaterialRubberStamp, kBlockRubberStamp}, {kMaterialClipArt, kBlockClipArt},
    {kMaterialReduction, kBlockReduction},
};

// The block's mode for a material's mode; an unknown material mode prints
// normally (kBlockFromMaterial).
BlockPrintMode BlockPrintModeOfMaterial(int32_t materialMode);
// The material's mode for a block's mode; both normal modes give
// kMaterialNormal, and so does an unknown one.
MaterialPrintMode MaterialPrintModeOfBlock(int32_t blockMode);

}  // namespace klv
