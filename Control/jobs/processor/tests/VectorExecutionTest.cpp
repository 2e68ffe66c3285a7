/*
 * Checks how vector paths become step arrays (moves, dwells, pulses, motor power) and how these
 * queue up as chunks for the runner. Path tests plan through the job and then inspect its head
 * chunk or step arrays. Planning leaves the head at the path's end, so tests that compare plans
 * set it back to the origin first. The worker tests swap in a planner that sleeps, which holds the
 * worker thread inside a plan while the job is freed, asked again or destroyed. Boost timing and
 * its text format are checked without a plan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Control/jobs/processor/tests/ExecutionFixture.h"

namespace klv {
namespace {

using Points = std::vector<PolylinePoint>;

// Job units are 1/16 mil: a path of `mils` along X from the origin, which is
// where the head starts (no pen-up travel).
Points Line(int32_t mils) { return {{0, 0}, {16 * mils, 0}}; }

// Gives each test a job with pen 0 set up. UsePen takes the pen, its speed and power in tenths of
// a percent, and its pulses per inch.
class VectorExecution : public test::ExecutionFixture {
protected:
    void SetUp() override {
        ExecutionFixture::SetUp();
        UsePen(0, 500, 500, 500);  // half speed, half power, 500 pulses per inch
    }

    // Plans a path on the calling thread and takes its chunk.
    VectorChunk PlanChunk(const Points& points) {
        EXPECT_TRUE(job_.BufferVectorData(points.data(), static_cast<uint32_t>(points.size()), true));
        EXPECT_FALSE(job_.WorkerBusy());
        EXPECT_EQ(job_.Chunks().Count(), 1u);
        VectorChunk chunk;
        // The chunk is copied out because FreeVectorState empties the list that HeadChunk points
        // into.
        if (job_.HeadChunk() != nullptr) chunk = *job_.HeadChunk();
        job_.FreeVectorState(true);
        // Without this the next path would begin with a pen-up travel from the old end point, and
        // two plans of one path would differ.
        job_.SetHead(0, 0);
        return chunk;
    }
};

TEST(ChunkList, KeepsChunksInTheOrderTheyCame) {
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        ChunkList list;
        for (int i = 1; i <= count; ++i) {
            VectorChunk chunk;
            // The step count serves as a label here: it tells which chunk is at the head, and the
            // arrays stay unfilled.
            chunk.count = i;
            ASSERT_TRUE(list.Append(std::move(chunk)));
        }
        EXPECT_EQ(list.Count(), size_t(count));
        for (int i = 1; i <= count; ++i) {
            ASSERT_NE(list.Head(), nullptr);
            EXPECT_EQ(list.Head()->count, i);
            // With three chunks this is true, true, false: the last chunk has nothing behind it.
            EXPECT_EQ(list.HeadHasSuccessor(), i < count);
            list.PopHead();
        }
        EXPECT_TRUE(list.Empty());
    }
}

TEST_F(VectorExecution, StoredChunksAreWalkedInOrder) {
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(count);
        std::vector<uint32_t> planned;
        for (int i = 1; i <= count; ++i) {
            // Each path is 100 mils longer than the one before, so the step counts tell the chunks
            // apart when they are walked.
            const Points path = Line(100 * i);
            const uint32_t n = job_.PlanVectorPath(path.data(), 2);
            ASSERT_GT(n, 0u);
            EXPECT_TRUE(job_.StoreChunk(n));
            planned.push_back(n);
            job_.SetHead(0, 0);
        }
        EXPECT_EQ(job_.Chunks().Count(), size_t(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(job_.HeadChunk(), nullptr);
            EXPECT_EQ(uint32_t(job_.HeadChunk()->count), planned[i]);
            EXPECT_EQ(job_.NumMoves(), planned[i]) << "the runner streams the head chunk's steps";
            EXPECT_TRUE(job_.VectorBuffered());
            // NextChunk drops the head chunk only after this mark. It then returns whether another
            // chunk has moved up, so for the last one it returns false and the list is empty.
            job_.SetChunkAdvance();
            EXPECT_EQ(job_.NextChunk(), i + 1 < count);
        }
        EXPECT_TRUE(job_.Chunks().Empty());
        EXPECT_FALSE(job_.VectorBuffered());
    }
    // A chunk that was not sent stays where it is.
    const Points path = Line(100);
    job_.StoreChunk(job_.PlanVectorPath(path.data(), 2));
    job_.StoreChunk(job_.PlanVectorPath(path.data(), 2));
    EXPECT_FALSE(job_.NextChunk());
    EXPECT_EQ(job_.Chunks().Count(), 2u);
    // A plan of no steps is refused and must not enter the list, where the runner would find a
    // chunk with nothing to stream.
    EXPECT_FALSE(job_.StoreChunk(0));
    EXPECT_EQ(job_.Chunks().Count(), 2u);
}

// A zero speed must plan like 0.1 percent and a zero pulse rate like one pulse per inch. The path
// has a corner, so the comparison covers a change of direction as well.
TEST_F(VectorExecution, PenSpeedAndRateOfZeroRunAtTheSlowestValues) {
    const Points path = {{0, 0}, {16 * 200, 0}, {16 * 200, 16 * 150}};
    UsePen(0, 1, 100, 500);  // 0.1 % speed, 10 % power
    const VectorChunk slowest = PlanChunk(path);
    UsePen(0, 0, 100, 500);
    const VectorChunk stopped = PlanChunk(path);
    // The last plan ran at speed zero; a division by that speed would show up here as an infinite
    // factor.
    EXPECT_TRUE(std::isfinite(job_.PulseTimeFactor()));
    ASSERT_GT(stopped.count, 0);
    EXPECT_EQ(stopped.dwell, slowest.dwell);
    EXPECT_EQ(stopped.pulses, slowest.pulses);
    // Ten percent power: most of each pulse period stays dark.
    size_t dark = 0;
    for (int32_t p : stopped.pulses) dark += p == 0;
    EXPECT_GT(dark, stopped.pulses.size() / 2);

    UsePen(0, 500, 100, 1);
    const VectorChunk lowestRate = PlanChunk(path);
    UsePen(0, 500, 100, 0);
    const VectorChunk noRate = PlanChunk(path);
    ASSERT_GT(noRate.count, 0);
    EXPECT_EQ(noRate.pulses, lowestRate.pulses);
    size_t full = 0;
    // Counts the steps that burn for their whole dwell. At ten percent power at least one step
    // must burn for less, so a zero rate may not turn into a continuous burn.
    for (int32_t i = 0; i < noRate.count; ++i) full += uint32_t(noRate.pulses[i]) == noRate.dwell[i];
    EXPECT_LT(full, size_t(noRate.count));
}

TEST_F(VectorExecution, FullPowerGivesEachPulseItsWholeDwell) {
    const Points onPath = Line(300);
    // The second path starts 50 mils away from the head on both axes, so its plan opens with
    // pen-up steps; the first starts where the head stands.
    const Points travelFirst = {{16 * 50, 16 * 50}, {16 * 350, 16 * 50}, {16 * 350, 16 * 250}};
    for (const Points* path : {&onPath, &travelFirst}) {
        UsePen(0, 500, 1000, 333);
        job_.SetHead(0, 0);
        ASSERT_TRUE(job_.BufferVectorData(path->data(), static_cast<uint32_t>(path->size()), true));
        // The reference is valid only until FreeVectorState at the end of the loop body, so all
        // checks on the chunk come before it.
        const VectorChunk& chunk = *job_.HeadChunk();
        const uint32_t penUp = job_.PenUpIndex();
        ASSERT_GT(chunk.count, 0);
        for (int32_t i = 0; i < chunk.count; ++i) {
            if (uint32_t(i) < penUp)
                EXPECT_EQ(chunk.pulses[i], 0) << "pen-up step " << i;
            else
                EXPECT_EQ(uint32_t(chunk.pulses[i]), chunk.dwell[i]) << "step " << i;
        }
        // The pen-up delay comes after the pulses were taken.
        if (penUp > 0) {
            // The last pen-up step carries the delay on top of its own travel time, hence greater
            // than and not equal. Its pulse stays 0, as checked above.
            EXPECT_GT(chunk.dwell[penUp - 1], uint32_t(params_.PenUpDelayVect) * 1000u);
        }
        job_.FreeVectorState(true);
    }
}

TEST(PeriodBoost, ThresholdsAndRamps) {
    const BoostSettings boost;  // 100 us .. 8 ms, base 12 us, gain 20 us
    // 100 steps up, 300 at cruise and 100 down, so the ramp down starts at step 400 of 500.
    const RampSummary segment{1, 100, 300, 100};
    struct Case {
        const char* name;
        double period;
        const RampSummary* summary;
        uint32_t position;
        double expected;
    };
    // Both thresholds are exclusive: 100000 and 8000000 give no boost. Between them the base of
    // 12000 applies, with or without a summary. Above them the ramp decides: at step 50 of 100
    // half the gain is left, 12000 + 20000 * 0.5 = 22000. On the ramp down the share of the gain
    // is 0.9 at step 450, which is 450 of all 500 steps.
    const Case cases[] = {
        {"short period", 100000, &segment, 0, 0},
        {"just above the low threshold", 100001, &segment, 0, 12000},
        {"just below the high threshold", 7999999, nullptr, 0, 12000},
        {"exactly the high threshold", 8000000, &segment, 0, 0},
        {"long period without a summary", 9000000, nullptr, 0, 0},
        {"long period at the start of the ramp up", 9000000, &segment, 0, 32000},
        {"long period half up the ramp", 9000000, &segment, 50, 22000},
        {"long period at cruise", 9000000, &segment, 250, 0},
        {"long period on the ramp down", 9000000, &segment, 450, 12000 + 20000 * 0.9},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PeriodBoost(boost, c.period, c.summary, c.position), c.expected) << c.name;
}

TEST(BoostText, DamagedValuesKeepTheirDefaults) {
    struct Case {
        const char* name;
        std::string text;
        bool applied;
        BoostSettings expected;
    };
    // The expected values are listed as gain, base, low, high, while the text gives low, high,
    // base, gain. A bad base or gain loses only itself, but thresholds in the wrong order both go
    // back to their defaults. A boost of 1000000 is still taken and 1000001 is not.
    const Case cases[] = {
        {"all four",
         "Low 200000\nHigh 9000000\r\nBase 15000\nGain 25000\nExtra 5\n",
         true,
         {25000, 15000, 200000, 9000000}},
        {"empty", "", false, {}},
        {"a word instead of a number", "Low abc\nHigh 9000000\n", true, {20000, 12000, 100000, 9000000}},
        {"a negative boost", "Low 1\nHigh 2\nBase -5\nGain 7\n", true, {7, 12000, 1, 2}},
        {"a number with a tail", "Low 5x\n", false, {}},
        {"thresholds the wrong way round",
         "Low 9000000\nHigh 100\nBase 1\nGain 2\n",
         true,
         {2, 1, 100000, 8000000}},
        {"a boost beyond a millisecond", "L 1\nH 2\nB 1000001\nG 1000000\n", true, {1000000, 12000, 1, 2}},
        {"one word only", "200000\n", false, {}},
        {"a line too long", "Low 1" + std::string(130, ' ') + "\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh settings for each case, so a field the text did not set shows its default and not
        // a value from the case before.
        BoostSettings boost;
        // The result is true once at least one value was taken, even when others on the way were
        // rejected.
        EXPECT_EQ(ParseBoostText(c.text, boost), c.applied);
        EXPECT_EQ(boost.low, c.expected.low);
        EXPECT_EQ(boost.high, c.expected.high);
        EXPECT_EQ(boost.base, c.expected.base);
        EXPECT_EQ(boost.gain, c.expected.gain);
    }
}

TEST_F(VectorExecution, BoostFileIsReadWhenPresent) {
    EXPECT_FALSE(job_.ReadBoostFile());
    EXPECT_EQ(job_.Boost().low, 100000);
    EXPECT_EQ(job_.Boost().high, 8000000);
    EXPECT_EQ(job_.Boost().base, 12000);
    EXPECT_EQ(job_.Boost().gain, 20000);
    {
        // The inner block closes the stream, which puts the text on disk before the job opens the
        // file.
        std::ofstream file("vector-test-Boost.txt", std::ios::trunc);
        file << "BoostLow 50000\nBoostHigh 4000000\nBoostBase 9000\nBoostGain 10000\n";
    }
    job_.UseBoostFile("vector-test-Boost.txt");
    EXPECT_TRUE(job_.ReadBoostFile());
    EXPECT_EQ(job_.Boost().low, 50000);
    EXPECT_EQ(job_.Boost().gain, 10000);
    // Removed so that a later run does not find a boost file it did not write.
    std::remove("vector-test-Boost.txt");
}

TEST_F(VectorExecution, ShortPathsArePlannedAtOnceAndHomeMovesRespectTheirSwitch) {
    const Points path = Line(200);
    // The last argument leaves the job free to use its worker, but 200 mils are short enough to be
    // planned before the call returns.
    ASSERT_TRUE(job_.BufferVectorData(path.data(), 2, false));
    EXPECT_FALSE(job_.WorkerBusy());
    EXPECT_TRUE(job_.SplitterDone());
    EXPECT_EQ(job_.Chunks().Count(), 1u);
    EXPECT_EQ(job_.HeadX16(), 16 * 200);

    job_.SetHomeMoveDisabled(true);
    job_.processHomeVector(0, 0);
    // With home moves disabled the call changes nothing: the head is still at the end of the
    // planned path.
    EXPECT_EQ(job_.HeadX16(), 16 * 200);
    job_.SetHomeMoveDisabled(false);
    job_.processHomeVector(16 * 20, 16 * 30);
    EXPECT_EQ(job_.HeadX16(), 16 * 20);
    EXPECT_EQ(job_.HeadY16(), 16 * 30);
    ASSERT_GT(job_.NumMoves(), 0u);
    // Motor power holds two bytes per step and one more pair at the end, so n steps need 2 * (n +
    // 1) bytes.
    EXPECT_EQ(job_.Steps().motorPower.size(), 2 * (size_t(job_.NumMoves()) + 1));
    // A home move only travels, so each of its steps has a zero pulse.
    EXPECT_EQ(job_.Steps().pulses, std::vector<int32_t>(job_.NumMoves(), 0));
}

TEST_F(VectorExecution, PrintToFileLeavesNothingBufferedAndStartsNoWorker) {
    test::DumpFolder folder;
    params_.PrintToFile = true;
    const Points path = Line(2000);  // long enough for the worker
    // The call still reports success, although the plan goes to the dump and no chunk is stored
    // for the runner.
    EXPECT_TRUE(job_.BufferVectorData(path.data(), 2, false));
    EXPECT_FALSE(job_.WorkerBusy());
    EXPECT_FALSE(job_.VectorBuffered());
    EXPECT_TRUE(job_.Chunks().Empty());
    EXPECT_TRUE(folder.Exists("AllMoveData.txt"));
}

// With PrintToFile on, a planned path's first piece is dumped step by step
// for checking by hand: moves, dwell, pulse, the X and Y power bytes.
TEST_F(VectorExecution, PrintToFileDumpsThePlannedPath) {
    test::DumpFolder folder;
    const PlanPoint points[] = {{0, 0}, {16 * 300, 16 * 40}};
    const VectorPen pen{50, 50, 500, 0, 0};
    const double velocity = pen.speedPercent * params_.MaxVelVect;
    ASSERT_GT(job_.PlanVectors(points, 2, true, false, false, velocity, pen), 0u);
    EXPECT_FALSE(folder.Exists("AllMoveData.txt")) << "dumped with PrintToFile off";

    params_.PrintToFile = true;
    // The first plan moved the head to the path's end; from there the second one would start with
    // a travel back.
    job_.SetHead(0, 0);
    const uint32_t n = job_.PlanVectors(points, 2, true, false, false, velocity, pen);
    ASSERT_GT(n, 0u);
    const StepArrays& s = job_.Steps();
    std::string expected = "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex\n";
    // The rows are rebuilt from the step arrays the job still holds, with the pulse printed as
    // unsigned. Comparing the whole text pins the column order, the tabs and the row numbers.
    for (uint32_t i = 0; i < n; ++i) {
        expected += std::to_string(s.moveX[i]) + "\t" + std::to_string(s.moveY[i]) + "\t" +
                    std::to_string(s.dwell[i]) + "\t" + std::to_string(static_cast<uint32_t>(s.pulses[i])) +
                    "\t" + std::to_string(s.xPower[i]) + "\t" + std::to_string(s.yPower[i]) + "\t" +
                    std::to_string(i) + "\n";
    }
    EXPECT_EQ(folder.Read("AllMoveData.txt"), expected);
    // At least one pulse must differ from zero, or the pulse column would be compared on an
    // all-dark path.
    EXPECT_NE(std::count(s.pulses.begin(), s.pulses.end(), 0), static_cast<std::ptrdiff_t>(n))
        << "a path that burns";
}

// A planner that takes its time: it waits before it plans, the way a long
// path keeps a slow machine busy.
std::atomic<int> gSlowEntries{0};
// The counters are atomic because the worker thread raises them while the test thread polls. While
// entries are ahead of done, a plan is still running.
std::atomic<int> gSlowDone{0};
std::atomic<int> gSlowDelayMs{0};

uint32_t SlowPlanner(PlanContext& context, const PathPlanRequest& request, PathPlan& plan,
                     PathRecordList* paths) {
    // Counted before the sleep, so a test can see that the worker is inside the planner long
    // before it finishes. The done counter follows PathPlanner, when the plan has been written.
    ++gSlowEntries;
    std::this_thread::sleep_for(std::chrono::milliseconds(gSlowDelayMs.load()));
    const uint32_t n = PathPlanner(context, request, plan, paths);
    ++gSlowDone;
    return n;
}

// The counters are globals and outlive a test, so they are cleared before each one. The delay is
// not, so each test sets its own.
class VectorWorker : public VectorExecution {
protected:
    void SetUp() override {
        VectorExecution::SetUp();
        gSlowEntries = 0;
        gSlowDone = 0;
    }
    // Returns once the worker is inside the planner; a test that frees the job earlier might not
    // meet a running plan. The job must be using SlowPlanner, or the loop does not end.
    static void WaitForEntry() {
        while (gSlowEntries.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(VectorWorker, SlowWorkerIsNeverFreedUnder) {
    gSlowDelayMs = 2300;  // longer than any bounded wait
    // The test owns this job itself, apart from the fixture's, because it has to destroy it while
    // the worker is running.
    auto job = std::make_unique<PJP>("job", nullptr, 0);
    job->UsePlanContext(&params_, &ramps_);
    job->UseBoostFile("no-such-folder/Boost.txt");
    job->UsePathPlanner(&SlowPlanner);
    job->ApplyKeyword(job->FindKeyword("PENCOLOR(0)", 11), "PENCOLOR(0)", 11);
    const Points path = Line(2000);
    ASSERT_TRUE(job->BufferVectorData(path.data(), 2, false));
    EXPECT_TRUE(job->WorkerBusy());
    WaitForEntry();
    // The clock starts after the planner was entered, so part of the 2300 ms may already be gone.
    // The limit of 2000 ms below leaves room for that.
    const auto started = std::chrono::steady_clock::now();
    job.reset();  // frees everything the worker writes
    EXPECT_EQ(gSlowDone.load(), 1) << "the worker had finished before its state went";
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
}

TEST_F(VectorWorker, FreeingWaitsForTheWorker) {
    gSlowDelayMs = 300;
    job_.UsePathPlanner(&SlowPlanner);
    const Points path = Line(2000);
    ASSERT_TRUE(job_.BufferVectorData(path.data(), 2, false));
    WaitForEntry();
    // Must return only after the planner is done, and must also drop the chunk the worker has
    // stored by then.
    job_.FreeVectorState(true);
    EXPECT_EQ(gSlowDone.load(), 1);
    EXPECT_FALSE(job_.WorkerBusy());
    EXPECT_TRUE(job_.Chunks().Empty());
    EXPECT_TRUE(job_.SplitterDone());
}

TEST_F(VectorWorker, OnlyOneWorkerRunsPerProcessor) {
    gSlowDelayMs = 200;
    job_.UsePathPlanner(&SlowPlanner);
    const PlanPoint path[] = {{0, 0}, {16 * 2000, 0}};
    // The first call starts the worker, which then sleeps 200 ms. The other four find it busy:
    // they also return true but start nothing, which leaves one entry and one chunk.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(job_.StartWorker(path, 2));
    job_.WaitWorker();
    EXPECT_EQ(gSlowEntries.load(), 1);
    EXPECT_EQ(job_.Chunks().Count(), 1u);
    EXPECT_TRUE(job_.VectorBuffered());
    EXPECT_FALSE(job_.WorkerFailed());
}

TEST_F(VectorWorker, FirstPieceOfALongPathComesFromTheWorker) {
    gSlowDelayMs = 0;
    job_.UsePathPlanner(&SlowPlanner);
    const Points path = Line(2000);
    ASSERT_TRUE(job_.BufferVectorData(path.data(), 2, false));
    // While the worker plans, the path is not done and nothing else is planned.
    EXPECT_TRUE(job_.BufferVectorData(path.data(), 2, false));
    job_.WaitWorker();
    EXPECT_EQ(gSlowEntries.load(), 1);
    ASSERT_EQ(job_.Chunks().Count(), 1u);
    EXPECT_EQ(uint32_t(job_.HeadChunk()->count), job_.NumMoves());
    // A path of 2000 mils is 32000 job units and gives 16000 steps: eight to the mil, or two units
    // each.
    EXPECT_EQ(job_.NumMoves(), 2000u * 8);
    EXPECT_TRUE(job_.SplitterDone());
    EXPECT_EQ(job_.HeadX16(), 16 * 2000);
}

// Whole chunks pinned by a checksum of every move, dwell, pulse and power
// byte: faster planning must plan exactly these, in every build. A spiral of
// short chords and a zig-zag of sharp corners, at a low, a middle and full
// power (full power sizes each pulse by the dwells it spans).
TEST_F(VectorExecution, ChunksStayTheSame) {
    Points path;
    for (int k = 0; k < 400; ++k) {
        // Integer arithmetic only: the test uses no runtime function that could differ.
        const int32_t r = 16 * (600 + k);
        const int32_t turn = k % 40, quarter = (k / 40) % 4;
        // u + v is always r, so the points lie on diamonds that grow by one mil per point. At k =
        // 10, r is 9760, u is 2440 and v is 7320, which puts the point at (34440, 39320).
        const int32_t u = r * turn / 40, v = r - u;
        const int32_t sx = quarter == 0 || quarter == 3 ? 1 : -1, sy = quarter < 2 ? 1 : -1;
        path.push_back({16 * 2000 + sx * u, 16 * 2000 + sy * v});
    }
    for (int k = 0; k < 60; ++k) path.push_back({16 * (3000 + 40 * k), 16 * (k % 2 == 0 ? 2500 : 2560)});
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // Bytes go in as they lie in memory and each result feeds the next, so the checksum depends on
    // element width, byte order and the order of the add calls below.
    const auto add = [&hash](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    int64_t steps = 0;
    for (const int32_t power : {150, 500, 1000}) {
        UsePen(0, 800, power, 400);
        const VectorChunk chunk = PlanChunk(path);
        ASSERT_GT(chunk.count, 0);
        const size_t n = size_t(chunk.count);
        steps += chunk.count;
        add(chunk.moveX.data(), n * sizeof(int32_t));
        add(chunk.moveY.data(), n * sizeof(int32_t));
        add(chunk.dwell.data(), n * sizeof(uint32_t));
        add(chunk.pulses.data(), n * sizeof(int32_t));
        // The power arrays can be shorter than the step count, so the length is capped to stay
        // inside them.
        add(chunk.xPower.data(), std::min(n, chunk.xPower.size()));
        add(chunk.yPower.data(), std::min(n, chunk.yPower.size()));
    }
    // The total over the three plans is checked apart from the checksum: if only the checksum
    // fails, the number of steps held and their contents changed.
    EXPECT_EQ(steps, 558696);
    EXPECT_EQ(hash, 18330852370635263780ull);
}

// A plan writes into the arrays of the chunk let go before it: a short path
// planned after a long one has exactly the arrays of a short path planned
// afresh, nothing of the longer plan left in them.
TEST_F(VectorExecution, RecycledChunkArraysHoldOnlyTheirOwnPlan) {
    Points shortPath, longPath;
    for (int k = 0; k < 12; ++k) shortPath.push_back({16 * (1000 + 30 * k), 16 * (1000 + (k % 2) * 25)});
    for (int k = 0; k < 300; ++k) longPath.push_back({16 * (1000 + 7 * k), 16 * (1000 + (k * k) % 90)});
    UsePen(0, 800, 500, 400);
    const VectorChunk fresh = PlanChunk(shortPath);
    ASSERT_GT(fresh.count, 0);
    const VectorChunk longer = PlanChunk(longPath);
    // Only a longer plan can leave something behind the end of the short one, so the test has to
    // be sure it had one.
    ASSERT_GT(longer.count, fresh.count);
    const VectorChunk recycled = PlanChunk(shortPath);
    EXPECT_EQ(recycled.count, fresh.count);
    // Comparing vectors also compares their sizes, so the arrays must be cut down to the short
    // plan and not just agree in their first steps.
    EXPECT_EQ(recycled.moveX, fresh.moveX);
    EXPECT_EQ(recycled.moveY, fresh.moveY);
    EXPECT_EQ(recycled.dwell, fresh.dwell);
    EXPECT_EQ(recycled.pulses, fresh.pulses);
    EXPECT_EQ(recycled.xPower, fresh.xPower);
    EXPECT_EQ(recycled.yPower, fresh.yPower);
}

}  // namespace
}  // namespace klv
