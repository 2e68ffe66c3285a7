#pragma once
// Job streams written with the job stream codec in the order the graphics
// driver writes a generation-8 page, for the reader's tests, its fuzz corpus
// and its round trip.
#include <cstdint>
#include <string>
#include <vector>

#include "common/settings/EngraverDevMode.h"
#include "common/settings/ShoulderSettings.h"

namespace klv::test {

using Bytes = std::vector<uint8_t>;

struct SamplePage {
    int32_t exhaustFactor = 2;
    int32_t machineId = 41;
    uint32_t maxSpeed = 10000;
    int32_t rotorCircumference = 2540;
    int32_t fixtureType = 1;
    int32_t ditherType = 1;
    bool dualHead = true;
    uint32_t enhanceContrast = 300, enhanceDefinition = 450, enhanceDensity = 800;
    uint32_t fieldHeight = 4572, fieldWidth = 7112;
    int32_t intensityBlack = -3, intensityBlue = 5, intensityRed = 7;
    std::u16string jobName = u"Plaque \u00e9t\u00e9 \u20ac";
    bool marginEnable = false;
    uint32_t materialCode = 12;
    int32_t materialThickness = 125;
    uint32_t maxZMils = 6000, minSpeed = 50;
    PenSettings pens[kPenCount] = {};
    char printDir = 'U';
    int32_t printMode = 3;
    bool rasterEnhanced = true, twinbeam = true, texturize = true;
    uint32_t rotaryFactor = 9000;
    int32_t vectOpt = 6;
    uint32_t vectScaleX = 10010, vectScaleY = 9990;
    bool useZPos = true;
    uint32_t fixtureHeight = 250;
    bool mirrorPage = true, invertColor = true;
    ShoulderSettings shoulder = {};
    int32_t powerThreeDee[16] = {};
    uint32_t reductionMils = 0;
    int32_t powerTable[256] = {};
    uint32_t spiX = 1000, spiY = 1000, stepDpi = 2, stepLpi = 1, imageDensity = 53;
    int32_t mechTweak = -3;
    uint32_t rasterPen = 2;  // 0-based pen of the raster pass
    bool compress = true;
};

// A page with every field above set to a recognisable value.
SamplePage MakeSamplePage(int variant);

// Pages one after the other, each complete from its header record to its end record.
Bytes WriteSampleJob(const std::vector<SamplePage>& pages);

// The first raster line the sample pages carry (pixel levels).
Bytes SampleLine();

// A file of the test's own in the working folder.
std::string WriteTestFile(const std::string& name, const Bytes& bytes);

}  // namespace klv::test
