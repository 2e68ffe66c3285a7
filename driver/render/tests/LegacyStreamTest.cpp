// The legacy command stream's commands, byte for byte, and the structures a
// page of an older engraver is framed with.
#include "driver/render/LegacyStream.h"

#include "driver/render/BandLoop.h"
#include "driver/render/StructureWriters.h"
#include "driver/render/tests/LegacyTestSupport.h"

namespace klv::test {
namespace {

using LegacyStreamTest = LegacyTest;

TEST_F(LegacyStreamTest, JobNameIsTheTitleInTwelveCharactersAndThePage) {
    struct Case {
        std::u16string title;
        uint32_t page;
        std::string text;
    };
    const Case cases[] = {
        {u"Twelve chars", 3, "Twelve chars-03"},
        {u"Twenty characters ab", 3, "Twenty chara-03"},  // cut to 12
        {u"Tag", 1, "Tag         -01"},                   // padded to 12
        {u"Tag", 120, "Tag         -99"},                 // at most page 99
        {u"a~b\x1B"
         u"c\u00E9\u0416",
         2, "a?b?c\xE9?     -02"},  // nothing that ends or breaks the command
    };
    for (const Case& c : cases) {
        Make(u"Model 47");
        CopyToField(pdev->wszJobTitle, c.title);
        pdev->iPageNumber = c.page;
        EXPECT_EQ(SpoolLegacyJobName(*pdev), 1);
        EXPECT_EQ(Bytes(), Join({Esc('t'), Ascii(c.text), Ascii("~")})) << c.text;
    }
}

TEST_F(LegacyStreamTest, CommentCountsItsFramingInTheLengthWord) {
    Make(u"Model 47");
    EXPECT_EQ(SpoolLegacyComment(*pdev, "JOBHEADER"), 1);
    EXPECT_EQ(Bytes(), Join({Esc('j', {0, 15}), Ascii("\r\n<JOBHEADER>\r\n")}));

    const std::string longest(kLegacyCommentMaxText, 'x');
    EXPECT_EQ(SpoolLegacyComment(*pdev, longest.c_str()), 1);
    EXPECT_EQ(Bytes().size(), 4 + 0xFFFFu);
    const std::string tooLong(kLegacyCommentMaxText + 1, 'x');
    EXPECT_EQ(SpoolLegacyComment(*pdev, tooLong.c_str()), 0);  // its length would not fit the word
    EXPECT_TRUE(Bytes().empty());
}

TEST_F(LegacyStreamTest, PenSpeedByGenerationAndModel) {
    struct Case {
        const char16_t* model;
        bool dualHead;
        uint32_t speed;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {u"Model 55", false, 1000, Esc('v', {0x27, 0x10})},   // 10000: unit 10
        {u"Model 47", false, 1000, Esc('v', {0x19, 0x50})},   // 6480: unit 6.48
        {u"Model 12", false, 1000, Esc('v', {0x27, 0x10})},   // generation 5: unit 10
        {u"Model 55", false, 20000, Esc('v', {0xFD, 0x20})},  // 200000 clamped to 64800
        {u"Model 48", true, 1000, Esc('v', {0x10, 0x67})},    // x 6480 / 10000 x 6.48: 4199
        {u"Model 06", false, 1680, Esc('v', {168})},          // generation 4: a byte of speed / 10
        {u"Model 06", false, 3000, Esc('v', {250})},          // clamped to 250
    };
    for (const Case& c : cases) {
        Make(c.model, [&](EngraverDevMode& dm) {
            dm.DualHeadInstalled = c.dualHead;
            dm.Pens[0].Speed = c.speed;
        });
        SpoolLegacyPenSettings(*pdev, 1, true);
        // The speed command follows the pen's comment.
        const std::vector<uint8_t> bytes = Bytes();
        std::vector<legacy::Command> commands;
        std::string error;
        const int32_t gen = pdev->DevMode.Model.Generation;
        ASSERT_TRUE(legacy::Decode(bytes.data(), bytes.size(), gen >= 5, commands, error)) << error;
        ASSERT_GE(commands.size(), 3u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<long>(commands[1].offset),
                                       bytes.begin() + static_cast<long>(commands[2].offset)),
                  c.bytes)
            << legacy::Describe(commands[1]);
    }
}

TEST_F(LegacyStreamTest, PenSettingsOfEachGeneration) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        dm.Pens[1].Speed = 1000;
        dm.Pens[1].Power = 500;
        dm.Pens[1].Rate = 500;
        dm.Pens[1].AirAssist = AirHigh;
        dm.Pens[1].ZDisp = 4000;
        dm.SendZPos = 1;
    });
    SpoolPenSettings(*pdev, 2);
    SpoolPenSettings(*pdev, 2);  // the air command only when it changes
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{
                  "ESC j PEN# 2 SPD:10000 PWR:16000 PPI:500", "ESC v 6480", "ESC p 16000", "ESC s 50",
                  "ESC a 2", "ESC j SET ZPOS:4000", "ESC z 4000", "ESC j PEN# 2 SPD:10000 PWR:16000 PPI:500",
                  "ESC v 6480", "ESC p 16000", "ESC s 50", "ESC j SET ZPOS:4000", "ESC z 4000"}));

    Make(u"Model 46", [](EngraverDevMode& dm) {  // generation 6 with a YAG laser
        dm.YagPulse = 12;
        dm.Pens[0].Speed = 500;
        dm.Pens[0].Power = 1000;
        dm.Pens[0].Rate = 250;
    });
    SpoolPenSettings(*pdev, 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ESC j PEN# 1 SPD:5000 PWR:32000 PPI:250", "ESC v 3240",
                                                    "ESC p 32000", "ESC s 25", "ESC Y 12"}));

    Make(u"Model 06", [](EngraverDevMode& dm) {  // generation 4: bytes
        dm.Pens[0].Speed = 1000;
        dm.Pens[0].Power = 750;
        dm.Pens[0].Rate = 400;
    });
    SpoolPenSettings(*pdev, 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ESC j PEN# 1 SPD:10000 PWR:24000 PPI:400", "ESC v 100",
                                                    "ESC p 75", "ESC s 40"}));
}

