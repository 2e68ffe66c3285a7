// The graphics driver's own writers and the job processor share one stream
// format: a page spooled by the driver parses back to the settings it was
// spooled from, record for record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "common/jobstream/JobKeywords.h"
#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

// MakeDevice runs this over the device's settings. Most of the numeric settings get a value of
// their own, so that two of them swapped between writer and reader show up as a mismatch, and -2
// and -3 check that the sign survives the trip.
void Distinct(EngraverDevMode& dm) {
    dm.PrintMode = PrintModeRubberStamp;
    dm.MaterialCode = 7;
    dm.CustomHeightMils = 40;
    dm.FixtureType = 1;
    dm.RotorCircumference = 1234;
    dm.FilterUtil = 3;
    dm.DitherType = 2;
    dm.DualHeadInstalled = 1;
    dm.Contrast = 12;
    dm.Definition = 34;
    dm.Density = 56;
    dm.RastMarkingAdj = 1;
    dm.VectMarkingAdj = -2;
    dm.VectCuttingAdj = 3;
    dm.MaterialThickness = 125;
    dm.MechTweak = -3;
    dm.Texture = 1;
    dm.SendZPos = 1;
    dm.VectorOptimizer = 1;
    dm.VectorXScale = 9990;
    dm.VectorYScale = 10010;
    dm.RotaryFactor = 9000;
    dm.Mirror = 1;
    dm.InvertColor = 1;
    dm.PrintDir = 'U';
    dm.Enhanced = 1;
    dm.Compress = 1;
    dm.ReductionWidth = 0;
    // A rising ramp, so that a table read back shifted by an entry does not compare equal.
    for (int i = 0; i < kShoulderProfileLength; ++i) dm.Shoulder.ShoulderProfile[i] = i * 3;
    // Speed, power, rate and laser all change from pen to pen. Index 2, the pen selected later,
    // gets speed 200, power 207, rate 502 and laser 3.
    for (int pen = 0; pen < kPenCount; ++pen) {
        dm.Pens[pen].Speed = static_cast<uint32_t>(100 + 50 * pen);
        dm.Pens[pen].Power = 100 * pen + 7;
        dm.Pens[pen].Rate = 500 + pen;
        dm.Pens[pen].Laser = pen + 1;
    }
}

