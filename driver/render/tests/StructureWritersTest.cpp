/*
 * Checks the token records that the structure writers put into a job: which keywords come in which
 * order, and how settings turn into arguments and payloads. A typical test builds a device for one
 * model, changes its settings before validation, calls a writer and reads the stream back as text.
 * The expected lists belong to the model and settings given, so a change to either can add, drop
 * or reorder records. Tests of payload bytes, whole pages and the job's end read the host's stream
 * directly.
 */
#include "driver/render/StructureWriters.h"

#include <gtest/gtest.h>

#include "driver/render/BandLoop.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

// Cuts at every single space, so two in a row would give an empty word. For the last word end is
// npos, and substr clips the huge length to what is left.
std::vector<std::string> Split(const std::string& words) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < words.size()) {
        const size_t end = words.find(' ', start);
        out.push_back(words.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The writers leave records waiting in the device's buffer, so it is flushed before reading. The
// host's bytes are not cleared: a second call lists the earlier records again.
std::vector<std::string> Written(RecordingHost& host, PDEV& pdev) {
    FlushSpoolBuffer(&pdev);
    return ListRecords(host.spooled);
}

TEST(StructureWriters, Generation8HeadersInTheirOrder) {
    RecordingHost host;
    RecordingStages stages;
    PdevPtr pdev = MakeDevice(host, &stages, u"BRX6.60", [](EngraverDevMode& dm) {
        dm.PrintMode = PrintModeRubberStamp;
        dm.MaterialCode = 7;
    });
    SpoolJobHeader(*pdev);
    SpoolPageHeader(*pdev);
    const auto records = Written(host, *pdev);
    EXPECT_EQ(Keywords(records),
              Split("HEADER COMMENT COMMENT COMMENT EXHAUSTFACTOR MACHINEID MAXSPEED ROTORCIRCUMMMT "
                    "FIXTURETYPE DITHERTYPE DUALHEAD ENHANCECONTRAST ENHANCEDEFINITION ENHANCEDENSITY "
                    "FIELDHEIGHT FIELDWIDTH INTENSITYADJ JOBNAMEW MARGINENABLE MATERIALCODE "
                    "MATERIALTHICKNESS MAXZMILS MINSPEED PENS PRINTDIR PRINTMODE RASTERENHANCED TWINBEAM "
                    "TEXTURIZE ROTARYFACTOR VECTOPT VECTSCALEX VECTSCALEY USEZPOS FIXTUREHEIGHT MIRRORPAGE "
                    "INVERTCOLOR SHOULDER POWERTABLE COMMENT LASERCALIB SPIX SPIY STEPDPI STEPLPI "
                    "IMAGEDENSITY"));
    EXPECT_EQ(records[1], "COMMENT(JOBHEADER)");
    EXPECT_EQ(records[2], "COMMENT(" + ToUtf8(kDriverVersionStamp) + ")");
    // Only the start is compared, so the rest of the text may change from build to build.
    EXPECT_EQ(records[3].rfind("COMMENT(DRIVER COMPILED TIMESTAMP:", 0), 0u);
    // Index 38, POWERTABLE, is the last record of the job header here, so the page header starts
    // at 39.
    EXPECT_EQ(records[39], "COMMENT(PAGEHEADER)");
    EXPECT_EQ(records[40], "LASERCALIB(100,100)");
}

TEST(StructureWriters, Generation7MaterialJobHeader) {
    RecordingHost host;
    PdevPtr pdev = MakeDevice(host, nullptr, u"Model 57", [](EngraverDevMode& dm) {
        dm.FixtureType = 1;
        for (char16_t& c : dm.MaterialName) c = u'A';  // a full field without its NUL
        dm.MaterialName[0] = u'\u00C9';                // shown as its Latin-1 byte
        dm.MaterialName[1] = u'\u0416';                // not shown in 8 bits
    });
    CopyToField(pdev->wszJobTitle, u"Tag");
    SpoolJobHeader(*pdev);
    const auto records = Written(host, *pdev);
    // EXHAUSTFACTOR and ROTORCIRCUMMMT each come twice here, at 4 and 7 and again at 10 and 12;
    // the list fixes both places.
    EXPECT_EQ(Keywords(records),
              Split("HEADER COMMENT COMMENT COMMENT EXHAUSTFACTOR MACHINEID MAXSPEED ROTORCIRCUMMMT "
                    "FIXTURETYPE JOBNAME EXHAUSTFACTOR MATERIALNAME ROTORCIRCUMMMT"));
    EXPECT_EQ(records[9], "JOBNAME(Tag)");
    // One byte for the accented letter, a question mark for the Cyrillic one and 126 times A make
    // 128 characters: the writer has to stop at the end of the field, as no NUL ends it.
    EXPECT_EQ(records[11], "MATERIALNAME(\xC9?" + std::string(126, 'A') + ")");
}

// Steps per pixel and per line are the rounded divisors the raster is laid
// out with: at 600 the raster steps 2 (1000 / 600 + 0.5), never 1.
TEST(StructureWriters, StepsPerPixelAndLineFollowTheRoundedDivisor) {
    struct Case {
        uint32_t dpi, lpi;
        const char* stepDpi;
        const char* stepLpi;
    };
    // 300 gives 1000 / 300 + 0.5 = 3.83, cut to 3, and 500 gives 2.5, cut to 2. SPIX and SPIY stay
    // at 1000 in every case, so the steps alone carry the chosen resolution.
    const Case cases[] = {{600, 500, "STEPDPI(2)", "STEPLPI(2)"},
                          {500, 600, "STEPDPI(2)", "STEPLPI(2)"},
                          {300, 300, "STEPDPI(3)", "STEPLPI(3)"}};
    for (const Case& c : cases) {
        // A new host for each case, since the comparison covers everything spooled so far.
        RecordingHost host;
        PdevPtr pdev = MakeDevice(host, nullptr, u"BRX6.60", [&](EngraverDevMode& dm) {
            dm.DPI = c.dpi;
            dm.LPI = c.lpi;
        });
        SpoolResolution(*pdev);
        EXPECT_EQ(Written(host, *pdev),
                  (std::vector<std::string>{"SPIX(1000)", "SPIY(1000)", c.stepDpi, c.stepLpi}))
            << c.dpi << "/" << c.lpi;
    }
}

TEST(StructureWriters, PensCarrySpeedPerMilleAndTheTitleIsUtf16) {
    RecordingHost host;
    PdevPtr pdev = MakeDevice(host, nullptr, u"BRX6.60", [](EngraverDevMode& dm) {
        dm.Pens[2].Speed = 2500;     // a quarter of the model's 10000
        dm.Pens[3].Speed = 5000000;  // x 1000 does not fit 32 bits
    });
    CopyToField(pdev->wszJobTitle, u"Plaque");
    SpoolPensToken(*pdev);
    SpoolJobNameWToken(*pdev);
    FlushSpoolBuffer(pdev.get());
    TokenView pens{}, name{};
    // The sizes are the text length, 7 for PENS(8), and the payload length in bytes.
    ASSERT_TRUE(ParseTokenRecord(host.spooled.data(), TokenRecordSize(7, 864), pens));
    EXPECT_EQ(pens.text, "PENS(8)");
    PenSettings third{};
    // Copied out because a payload inside a byte stream need not be aligned for the structure.
    std::memcpy(&third, pens.payload + 2 * sizeof(PenSettings), sizeof(third));
    EXPECT_EQ(third.Speed, 250u);
    PenSettings fourth{};
    std::memcpy(&fourth, pens.payload + 3 * sizeof(PenSettings), sizeof(fourth));
    // 5000000 x 1000 / 10000 = 500000; a product kept in 32 bits would wrap before the division
    // and give another speed.
    EXPECT_EQ(fourth.Speed, 500000u);
    // Records follow each other without a gap, so the size of the first is the offset of the
    // second.
    const uint8_t* second = host.spooled.data() + TokenRecordSize(7, 864);
    ASSERT_TRUE(ParseTokenRecord(second, TokenRecordSize(10, 14), name));
    // The name is in the payload, not between the brackets: 14 bytes are 7 UTF-16 units, the six
    // letters of the title and its NUL.
    EXPECT_EQ(name.text, "JOBNAMEW()");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.payload), 7),
              std::u16string(u"Plaque\0", 7));
}