// A damaged record's values are held in their range, never wrapped by the
// word or byte into another power or pulse rate.
TEST_F(LegacyStreamTest, DamagedPenValuesStayInRange) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        dm.Pens[0].Speed = 1000;
        dm.Pens[0].Power = 3000;  // 3000 x 32 would wrap the word to 30464
        dm.Pens[0].Rate = 9000;   // 900 does not fit the byte
    });
    SpoolLegacyPenSettings(*pdev, 1, false);
    const std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[2], "ESC p 32000");
    EXPECT_EQ(commands[3], "ESC s 255");

    Make(u"Model 06", [](EngraverDevMode& dm) { dm.Pens[0].Power = -40; });
    SpoolLegacyPenSettings(*pdev, 1, false);
    EXPECT_EQ(Commands()[2], "ESC p 0");
}

TEST_F(LegacyStreamTest, GreyLevelRasterPassesPulseAtOneHundred) {
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.PrintMode = PrintMode3D; });
    pdev->bs.bRasterPass = 1;
    SpoolLegacyPenSettings(*pdev, 1, false);
    pdev->bs.bRasterPass = 0;
    SpoolLegacyPenSettings(*pdev, 1, false);
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(commands[3], "ESC s 100");  // the letter 'd'
    EXPECT_EQ(commands[7], "ESC s 50");   // vectors keep the pen's pulses
}

TEST_F(LegacyStreamTest, PowerTableScaledToBytes) {
    Make(u"Model 47");
    for (int i = 0; i < 16; ++i) pdev->alPowerTable[i] = i * 1000 / 15;
    pdev->alPowerTable[2] = 2;  // 0.51 rounds to 1
    EXPECT_EQ(SpoolLegacyPowerTable(*pdev), 1);
    EXPECT_EQ(Bytes(), Esc('T', {0, 17, 1, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}));
}

TEST_F(LegacyStreamTest, PageOfAGeneration6EngraverFramedAsTheEngraverReadsIt) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        dm.LPI = 500;
        dm.DPI = 250;  // 4 steps a pixel
        dm.Pens[0].Speed = 1000;
    });
    CopyToField(pdev->wszJobTitle, u"Plaque");
    StartPage(*pdev);
    std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 15u);
    EXPECT_EQ(commands[4], "ESC j " + ToUtf8(kDriverVersionStamp));
    EXPECT_EQ(commands[5].rfind("ESC j DRIVER COMPILED TIMESTAMP:", 0), 0u);
    commands.erase(commands.begin() + 4, commands.begin() + 6);
    EXPECT_EQ(commands,
              (std::vector<std::string>{"ZEROS 1024", "TEXT \\r\\n", "ESC Z", "ESC j JOBHEADER", "ESC x 150",
                                        "ESC t Plaque      -01", "TEXT \\r\\n;IN;DF;PS0;DT~\\r\\n;SP0;",
                                        "ESC j PAGEHEADER", "ESC b 1", "ESC # 100 100", "ESC r 4", "ESC R 53",
                                        "TEXT \\r\\n;PU;\\r\\nPU"}));

    pdev->iFirstRasterPen = 1;
    SpoolPageTrailer(*pdev);
    SpoolJobTrailer(*pdev);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"ESC j PAGETRAILER", "ESC j PEN# 1 SPD:10000 PWR:32000 PPI:500",
                                        "ESC v 6480", "ESC p 32000", "ESC s 50", "TEXT PU;\\r\\n",
                                        "ESC j JOBTRAILER", "TEXT PU;\\r\\n", "ESC e"}));
}

