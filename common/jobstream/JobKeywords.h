#pragma once
// The vocabulary of the job stream's keyword records: the one place that
// spells each keyword, for the driver's writers and the reader's dispatch
// alike. A keyword's position in `JobKeywords` is its dispatch number on the
// reading side, so the order is part of the format. The keywords after
// kJobKeywordCount are written by the driver but not dispatched: the reader
// passes over them.
#include <cstddef>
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
    kJobKeywordCount,

    KwDeflection = kJobKeywordCount,
    KwDpi,
    KwLaserCalib,
    KwLLTweak,
    KwMaterialName,
    KwPower,
    KwPpi,
    KwReductionMils,
    KwSpeed,
    KwZPos,
    kAllJobKeywordCount
};

inline constexpr std::string_view JobKeywords[kAllJobKeywordCount] = {
    "COMMENT",
    "DISABLELASER",
    "DITHERTYPE",
    "DUALHEAD",
    "ENHANCECONTRAST",
    "ENHANCEDEFINITION",
    "ENHANCEDENSITY",
    "EXHAUSTFACTOR",
    "FIELDHEIGHT",
    "FIELDWIDTH",
    "FIXTUREHEIGHT",
    "FIXTURETYPE",
    "IMAGEDENSITY",
    "INTENSITYADJ",
    "INVERTCOLOR",
    "JOBDATA",
    "JOBNAME",
    "JOBNAMEW",
    "MACHINEID",
    "MARGINENABLE",
    "MATERIALCODE",
    "MATERIALTHICKNESS",
    "MAXSPEED",
    "MAXZMILS",
    "MECHTWEAK",
    "MINSPEED",
    "MIRRORPAGE",
    "PENCOLOR",
    "PENS",
    "POWERTABLE",
    "POWERTHREEDEE",
    "PRINTDIR",
    "PRINTMODE",
    "RASTERENHANCED",
    "ROTORCIRCUMMMT",
    "ROTARYFACTOR",
    "SCAN",
    "SHOULDER",
    "SPIX",
    "SPIY",
    "STEPDPI",
    "STEPLPI",
    "TWINBEAM",
    "TEXTURIZE",
    "USEZPOS",
    "VECTOPT",
    "VECTSCALEX",
    "VECTSCALEY",

    "DEFLECTION",
    "DPI",
    "LASERCALIB",
    "LLTWEAK",
    "MATERIALNAME",
    "POWER",
    "PPI",
    "REDUCTIONMILS",
    "SPEED",
    "ZPOS",
};

// Where the payload of a keyword record starts, counted from the keyword's
// first letter: behind the keyword, its `arguments` text and the NUL.
constexpr size_t PayloadOffset(JobKeyword keyword, std::string_view arguments) {
    return JobKeywords[keyword].size() + arguments.size() + 1;
}

// Exact, case-sensitive lookup among the dispatched keywords; -1 when the
// word is not one of them.
int findKeywordIndex(std::string_view word);

}  // namespace klv
