// The planners' diagnostic dumps: exact bytes of each writer, the planners
// writing them only with PrintToFile on, every plan replacing the last one,
// and planning unaffected by a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Control/motion/PlannerDumps.h"
#include "Control/motion/RasterLinePlanner.h"
#include "Control/motion/tests/PlannerFixture.h"

namespace klv {
namespace {

namespace fs = std::filesystem;

// Runs each test in a folder of its own: the dumps land in the current folder.
class PlannerDumpsTest : public PlannerFixture {
protected:
    // The current folder belongs to the whole process, so it is saved before the move and restored
    // in TearDown. Emptying the folder first matters: a file left by an interrupted run would
    // break the tests that expect no dump yet.
    void SetUp() override {
        PlannerFixture::SetUp();
        previous_ = fs::current_path();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("klv-dumps-") + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override {
        // Leave the folder before deleting it, since some platforms refuse to remove a process's
        // current folder.
        fs::current_path(previous_);
        fs::remove_all(folder_);
        PlannerFixture::TearDown();
    }
    // Binary mode keeps line ends as written, so the comparison is byte for byte. A file that
    // cannot be opened also reads as an empty string; a test that expects an empty file has to
    // check separately that it exists.
    static std::string Read(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Plans a straight move along X from the origin and returns the planner's count, 0 when there
    // is nothing to plan. The request only points at the local array, which has to live until the
    // planner returns. Parameters are reached through context_, so setting params_.PrintToFile
    // between two calls is enough to switch the dumps on.
    uint32_t PlanPath(int32_t toX, PathPlan& plan) {
        const PlanPoint points[] = {{0, 0}, {toX, 0}};
        PathPlanRequest request;
        request.points = points;
        request.pointCount = 2;
        request.velocity = 5;
        return PathPlanner(context_, request, plan, nullptr);
    }
    // The raster counterpart of PlanPath. Here 16 units of toX make one step: 16 * 2000 gives 2000
    // steps.
    uint32_t PlanRasterLine(int32_t toX, RasterLinePlan& plan) {
        const PlanPoint points[] = {{0, 0}, {toX, 0}};
        RasterLineRequest request;
        request.points = points;
        request.pointCount = 2;
        request.velocity = 40;
        return RasterLinePlanner(context_, request, plan, nullptr);
    }

    fs::path previous_;
    fs::path folder_;
};

TEST_F(PlannerDumpsTest, EachWriterHasItsHeaderAndLineFormat) {
    const int32_t moveX[] = {1, -1, 0};
    const int32_t moveY[] = {0, 1, -1};
    // The first dwell is above 2147483647 and the last pulse is the largest 32-bit value, so a
    // writer that formatted either as signed would print a negative number.
    const uint32_t dwells[] = {4000000000u, 20833, 7};
    const uint8_t xPower[] = {6, 7, 0};
    const uint8_t yPower[] = {5, 4, 3};
    // The same power values as xPower and yPower, interleaved X first for each step. The vector
    // writer takes two arrays and the raster writer this one, yet both must produce identical
    // bytes.
    const uint8_t pairs[] = {6, 5, 7, 4, 0, 3};
    const uint32_t pulses[] = {0, 12, 4294967295u};
    struct Case {
        const char* name;
        // One signature wide enough for all the writers. Each lambda captures nothing, so it
        // converts to this pointer, and it passes on only the arrays its writer takes.
        void (*write)(const int32_t*, const int32_t*, const uint32_t*, const uint8_t*, const uint8_t*,
                      const uint8_t*, const uint32_t*);
        const char* file;
        const char* bytes;
    };
    const Case cases[] = {
        {"dwell values",
         [](auto, auto, const uint32_t* d, auto, auto, auto, auto) { dump_dwell_values(d, 3); },
         "DwellValues.txt", "Dwell\tnumEntries\t\n4000000000\t0\n20833\t1\n7\t2\n"},
        {"moves, dwells and power indexes",
         [](const int32_t* x, const int32_t* y, const uint32_t* d, auto, auto, const uint8_t* p, auto) {
             dump_moves_dwells_indexes(x, y, d, p, 3);
         },
         "Moves-Dwells-CurrentIndexes.txt", "1\t0\t4000000000\t6\t5\n-1\t1\t20833\t7\t4\n0\t-1\t7\t0\t3\n"},
        {"vector move data",
         [](const int32_t* x, const int32_t* y, const uint32_t* d, const uint8_t* px, const uint8_t* py, auto,
            const uint32_t* u) { dump_vector_move_data(x, y, d, px, py, u, 3); },
         "AllMoveData.txt",
         "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n1\t0\t4000000000\t0\t6\t5\t0\n-1\t1\t20833\t12\t7\t4\t1\n"
         "0\t-1\t7\t4294967295\t0\t3\t2\n"},
        {"raster move data with power bytes",
         [](const int32_t* x, const int32_t* y, const uint32_t* d, auto, auto, const uint8_t* p,
            const uint32_t* u) { dump_raster_move_data(x, y, d, p, u, 3); },
         "AllMoveData.txt",
         "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n1\t0\t4000000000\t0\t6\t5\t0\n-1\t1\t20833\t12\t7\t4\t1\n"
         "0\t-1\t7\t4294967295\t0\t3\t2\n"},
        {"raster move data without power bytes",
         [](const int32_t* x, const int32_t* y, const uint32_t* d, auto, auto, auto, const uint32_t* u) {
             dump_raster_move_data(x, y, d, nullptr, u, 3);
         },
         "AllMoveData.txt",
         "X\tY\tDwell\tPulse\tIndex\n1\t0\t4000000000\t0\t0\n-1\t1\t20833\t12\t1\n0\t-1\t7\t4294967295\t2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three cases share AllMoveData.txt, so the file is read right after each write, and a
        // writer that appended instead of replacing would fail on the second of them.
        c.write(moveX, moveY, dwells, xPower, yPower, pairs, pulses);
        EXPECT_EQ(Read(c.file), c.bytes);
    }
}

// Lines beyond one buffer's worth arrive whole and in order.
TEST_F(PlannerDumpsTest, LongDumpIsComplete) {
    // Lines here take 10 to 15 bytes, about 2.9 MB in total. Each dwell is 1000000 plus its index,
    // so a lost, repeated or swapped line shows up at its own position.
    const uint32_t count = 200000;
    std::vector<uint32_t> dwells(count);
    for (uint32_t i = 0; i < count; ++i) dwells[i] = 1000000 + i;
    dump_dwell_values(dwells.data(), count);
    const std::string text = Read("DwellValues.txt");
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Dwell\tnumEntries\t");
    uint32_t i = 0;
    for (; std::getline(lines, line); ++i) {
        ASSERT_EQ(line, std::to_string(1000000 + i) + "\t" + std::to_string(i));
    }
    // The loop simply stops when the lines run out, so only this count catches a dump that was cut
    // short.
    EXPECT_EQ(i, count);
}

TEST_F(PlannerDumpsTest, PathPlannerDumpsItsDwellsOnlyWithPrintToFile) {
    PathPlan plan;
    ASSERT_GT(PlanPath(16 * 8 * 300, plan), 0u);
    // PrintToFile has not been touched yet, so this also fixes its default as off.
    EXPECT_FALSE(fs::exists("DwellValues.txt"));

    params_.PrintToFile = true;
    const uint32_t n = PlanPath(16 * 8 * 300, plan);
    ASSERT_GT(n, 0u);
    std::string expected = "Dwell\tnumEntries\t\n";
    // The returned count, not the size of the dwell array, decides how many lines the dump must
    // have.
    for (uint32_t i = 0; i < n; ++i)
        expected += std::to_string(plan.steps.dwell[i]) + "\t" + std::to_string(i) + "\n";
    EXPECT_EQ(Read("DwellValues.txt"), expected);
}

TEST_F(PlannerDumpsTest, SecondPlanReplacesTheFirst) {
    params_.PrintToFile = true;
    PathPlan longPlan, shortPlan;
    // The longer plan goes first. If the second one overwrote the file without truncating it,
    // lines of the first would remain at the end and raise the count.
    ASSERT_GT(PlanPath(16 * 8 * 500, longPlan), 0u);
    const uint32_t n = PlanPath(16 * 8 * 20, shortPlan);
    ASSERT_GT(n, 0u);
    const std::string text = Read("DwellValues.txt");
    // One line per dwell plus the header line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), n + 1);

    RasterLinePlan first, second;
    ASSERT_EQ(PlanRasterLine(16 * 2000, first), 2000u);
    ASSERT_EQ(PlanRasterLine(16 * 30, second), 30u);
    const std::string lines = Read("Moves-Dwells-CurrentIndexes.txt");
    // This dump has no header, so 30 steps give exactly 30 lines and the first line already
    // describes a step: one step in X, none in Y, then its dwell and its X and Y power bytes.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 30);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "1\t0\t" + std::to_string(second.steps.dwell[0]) + "\t" +
                                                     std::to_string(second.powerBytes[0]) + "\t" +
                                                     std::to_string(second.powerBytes[1]));
}

TEST_F(PlannerDumpsTest, FailedRasterLineLeavesAnEmptyFile) {
    params_.PrintToFile = true;
    RasterLinePlan plan;
    // A successful plan fills the file first; without it, the empty file below would not prove
    // that the failed plan cleared the old contents.
    ASSERT_GT(PlanRasterLine(16 * 100, plan), 0u);
    ASSERT_FALSE(Read("Moves-Dwells-CurrentIndexes.txt").empty());
    // The line ends where the head already is: nothing to plan.
    ASSERT_EQ(PlanRasterLine(0, plan), 0u);
    // Read returns an empty string for a missing file too, so existence is checked on its own.
    EXPECT_TRUE(fs::exists("Moves-Dwells-CurrentIndexes.txt"));
    EXPECT_EQ(Read("Moves-Dwells-CurrentIndexes.txt"), "");
}

// A folder where the file should be: the dump cannot be created, and the plan
// is the one made without dumps.
TEST_F(PlannerDumpsTest, UnwritableFileLeavesPlanningUnaffected) {
    PathPlan plain, dumped;
    RasterLinePlan plainLine, dumpedLine;
    // The reference plans are made while dumps are still off and before the blocking folders
    // exist.
    const uint32_t n = PlanPath(16 * 8 * 300, plain);
    const uint32_t lineSteps = PlanRasterLine(16 * 700, plainLine);
    fs::create_directory("DwellValues.txt");
    fs::create_directory("Moves-Dwells-CurrentIndexes.txt");
    params_.PrintToFile = true;
    EXPECT_EQ(PlanPath(16 * 8 * 300, dumped), n);
    // Equal counts alone could hide changed timing, so the dwells are compared entry by entry, and
    // for the raster line the power bytes as well.
    EXPECT_EQ(dumped.steps.dwell, plain.steps.dwell);
    EXPECT_EQ(PlanRasterLine(16 * 700, dumpedLine), lineSteps);
    EXPECT_EQ(dumpedLine.steps.dwell, plainLine.steps.dwell);
    EXPECT_EQ(dumpedLine.powerBytes, plainLine.powerBytes);
}

}  // namespace
}  // namespace klv
