#include "common/jobstream/JobKeywords.h"

namespace klv {

const std::string_view JobKeywords[kJobKeywordCount] = {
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
};

int findKeywordIndex(std::string_view word) {
    for (int i = 0; i < kJobKeywordCount; ++i) {
        if (JobKeywords[i] == word) return i;
    }
    return -1;
}

}  // namespace klv
