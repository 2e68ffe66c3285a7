#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/ExecutionFixture.h"
#include "common/base/CrtRandom.h"

namespace klv {
namespace {

using Bytes = std::vector<uint8_t>;

class RasterExecution : public test::ExecutionFixture {
protected:
    void SetUp() override {
        ExecutionFixture::SetUp();
        Apply("STEPDPI(1)");
        UsePen(0, 1000, 500, 500);  // full speed, half power
    }

    // A line of the given pixels starting at x (job units) on y.
    ScanLine Line(int32_t x, int32_t y, char direction, Bytes& pixels) {
        ScanLine line;
        line.x = x;
        line.y = y;
        line.direction = direction;
        line.pixelCount = static_cast<uint32_t>(pixels.size());
        line.codedLength = line.pixelCount;
        line.data = pixels.data();
        return line;
    }

    struct Planned {
        uint32_t steps = 0;
        uint32_t travel = 0;
        int64_t start = 0;  // steps
        int64_t end = 0;
        int64_t firstPulse = -1;  // step of the first non-zero pulse
    };

    Planned Prepare(ScanLine line, int32_t tweak, int32_t fieldLimit) {
        Planned p;
        const int64_t headX = job_.HeadX16() / 16;
        p.steps = job_.PrepareRasterLine(line, tweak, 0, fieldLimit);
        p.travel = job_.PenUpIndex();
        const StepArrays& s = job_.Steps();
        int64_t x = headX;
        for (uint32_t i = 0; i < p.steps; ++i) {
            if (i == p.travel) p.start = x;
            x += s.moveX[i];
            if (p.firstPulse < 0 && s.pulses[i] != 0) p.firstPulse = i;
        }
        if (p.travel >= p.steps) p.start = x;
        p.end = x;
        EXPECT_EQ(job_.HeadX16(), p.end * 16);
        return p;
    }
};

TEST_F(RasterExecution, PowerLevelsFollowThePensPower) {
    struct Case {
        const char* name;
        int32_t power;  // per mille
        std::vector<uint32_t> levels;
    };
    const Case cases[] = {
        {"half power", 500, {0, 1000, 0, 62, 125, 187, 250, 312, 375, 437, 500, 600, 700, 800, 900, 1000}},
        {"full power",
         1000,
         {0, 1000, 0, 125, 250, 375, 500, 625, 750, 875, 1000, 1000, 1000, 1000, 1000, 1000}},
        // A pen without power fires nothing, not even the pre-fire or the
        // boost levels.
        {"no power", 0, std::vector<uint32_t>(16, 0)},
        {"damaged negative power", -300, std::vector<uint32_t>(16, 0)},
        {"above full power",
         1500,
         {0, 1000, 0, 125, 250, 375, 500, 625, 750, 875, 1000, 1000, 1000, 1000, 1000, 1000}},
    };
    Apply("RASTERENHANCED(1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsePen(0, 1000, c.power, 500);
        job_.BuildPowerLevels();
        EXPECT_EQ(std::vector<uint32_t>(job_.PowerTable(), job_.PowerTable() + 16), c.levels);
    }
}

TEST_F(RasterExecution, PlainRasterKeepsTheJobsPowerTable) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 3;
    Apply("POWERTABLE()", table, sizeof table);
    UsePen(0, 1000, 420, 500);
    job_.BuildPowerLevels();
    EXPECT_EQ(job_.PowerPerMille(), 420u);
    EXPECT_EQ(job_.PowerTable()[0], 0u);
    EXPECT_TRUE(std::equal(table + 1, table + 256, job_.PowerTable() + 1));
    Bytes pixels = {7, 200, 0, 13};
    ScanLine line = Line(0, 16, 'E', pixels);
    job_.ShapeRasterLine(&line);
    EXPECT_EQ(pixels, (Bytes{7, 200, 0, 13}));

