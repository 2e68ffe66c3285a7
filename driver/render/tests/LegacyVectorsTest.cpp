// The vectors of the legacy command stream: plotter paths and velocity-profiled paths.
#include "driver/render/LegacyVectors.h"

#include "driver/render/VectorBand.h"
#include "driver/render/tests/LegacyTestSupport.h"

namespace klv::test {
namespace {

using LegacyVectorsTest = LegacyTest;

// Points in 1/16 mil for the cache from points in mils.
std::vector<std::pair<int32_t, int32_t>> Mils(std::initializer_list<std::pair<int32_t, int32_t>> points) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto [x, y] : points) out.push_back({x * 16, y * 16});
    return out;
}

TEST(LegacyMils, SixteenthsRoundToTheNearestMil) {
    const std::pair<int32_t, int64_t> cases[] = {{0, 0},  {7, 0},   {8, 1},   {24, 2},
                                                 {-8, 0}, {-9, -1}, {-24, -1}};
    for (auto [sixteenths, mils] : cases) EXPECT_EQ(LegacyMils(sixteenths), mils) << sixteenths;
}

TEST_F(LegacyVectorsTest, PensInTurnAsPlotterPaths) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        for (PenSettings& pen : dm.Pens) pen.Speed = 1000;
    });
    AddPath(4, Mils({{10, 20}, {30, 20}}));
    AddPath(2, Mils({{100, 200}, {200, 200}, {200, 300}}));
    AddPath(2, Mils({{5, 5}}));
    EXPECT_EQ(SpoolNormalVectors(*pdev), 1);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{
                  "TEXT PUPU", "ESC U", "ESC r 5",  // pen up, the vector section, its resolution
                  "ESC j PEN# 2 SPD:10000 PWR:16000 PPI:500", "ESC v 6480", "ESC p 16000", "ESC s 50",
                  "TEXT PA100,200PD200,200 200,300PUPA5,5PDPU", "ESC j PEN# 4 SPD:10000 PWR:16000 PPI:500",
                  "ESC v 6480", "ESC p 16000", "ESC s 50", "TEXT PA10,20PD30,20PUPU"}));
    EXPECT_EQ(pdev->bVectorSent, 1u);
}

TEST_F(LegacyVectorsTest, LinkedRecordsAreOnePath) {
    Make(u"Model 47");
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i < 40; ++i) points.push_back({i * 16, 0});
    AddPath(1, points);
    ASSERT_EQ(pdev->cPaths, 3);
    int32_t next = 0;
    SpoolNormalPath(*pdev, 1, &next);
    EXPECT_EQ(next, 3);
    std::string expected = "TEXT PUPA0,0PD1,0";  // the pen is down when the device starts
    for (int32_t i = 2; i < 40; ++i) expected += " " + std::to_string(i) + ",0";
    EXPECT_EQ(Commands(), (std::vector<std::string>{expected + "PU"}));

    // A group that continues the path before it starts with the pen down.
    pdev->bPenUp = 1;
    pdev->pKLVPath[2].bLinkWithPrevious = 1;
    SpoolNormalPath(*pdev, 2, &next);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"TEXT PDPA32,0 33,0 34,0 35,0 36,0 37,0 38,0 39,0PU"}));
}

TEST_F(LegacyVectorsTest, TwoBeamVectorsGoWithoutDeflection) {
    Make(u"Model 48", [](EngraverDevMode& dm) { dm.SuperMode = 1; });
    pdev->iLastDeflection = 26;
    SpoolVectorPrologue(*pdev);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"TEXT PU", "ESC U", "ESC d 0", "ESC # 100 100", "ESC r 5"}));
    EXPECT_EQ(pdev->iLastDeflection, 0);
}

TEST_F(LegacyVectorsTest, OldestEngraversLiftThePenBeforeEachPensSettings) {
    Make(u"Model 06");
    AddPath(1, Mils({{1, 1}, {2, 2}}));
    SpoolNormalVectors(*pdev);
    const std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[3], "TEXT PU");
    EXPECT_EQ(commands[4].rfind("ESC j PEN# 1", 0), 0u);
}

TEST_F(LegacyVectorsTest, NothingOnceTheJobIsAborted) {
    Make(u"Model 47");
    AddPath(1, Mils({{1, 1}, {2, 2}}));
    pdev->flAbort = kAbortRequested;
    EXPECT_EQ(SpoolNormalVectors(*pdev), 0);
    EXPECT_EQ(SpoolEnhancedVectors(*pdev), 0);
    EXPECT_TRUE(Bytes().empty());
}