TEST(StructureWriters, DeflectionComesFromTheLineResolution) {
    struct Case {
        uint32_t lpi;
        int index;
    };
    // 666 and 667 share an entry, as both stand for two thirds of 1000. 300 gets the last index
    // although it lies between 333 and 250, so the index does not simply follow the size of the
    // value.
    const Case cases[] = {{1000, 0}, {666, 1}, {667, 1}, {500, 2}, {400, 3},
                          {333, 4},  {250, 5}, {200, 6}, {300, 7}};
    RecordingHost host;
    PdevPtr pdev = MakeDevice(host, nullptr, u"TBR2.30", NoChange);
    EngraverDevMode& dm = pdev->DevMode;
    dm.SuperMode = 1;
    // Each value names its own place: 100 and up for lens 15, 200 and up for lens 20. At 500
    // lines, index 2, the lenses give 102 and 202, so a wrong lens or index shows in the result.
    for (int i = 0; i < 8; ++i) {
        dm.Deflections[i] = 100 + i;
        dm.Deflections[kDeflectionsPerLens + i] = 200 + i;
    }
    for (const Case& c : cases) {
        dm.LPI = c.lpi;
        dm.Lens = 15;
        EXPECT_EQ(GetTwinbeamDeflection(*pdev), 100 + c.index) << c.lpi;
        dm.Lens = 20;
        EXPECT_EQ(GetTwinbeamDeflection(*pdev), 200 + c.index) << c.lpi;
    }
    // Without SuperMode the deflection is 0, even with the table filled.
    dm.SuperMode = 0;
    EXPECT_EQ(GetTwinbeamDeflection(*pdev), 0);
}