TEST(DriverStream, PageSpooledByTheDriverParsesBackToItsSettings) {
    RecordingHost host;
    RecordingStages stages;
    PdevPtr p = MakeDevice(host, &stages, u"BRX6.60", Distinct);
    // The accented letter lies outside ASCII, so the title comes back intact only if writer and
    // reader agree on its encoding.
    CopyToField(p->wszJobTitle, u"Plaque \u00E9");
    p->bRasterSent = 1;
    const EngraverDevMode& dm = p->DevMode;
    // Preconditions for the comparisons below: MaxSpeed is a divisor in the pen check, and with
    // equal paper sides a swap of field width and height would go unnoticed.
    ASSERT_EQ(dm.Model.Generation, 8);
    ASSERT_GT(dm.Model.MaxSpeed, 0);
    ASSERT_NE(dm.dm.dmPaperWidth, dm.dm.dmPaperLength);

    // 100 zeros, then 160 bytes that change at each step (100 to 255, then 0 to 3 as the cast
    // wraps), then 40 zeros. The run-length code thus meets both long runs and stretches with
    // nothing to repeat.
    std::vector<uint8_t> pixels(300, 0);
    for (size_t i = 100; i < 260; ++i) pixels[i] = static_cast<uint8_t>(i);
    // The reads further down expect the records in exactly this order: headers, pen change, scan
    // line, trailers.
    ASSERT_EQ(SpoolJobHeader(*p), 1);
    ASSERT_EQ(SpoolPageHeader(*p), 1);
    // Pens are counted from one here and from zero in the reader, so this 3 comes back as
    // currentPen 2.
    ASSERT_EQ(SpoolPenSettings(*p, 3), 1);
    ASSERT_EQ(SpoolScanToken(*p, 4000, 8000, 'E', pixels.data(), static_cast<uint32_t>(pixels.size())), 1);
    ASSERT_EQ(SpoolPageTrailer(*p), 1);
    ASSERT_EQ(SpoolJobTrailer(*p), 1);

    const std::string name = WriteTestFile("driverpage.job", host.spooled);
    PJP pjp(name, nullptr, 0);
    // A count of 0 maps from the offset to the end of the file, here all of it.
    ASSERT_TRUE(pjp.MapJobFile(0, 0));
    ASSERT_TRUE(pjp.ParseHeader());

    const JobSettings& s = pjp.Settings();
    const MachineModel& m = dm.Model;
    // Both sides are widened to 64 bits, so signed and unsigned settings of different widths
    // compare by value in one table.
    struct Field {
        const char* name;
        int64_t read;
        int64_t written;
    };
    // Not every expected value is a plain copy. The machine id keeps only its low byte, a MaxZMils
    // of 0 reads as 8000, and stepLpi is the whole quotient of steps and lines per inch, so 1000
    // steps at 500 lines would give 2. The field's height comes from the paper's width and its
    // width from the paper's length.
    const Field fields[] = {
        {"exhaustFactor", s.exhaustFactor, dm.FilterUtil},
        {"machineId", s.machineId, m.MachineID & 0xFF},
        {"maxSpeed", s.maxSpeed, m.MaxSpeed},
        {"rotorCircumference", s.rotorCircumference, dm.RotorCircumference},
        {"fixtureType", s.fixtureType, dm.FixtureType},
        {"ditherType", s.ditherType, dm.DitherType},
        {"dualHead", s.dualHead, 1},
        {"enhanceContrast", s.enhanceContrast, dm.Contrast},
        {"enhanceDefinition", s.enhanceDefinition, dm.Definition},
        {"enhanceDensity", s.enhanceDensity, dm.Density},
        {"fieldHeight", s.fieldHeight, dm.dm.dmPaperWidth},
        {"fieldWidth", s.fieldWidth, dm.dm.dmPaperLength},
        {"intensityBlack", s.intensityBlack, dm.RastMarkingAdj},
        {"intensityBlue", s.intensityBlue, dm.VectMarkingAdj},
        {"intensityRed", s.intensityRed, dm.VectCuttingAdj},
        {"marginEnable", s.marginEnable, dm.RasterMargins != 0},
        {"materialCode", s.materialCode, dm.MaterialCode},
        {"materialThickness", s.materialThickness, dm.MaterialThickness},
        {"maxZMils", s.maxZMils, m.MaxZMils != 0 ? m.MaxZMils : 8000},
        {"minSpeed", s.minSpeed, m.MinSpeed},
        {"printDir", s.printDir, 'U'},
        {"printMode", s.printMode, PrintModeRubberStamp},
        {"rasterEnhanced", s.rasterEnhanced, 1},
        {"twinbeam", s.twinbeam, dm.SuperMode != 0},
        {"texturize", s.texturize, 1},
        {"rotaryFactor", s.rotaryFactor, dm.RotaryFactor},
        {"vectOpt", s.vectOpt, dm.VectorOptimizer},
        {"vectScaleX", s.vectScaleX, dm.VectorXScale},
        {"vectScaleY", s.vectScaleY, dm.VectorYScale},
        {"useZPos", s.useZPos, 1},
        {"fixtureHeight", s.fixtureHeight, dm.CustomHeightMils},
        {"mirrorPage", s.mirrorPage, 1},
        {"invertColor", s.invertColor, 1},
        {"spiX", s.spiX, m.StepsPerInchX},
        {"spiY", s.spiY, dm.Rotary ? 1000 : m.StepsPerInchY},
        {"stepDpi", s.stepDpi, dm.DpiStepDivisor},
        {"stepLpi", s.stepLpi, m.StepsPerInchY / static_cast<int32_t>(dm.LPI)},
        {"imageDensity", s.imageDensity, ImageDensityCode(*p)},
        {"mechTweak", s.mechTweak, dm.MechTweak},  // the pen settings before the first PENCOLOR
        {"penCount", pjp.PenCount(), kPenCount},
    };
    // EXPECT rather than ASSERT, so one run reports all the mismatched settings by name.
    for (const Field& f : fields) EXPECT_EQ(f.read, f.written) << f.name;
    EXPECT_EQ(pjp.JobName(), u"Plaque \u00E9");
    EXPECT_EQ(std::memcmp(&pjp.Shoulder(), &dm.Shoulder, sizeof dm.Shoulder), 0);
    EXPECT_EQ(std::memcmp(pjp.PowerTable(), p->alPowerTable, sizeof p->alPowerTable), 0);
    for (uint32_t pen = 0; pen < kPenCount; ++pen) {
        SCOPED_TRACE(pen);
        // The stream carries speed in thousandths of the model's maximum, rounded down: with a
        // MaxSpeed of 300, a pen set to 100 would read as 333.
        EXPECT_EQ(pjp.GetPen(pen).Speed, dm.Pens[pen].Speed * 1000u / static_cast<uint32_t>(m.MaxSpeed));
        EXPECT_EQ(pjp.GetPen(pen).Power, dm.Pens[pen].Power);
        EXPECT_EQ(pjp.GetPen(pen).Laser, dm.Pens[pen].Laser);
    }

    // The header walk stopped at the pen change; the runner reads on from there.
    std::vector<uint8_t> record(4096);
    uint32_t length = 0;
    ASSERT_EQ(pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size()), &length), TokenPenColor);
    // A record begins with its fixed head, and the keyword's text follows directly. ApplyKeyword
    // therefore gets the record's length less that head.
    const char* text = reinterpret_cast<const char*>(record.data() + sizeof(TokenRecordHead));
    EXPECT_TRUE(pjp.ApplyKeyword(KwPenColor, text, length - sizeof(TokenRecordHead)));
    // These come from the pen table that ParseHeader has already read; the pen change itself only
    // selects the entry.
    EXPECT_EQ(pjp.Pen().currentPen, 2);
    EXPECT_EQ(pjp.Pen().ppi, dm.Pens[2].Rate);
    EXPECT_EQ(pjp.Pen().penCommandByte, dm.Pens[2].Laser);

    ASSERT_EQ(pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size()), &length), TokenScan);
    TokenView token{};
    ASSERT_TRUE(ParseTokenRecord(record.data(), length, token));
    ScanArguments scan;
    ASSERT_TRUE(ParseScanText(token.text, scan));
    EXPECT_EQ(scan.x, 4000);
    EXPECT_EQ(scan.y, 8000);
    // Written as 'E' above: the letter's case is not kept, so code that tests the direction has to
    // accept both.
    EXPECT_EQ(scan.direction, 'e');
    EXPECT_EQ(scan.pixelCount, pixels.size());
    // The scan text states its own payload length. It must fit in the bytes the record really
    // holds, or the decoder below would read past them, hence a fatal check.
    ASSERT_LE(scan.payloadLength, token.payloadLength);
    std::vector<uint8_t> decoded(scan.pixelCount);
    EXPECT_EQ(RunLengthDecode(decoded.data(), decoded.size(), token.payload, scan.payloadLength),
              pixels.size());
    EXPECT_EQ(decoded, pixels);

    // The page trailer and the job trailer are what is left, one record each, and after them the
    // data must end.
    EXPECT_EQ(pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size())), TokenOther);
    EXPECT_EQ(pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size())), TokenOther);
    EXPECT_EQ(pjp.ReadNextToken(record.data(), static_cast<uint32_t>(record.size())), TokenEndOfData);
    EXPECT_TRUE(pjp.UnmapJobFile());
}

}  // namespace
}  // namespace klv::test