    // 3D and stamp lines carry their own power: nothing is rebuilt.
    Apply("PRINTMODE(2)");
    UsePen(0, 1000, 900, 500);
    job_.BuildPowerLevels();
    EXPECT_EQ(job_.PowerPerMille(), 420u);
}

TEST_F(RasterExecution, WestwardLinesPulseFromTheirLastPixel) {
    uint32_t table[256] = {};
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 10;
    Apply("POWERTABLE()", table, sizeof table);
    Bytes pixels = {10, 20, 30};
    std::vector<int32_t> pulses;
    // 1000 ns per step: level v at v x 10 per mille pulses 10 v ns.
    job_.RasterPulses(3, 0, 0, 0, Line(0, 0, 'W', pixels), 1000.0, pulses);
    EXPECT_EQ(pulses, (std::vector<int32_t>{300, 200, 100}));
    job_.RasterPulses(3, 0, 0, 0, Line(0, 0, 'e', pixels), 1000.0, pulses);
    EXPECT_EQ(pulses, (std::vector<int32_t>{100, 200, 300}));
    // Two steps per pixel, travel and leads dark, the lead-out never written.
    Apply("STEPDPI(2)");
    job_.RasterPulses(10, 2, 1, 2, Line(0, 0, 'W', pixels), 1000.0, pulses);
    EXPECT_EQ(pulses, (std::vector<int32_t>{0, 0, 0, 300, 300, 200, 200, 100, 0, 0}));
}

TEST_F(RasterExecution, LeadsAreClippedAtBothFieldEdgesAndNeverNegative) {
    // Full speed with the default margins: 1500 steps of overscan each side.
    const int32_t field = 16 * 20000;
    const int64_t margin = 1500;
    const int64_t pixels = 50;
    struct Case {
        const char* name;
        char direction;
        int64_t x;  // steps
        int64_t start, end;
        bool inField;  // the whole line lies in the field
    };
    const Case cases[] = {
        {"east, room both sides", 'E', 5000, 5000 - margin, 5000 + pixels + margin, true},
        {"east, near the left edge", 'E', 100, 0, 100 + pixels + margin, true},
        {"east, near the right edge", 'E', 20000 - pixels - 100, 20000 - pixels - 100 - margin, 20000, true},
        {"west, near the right edge", 'W', 20000 - pixels - 100, 20000, 20000 - pixels - 100 - margin, true},
        {"west, near the left edge", 'W', 100, 100 + pixels + margin, 0, true},
        {"east, starting left of the field", 'E', -3, 0, -3 + pixels + margin, false},
        {"west, past the right edge", 'W', 20000 - 10, 20000, 20000 - 10 - margin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes line(pixels, 255);
        uint32_t table[256] = {};
        table[255] = 1000;
        Apply("POWERTABLE()", table, sizeof table);
        const Planned p = Prepare(Line(static_cast<int32_t>(16 * c.x), 160, c.direction, line), 0, field);
        ASSERT_GT(p.steps, 0u);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.end);
        EXPECT_GE(std::min(p.start, p.end), 0);
        EXPECT_LE(std::max(p.start, p.end), 20000);
        if (!c.inField) continue;
        // The first pixel burns where the line starts.
        const int64_t firstPixel = c.direction == 'E' ? c.x : c.x + pixels - 1;
        const int64_t step = p.firstPulse - p.travel;
        EXPECT_EQ(c.direction == 'E' ? p.start + step : p.start - step - 1, firstPixel);
    }
}

TEST_F(RasterExecution, MechanicalTweakMovesTheEndsOutwardAndThePulsesByHalf) {
    uint32_t table[256] = {};
    table[255] = 1000;
    Apply("POWERTABLE()", table, sizeof table);
    const int32_t field = 16 * 20000;
    Bytes line(40, 255);
    job_.SetHead(16 * 3000, 160);
    const Planned plain = Prepare(Line(16 * 5000, 160, 'E', line), 0, field);
    job_.SetHead(16 * 3000, 160);
    const Planned tweaked = Prepare(Line(16 * 5000, 160, 'E', line), 4, field);
    EXPECT_EQ(tweaked.start, plain.start - 2);
    EXPECT_EQ(tweaked.end, plain.end + 2);
    EXPECT_EQ(tweaked.firstPulse - tweaked.travel, plain.firstPulse - plain.travel + 4);

    // The job's own tweak adds to the runner's; a negative one lengthens the
    // lead-out, so the pixels move against the travel.
    Apply("MECHTWEAK(-7)");
    job_.SetHead(16 * 3000, 160);
    const Planned back = Prepare(Line(16 * 5000, 160, 'E', line), 4, field);
    EXPECT_EQ(back.start, plain.start - 1);
    EXPECT_EQ(back.end, plain.end + 2);
    EXPECT_EQ(back.firstPulse - back.travel, plain.firstPulse - plain.travel);
}

TEST_F(RasterExecution, ShapingPinsPreFireBoostCutAndRamp) {
    // Full speed at 1000 dpi: 10 us per pixel. Definition 450 gives 45 us of
    // pre-fire after a long dark, contrast 220 a boost of 22 us, density 800
    // a cut allowance of 20 us.
    Apply("RASTERENHANCED(1)");
    Apply("ENHANCECONTRAST(220)");
    Apply("ENHANCEDEFINITION(450)");
    Apply("ENHANCEDENSITY(800)");
    job_.BuildPowerLevels();
    Bytes pixels(104, 0);
    std::fill(pixels.begin() + 30, pixels.begin() + 70, 200);
    std::fill(pixels.begin() + 90, pixels.begin() + 94, 9);

    Bytes expected(104, 0);
    expected[25] = 10;                                            // pre-fire rest: 5 us at level 10
    std::fill(expected.begin() + 26, expected.begin() + 30, 1);   // pre-fire, full power
    expected[30] = expected[31] = 15;                             // boost
    expected[32] = 12;                                            // boost rest: 2 us on top of level 10
    std::fill(expected.begin() + 33, expected.begin() + 67, 10);  // plain burn
    expected[67] = 6;                                             // ramp up from the cut
    expected[68] = expected[69] = 2;                              // cut
    expected[89] = 5;                                             // short dark: a partial pre-fire
    expected[90] = expected[91] = 15;
    expected[92] = 12;
    expected[93] = 2;  // a short run is cut, not ramped

    Bytes east = pixels;
    ScanLine line = Line(0, 16, 'E', east);
    job_.ShapeRasterLine(&line);
    EXPECT_EQ(east, expected);

    // A westward line is shaped from its last pixel: the mirror image.
    Bytes west(pixels.rbegin(), pixels.rend());
    ScanLine westLine = Line(0, 16, 'W', west);
    job_.ShapeRasterLine(&westLine);
    EXPECT_EQ(west, Bytes(expected.rbegin(), expected.rend()));
}

TEST_F(RasterExecution, TextureFollowsItsSeed) {
    Apply("RASTERENHANCED(1)");
    Apply("TEXTURIZE(1)");
    Apply("ENHANCECONTRAST(220)");
    Apply("ENHANCEDEFINITION(450)");
    Apply("ENHANCEDENSITY(800)");
    job_.BuildPowerLevels();
    Bytes pixels(80, 0);
    std::fill(pixels.begin() + 30, pixels.begin() + 70, 200);
    job_.SeedTexture(5);
    ScanLine line = Line(0, 16, 'E', pixels);
    job_.ShapeRasterLine(&line);

    Bytes expected(80, 0);
    expected[25] = 10;
    std::fill(expected.begin() + 26, expected.begin() + 30, 1);
    expected[30] = expected[31] = 15;
    expected[32] = 12;
    std::fill(expected.begin() + 33, expected.begin() + 70, 11);  // textured burn level
    // 13 pixels clear of each end: 14 textured pixels from 13 behind the boost.
    CrtRandom random(5);
    for (int i = 45; i < 59; ++i) expected[i] = static_cast<uint8_t>(6 + random.Next() % 10);
    EXPECT_EQ(pixels, expected);
}

TEST_F(RasterExecution, PartnerLineRunsOnTheFirstLinesMotionAsBeamTwo) {
    uint32_t table[256] = {};
    table[255] = 1000;
    table[128] = 500;
    Apply("POWERTABLE()", table, sizeof table);
    Bytes first(30, 255), second(30, 128);
    ScanLine a = Line(16 * 2000, 160, 'E', first);
    const uint32_t n = job_.PrepareRasterLine(a, 0, 0, 16 * 20000);
    ASSERT_GT(n, 0u);
    const std::vector<int32_t> beam1 = job_.Steps().pulses;
    const std::vector<uint32_t> dwell = job_.Steps().dwell;
    const int32_t headX = job_.HeadX16();

    ScanLine b = Line(16 * 2000, 176, 'E', second);
    b.presetSteps = n;
    b.presetTravel = job_.PenUpIndex();
    EXPECT_EQ(job_.PrepareRasterLine(b, 0, 0, 16 * 20000), n);
    EXPECT_EQ(job_.Steps().pulses, beam1);
    EXPECT_EQ(job_.Steps().dwell, dwell) << "the pen-up delay is added once";
    ASSERT_EQ(job_.Steps().pulses2.size(), n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(job_.Steps().pulses2[i], beam1[i] / 2) << i;
    EXPECT_EQ(job_.HeadX16(), headX);
    EXPECT_EQ(job_.LinesPlanned(), 2u);

    // A partner that does not come: beam 2 is dark.
    EXPECT_TRUE(job_.ClearBeam2Pulses());
    EXPECT_EQ(job_.Steps().pulses2, std::vector<int32_t>(n, 0));
}

// "AllMoveData.txt" of a prepared line, as the dump of its steps writes it:
// moves, dwell, pulse, the X and Y power bytes and the step number.
std::string RasterDump(const StepArrays& s, const std::vector<int32_t>& pulses, uint32_t n) {
    std::string text = "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n";
    for (uint32_t i = 0; i < n; ++i) {
        text += std::to_string(s.moveX[i]) + "\t" + std::to_string(s.moveY[i]) + "\t" +
                std::to_string(s.dwell[i]) + "\t" + std::to_string(static_cast<uint32_t>(pulses[i])) + "\t" +
                std::to_string(s.motorPower[2 * i]) + "\t" + std::to_string(s.motorPower[2 * i + 1]) + "\t" +
                std::to_string(i) + "\n";
    }
    return text;
}

// With PrintToFile on, every prepared line (a partner line with its own
// pulses) is dumped for checking by hand; a line that is not planned leaves
// the last dump.
TEST_F(RasterExecution, PrintToFileDumpsEachPreparedLine) {
    test::DumpFolder folder;
    Bytes quiet(30, 255);
    ScanLine unseen = Line(16 * 2000, 160, 'E', quiet);
    ASSERT_GT(job_.PrepareRasterLine(unseen, 0, 0, 16 * 20000), 0u);
    EXPECT_FALSE(folder.Exists("AllMoveData.txt")) << "dumped with PrintToFile off";

    params_.PrintToFile = true;
    Bytes first(30, 255), second(30, 128);
    ScanLine a = Line(16 * 3000, 176, 'W', first);
    const uint32_t n = job_.PrepareRasterLine(a, 0, 0, 16 * 20000);
    ASSERT_GT(n, 0u);
    ASSERT_GE(job_.Steps().motorPower.size(), 2 * size_t{n});
    EXPECT_EQ(folder.Read("AllMoveData.txt"), RasterDump(job_.Steps(), job_.Steps().pulses, n));

    ScanLine b = Line(16 * 3000, 192, 'W', second);
    b.presetSteps = n;
    b.presetTravel = job_.PenUpIndex();
    ASSERT_EQ(job_.PrepareRasterLine(b, 0, 0, 16 * 20000), n);
    const std::string partner = RasterDump(job_.Steps(), job_.Steps().pulses2, n);
    EXPECT_EQ(folder.Read("AllMoveData.txt"), partner);

    Bytes pixels(20, 255);
    ScanLine north = Line(0, 16, 'N', pixels);
    EXPECT_EQ(job_.PrepareRasterLine(north, 0, 0, 16 * 20000), 0u);
    EXPECT_EQ(folder.Read("AllMoveData.txt"), partner);
}

TEST_F(RasterExecution, LinesThatAreNotPlanned) {
    Bytes pixels(20, 255);
    ScanLine north = Line(0, 16, 'N', pixels);
    EXPECT_EQ(job_.PrepareRasterLine(north, 0, 0, 16 * 20000), 0u);
    EXPECT_EQ(job_.NumMoves(), 0u);
    Apply("STEPDPI(3)");
    ScanLine east = Line(0, 16, 'E', pixels);
    EXPECT_EQ(job_.PrepareRasterLine(east, 0, 0, 16 * 20000), 0u);
    EXPECT_EQ(job_.LinesPlanned(), 0u);
}

}  // namespace
}  // namespace klv