// Each page is a whole job of its own, so a two-beam page always says its deflection.
TEST(StructureWriters, EveryPageOfATwoBeamJobCarriesDeflection) {
    RecordingHost host;
    RecordingStages stages;
    std::vector<uint8_t> bits;
    PdevPtr pdev = MakeDevice(
        host, &stages, u"TBR2.30",
        [](EngraverDevMode& dm) {
            dm.SuperMode = 1;
            dm.dm.dmPaperLength = 254;
            dm.dm.dmPaperWidth = 254;
            dm.DPI = dm.LPI = 100;
        },
        &bits);
    for (int page = 0; page < 2; ++page) {
        StartPage(*pdev);
        while (pdev->bs.ptlBandOriginY != -1) NextBand(*pdev);
    }
    // There is no flush here: ending a page must itself have sent its records to the host.
    const auto records = ListRecords(host.spooled);
    // The expected value comes from the same function the driver offers, so this test counts the
    // records and leaves the number itself to the test above.
    const std::string deflection = "DEFLECTION(" + std::to_string(GetTwinbeamDeflection(*pdev)) + ")";
    EXPECT_EQ(std::count(records.begin(), records.end(), deflection), 2);
    EXPECT_EQ(std::count(records.begin(), records.end(), "HEADER"), 2);
    EXPECT_EQ(std::count(records.begin(), records.end(), "END"), 2);
    EXPECT_EQ(pdev->iPageNumber, 2u);
}

TEST(StructureWriters, EmptyJobIsToldOnceAndStillEnds) {
    RecordingHost host;
    PdevPtr pdev = MakeDevice(host, nullptr, u"BRX6.60", NoChange);
    // Nothing has been drawn, so the first job trailer shows the notice. The second must stay
    // silent but still write its comment and END.
    SpoolPageTrailer(*pdev);
    EXPECT_EQ(SpoolJobTrailer(*pdev), 1);
    SpoolJobTrailer(*pdev);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], u"Empty File|The printed document contains no data.");
    EXPECT_EQ(ListRecords(host.spooled),
              (std::vector<std::string>{"COMMENT(PAGETRAILER)", "COMMENT(JOBTRAILER)", "END",
                                        "COMMENT(JOBTRAILER)", "END"}));

    pdev->hRastSurf = nullptr;  // the surface was never enabled
    EXPECT_EQ(SpoolJobTrailer(*pdev), 0);
}

// Pens are counted from 1 in the call, so pen 1 reads Pens[0]. Power is held in tenths of a
// percent, 455 becoming 45.50, and both tweaks are sent times 16, so 2 becomes 32 and 1 becomes
// 16.
TEST(StructureWriters, Generation7PenSettingsInPercent) {
    RecordingHost host;
    PdevPtr pdev = MakeDevice(host, nullptr, u"Model 56", [](EngraverDevMode& dm) {
        dm.Pens[0].Speed = 2500;
        dm.Pens[0].Power = 455;
        dm.Pens[0].Rate = 400;
        dm.MechTweak = 2;
        dm.LLTweak = 1;
    });
    pdev->bs.bVectorBand = 1;
    SpoolPenSettings(*pdev, 1);
    EXPECT_EQ(SpoolPenSettings(*pdev, 9), 0);
    const auto records = Written(host, *pdev);
    // Six records in all also shows that the refused pen 9 wrote nothing.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], "MECHTWEAK(32)");
    EXPECT_EQ(records[1], "LLTWEAK(16)");
    EXPECT_EQ(records[3], "SPEED(50.00)");
    EXPECT_EQ(records[4], "POWER(45.50)");
    EXPECT_EQ(records[5], "PPI(400)");
}

}  // namespace
}  // namespace klv::test