TEST_F(LegacyStreamTest, TwoBeamPageHeaderAndTheOldestModels) {
    Make(u"Model 48", [](EngraverDevMode& dm) {
        dm.SuperMode = 1;
        dm.LPI = 500;
        dm.LaserPowerRatioTop = 90;
        dm.LaserPowerRatioBottom = 80;
    });
    SpoolPageHeader(*pdev);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ESC j PAGEHEADER", "ESC b 1", "ESC d 26", "ESC # 90 80",
                                                    "ESC r 5", "ESC R 54", "TEXT \\r\\n;PU;\\r\\n"}));
    // Generation 6 with the enhanced raster: the grey-level flag on the
    // resolution, and the enhanced raster flag.
    Make(u"Model 47", [](EngraverDevMode& dm) { dm.Enhanced = 1; });
    SpoolPageHeader(*pdev);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"ESC j PAGEHEADER", "ESC b 1", "ESC # 100 100", "ESC r 21",
                                        "ESC ^ 65535", "ESC R 49", "TEXT \\r\\n;PU;\\r\\n"}));

    // Generation 5 sends no laser levels; of its models only three send the density.
    Make(u"Model 43", [](EngraverDevMode& dm) { dm.Enhanced = 1; });
    SpoolPageHeader(*pdev);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"ESC j PAGEHEADER", "ESC b 1", "ESC r 21", "ESC R 49",
                                                    "TEXT \\r\\n;PU;\\r\\n"}));
    Make(u"Model 12");
    SpoolPageHeader(*pdev);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"ESC j PAGEHEADER", "ESC b 1", "ESC r 5", "TEXT \\r\\n;PU;\\r\\n"}));
    // Generation 2 models: no machine id in the job header.
    Make(u"Model 01");
    SpoolJobHeader(*pdev);
    for (const std::string& c : Commands()) EXPECT_NE(c.rfind("ESC x", 0), 0u) << c;
}

// The legacy stream is one job: the engraver keeps the deflection, so a page
// header sends it only when it differs from the last one sent (the vector
// section sets it to 0 for its one beam).
TEST_F(LegacyStreamTest, TwoBeamPageHeaderSendsTheDeflectionOnlyWhenItChanged) {
    Make(u"Model 48", [](EngraverDevMode& dm) {
        dm.SuperMode = 1;
        dm.LPI = 500;
    });
    const auto deflections = [&] {
        const std::vector<std::string> commands = Commands();
        return std::count_if(commands.begin(), commands.end(),
                             [](const std::string& c) { return c.rfind("ESC d", 0) == 0; });
    };
    SpoolPageHeader(*pdev);
    EXPECT_EQ(deflections(), 1) << "first page";
    SpoolPageHeader(*pdev);
    EXPECT_EQ(deflections(), 0) << "second page, same deflection";
    SpoolVectorPrologue(*pdev);
    EXPECT_EQ(deflections(), 1) << "vectors: deflection 0";
    SpoolPageHeader(*pdev);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"ESC j PAGEHEADER", "ESC b 1", "ESC d 26", "ESC # 100 100", "ESC r 5",
                                        "ESC R 54", "TEXT \\r\\n;PU;\\r\\n"}))
        << "after the vectors";
}

TEST_F(LegacyStreamTest, PageTrailerSendsTheFirstUsedPenAgain) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        for (PenSettings& pen : dm.Pens) pen.Speed = 1000;
        dm.Pens[2].AirAssist = AirHigh;
        dm.SendZPos = 1;
    });
    AddPath(5, {{0, 0}, {160, 0}});
    AddPath(3, {{0, 0}, {160, 0}});
    EXPECT_EQ(SpoolLegacyPageTrailer(*pdev), 1);  // no raster pass: the lowest pen with a path
    std::vector<std::string> commands = Commands();
    EXPECT_EQ(commands.front(), "ESC j PEN# 3 SPD:10000 PWR:16000 PPI:500");
    EXPECT_EQ(commands.size(), 5u);  // without the air and Z commands
    EXPECT_EQ(commands.back(), "TEXT PU;\\r\\n");

    pdev->iFirstRasterPen = 6;
    SpoolLegacyPageTrailer(*pdev);
    EXPECT_EQ(Commands().front(), "ESC j PEN# 6 SPD:10000 PWR:16000 PPI:500");

    pdev->iFirstRasterPen = 0;
    pdev->cPaths = 1;
    SpoolLegacyPageTrailer(*pdev);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"TEXT PU;\\r\\n"}));
}

}  // namespace
}  // namespace klv::test