// Segment lengths 800, 800, 1600, 800, 800, 1600 sixteenths; the clamp table
// allows 0..20 more than a neighbour over 0..1600, the speed table 5..100.
TEST(EnhancedPathSpeeds, RampUpFromTheStartAndDownToTheEnd) {
    EngraverDevMode dm{};
    dm.EnhStartSpeed = 10;
    dm.EnhEndSpeed = 3;
    dm.EnhMinSpeed = 5;
    dm.EnhSpeedLengthLow = 0;
    dm.EnhSpeedLengthHigh = 1600;
    dm.EnhClampLow = 0;
    dm.EnhClampHigh = 20;
    dm.EnhSpeedAtHigh = 100;
    dm.OptLongSegment = 15920;
    const int64_t x[] = {0, 800, 1600, 3200, 4000, 4800, 6400};
    const int64_t y[] = {0, 0, 0, 0, 0, 0, 0};
    int32_t speeds[7] = {};
    ASSERT_TRUE(EnhancedPathSpeeds(dm, x, y, 7, 60, speeds));
    EXPECT_EQ(std::vector<int32_t>(speeds, speeds + 7), (std::vector<int32_t>{10, 20, 40, 43, 33, 23, 3}));

    EXPECT_FALSE(EnhancedPathSpeeds(dm, x, y, 5, 60, speeds));  // fewer than six points
    dm.OptLongSegment = 800;
    EXPECT_FALSE(EnhancedPathSpeeds(dm, x, y, 7, 60, speeds));  // a long first segment
}

TEST_F(LegacyVectorsTest, FastPensGoAsVelocityProfiledPaths) {
    Make(u"Model 47", [](EngraverDevMode& dm) {
        dm.Pens[0].Speed = 10000;  // code 2500: limit 250
        dm.Pens[1].Speed = 200;    // code 50: a normal path
    });
    const auto six = Mils({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
    AddPath(1, six);
    AddPath(1, Mils({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));  // five points fall back
    AddPath(1, six, true);                                           // the optimiser cut it: pen stays down
    AddPath(2, six);
    EXPECT_EQ(SpoolEnhancedVectors(*pdev), 1);
    std::vector<std::string> texts;
    for (const std::string& c : Commands())
        if (c.rfind("TEXT ", 0) == 0) texts.push_back(c);
    // The defaults hold every inner point at the minimum speed 40, the last at 0.
    const std::string profiled = "VA9,0,0PD40,0,0 40,10,0 40,20,0 40,30,0 40,40,0 0,50,0";
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "TEXT PUPU",
                         "TEXT " + profiled + "PU\\r\\nPA0,0PD10,0 20,0 30,0 40,0PU" + profiled + "\\r\\n",
                         "TEXT PUPA0,0PD10,0 20,0 30,0 40,0 50,0PUPU"}));
}

// The vector band of an older engraver ends in the legacy stream: the cached
// paths go out as plotter text, profiled when enhanced vectors are asked
// for, after the optimiser when it is on.
TEST_F(LegacyVectorsTest, VectorBandOfAnOlderEngraverSendsTheCachedPaths) {
    struct Case {
        const char* name;
        int32_t optimizerBits;
        const char* path;
    };
    const Case cases[] = {
        {"plain", 0, "PA0,0PD10,0 20,0 30,0 40,0 50,0PU"},
        {"enhanced", kEnhancedVectors, "VA9,0,0PD40,0,0 40,10,0 40,20,0 40,30,0 40,40,0 0,50,0PU"},
        {"optimised", kOptimizeVectors, "PA50,0PD0,0PU"},  // one straight segment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(u"Model 47", [&](EngraverDevMode& dm) {
            for (PenSettings& pen : dm.Pens) pen.Speed = 10000;
            dm.VectorOptimizer = c.optimizerBits;
        });
        AddPath(1, Mils({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}));
        EXPECT_EQ(stages.VectorBandDone(*pdev), 1);
        std::string texts;
        for (const std::string& command : Commands())
            if (command.rfind("TEXT ", 0) == 0) texts += command.substr(5);
        EXPECT_NE(texts.find(c.path), std::string::npos) << texts;
        EXPECT_EQ(pdev->bVectorSent, 1u);
    }
}

}  // namespace
}  // namespace klv::test
