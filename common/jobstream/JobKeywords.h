#pragma once
// The vocabulary of the job stream's keyword records. A keyword's position in
// `JobKeywords` is its dispatch number on the reading side, so the order is
// part of the format.
#include <string_view>

namespace klv {

enum JobKeyword : int {
    KwComment = 0,
    KwDisableLaser,
    KwDitherType,
    KwDualHead,
    KwEnhanceContrast,
    KwEnhanceDefinition,
    KwEnhanceDensity,
    KwExhaustFactor,
    KwFieldHeight,
    KwFieldWidth,
    KwFixtureHeight,
    KwFixtureType,
    KwImageDensity,
    KwIntensityAdj,
    KwInvertColor,
    KwJobData,
    KwJobName,
    KwJobNameW,
    KwMachineId,
    KwMarginEnable,
    KwMaterialCode,
    KwMaterialThickness,
    KwMaxSpeed,
    KwMaxZMils,
    KwMechTweak,
    KwMinSpeed,
    KwMirrorPage,
    KwPenColor,
    KwPens,
    KwPowerTable,
    KwPowerThreeDee,
    KwPrintDir,
    KwPrintMode,
    KwRasterEnhanced,
    KwRotorCircumference,
    KwRotaryFactor,
    KwScan,
    KwShoulder,
    KwSpiX,
    KwSpiY,
    KwStepDpi,
    KwStepLpi,
    KwTwinbeam,
    KwTexturize,
    KwUseZPos,
    KwVectOpt,
    KwVectScaleX,
    KwVectScaleY,
    kJobKeywordCount
};

extern const std::string_view JobKeywords[kJobKeywordCount];

// Exact, case-sensitive lookup; -1 when the word is not a keyword.
int findKeywordIndex(std::string_view word);

}  // namespace klv
