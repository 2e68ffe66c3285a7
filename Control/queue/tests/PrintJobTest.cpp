/*
 * Tests the job record by itself, without a queue: the limits of its setters, the info file it
 * writes and reads, the pen adjustment, its pages and the display geometry. The file tests work in
 * the fixture's folder: a record, or WriteKeys with chosen keys, makes the info file, a fresh
 * record reads it, and the getters are compared. Tests that touch no file give the record a lock
 * and no host. Most rules are checked by tables whose rows each get a record of their own, so no
 * value carries over from one row to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "Control/queue/tests/QueueFixture.h"
#include "common/base/Thread.h"

namespace klv {
namespace {

using test::QueueFixture;

class PrintJobTest : public QueueFixture {
protected:
    // No queue is built in these tests, so the folder for the info file is prepared here.
    PrintJobTest() { files.PrepareFolder(files.folder); }
    std::u16string InfoFile() { return files.In(u"~KLV000.DAT"); }
    // A file holding one key (and nothing else) read into a fresh record.
    void WriteKeys(std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys) {
        // The table tests call this again and again for the same path, so keys of the row before
        // must be gone before the new ones are written.
        files.CreateUnicodeFile(InfoFile());
        auto section = files.OpenSection(InfoFile(), u"PRINTJOB");
        for (const auto& [key, value] : keys) section->WriteText(key, value);
    }
    // Shared by the records of one test; as a member of the fixture it outlives them.
    CriticalSection lock;
};

// Fills the remaining words from the index so that they differ between pens and stay within the
// limits of SetPenParam: index 7 gives 7 % 4 = 3 and 7 % 3 = 1. Pen 3 alone carries 0x20000, a
// value that does not fit in 16 bits.
PenParam Pen(uint32_t speed, uint32_t power, uint32_t rate, uint32_t z, uint32_t index) {
    return PenParam{speed, power, rate, z, index, index % 4, 1, 2, index == 3 ? 0x20000u : 7u, index % 3};
}

// Compares the bytes of the whole struct, so a word added to PenParam is covered too. This relies
// on the struct having no padding.
bool SamePen(const PenParam& a, const PenParam& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every keyed field set to a value of its own, the material code among them:
// the pens read back are the pens written, and the adjustment is applied
// once, when a pen is used.
TEST_F(PrintJobTest, WholeFileRoundTripKeepsEveryKeyedField) {
    PrintJob job(&lock, &host);
    // Letters outside ASCII show whether the text encoding survives the round trip.
    job.SetJobName(u"Plaque \u00e9t\u00e9");
    job.SetPrintFile(files.In(u"~A1.TMP"));
    job.SetColorInverted(1);
    job.SetDither(2);
    job.SetDualHead(1);
    job.SetEnhanced(1);
    job.SetEnhanceContrast(300);
    job.SetEnhanceDefinition(450);
    job.SetEnhanceDensity(800);
    job.SetExhaustFactor(3);
    job.SetFieldHeight(4572);
    job.SetFieldWidth(7112);
    job.SetFirstColorIndex(4);
    job.SetFixtureHeight(250);
    // Fixture 1 is the rotary one: together with the circumference set below it decides the field
    // height expected near the end of the test.
    job.SetFixture(1);
    job.SetFromMaterial(1);
    job.SetImageDensity(53);
    job.SetMachineID(40);
    job.SetMaterialCode(12);
    job.SetMaterialThickness(125);
    job.SetMaxSpeed(10000);
    job.SetMaxZMils(6000);
    job.SetMechTweak(-3);
    job.SetMinSpeed(50);
    job.SetPageMirrored(1);
    job.SetPermanent(1);
    job.SetPrintDir('U');
    job.SetPrintMode(3);
    // Three different values within the limits of -500 to 500, so that adjustments stored under
    // each other's keys would be noticed.
    job.SetAdjustment(JobAdjustment::RastMarking, 200);
    job.SetAdjustment(JobAdjustment::VectCutting, -100);
    job.SetAdjustment(JobAdjustment::VectMarking, 500);
    job.SetRotaryCircumf(2540);
    job.SetRotaryFactor(9000);
    job.SetStepsPerInchX(2000);
    job.SetStepsPerInchY(1500);
    job.SetStepsPerPixelX(2);
    job.SetStepsPerPixelY(3);
    job.SetTwinbeam(1);
    job.SetTexturize(1);
    job.SetUseZPos(1);
    job.SetVectOpt(2);
    job.SetVectorXScale(10010);
    job.SetVectorYScale(9990);
    // Cleared first because the whole struct is compared by its bytes later.
    ShoulderSettings shoulder{};
    shoulder.ShoulderResourceID = 77;
    shoulder.ShoulderMils = 40;
    shoulder.ShoulderProfile[3] = 0x12345;
    job.SetShoulder(shoulder);
    uint32_t table[kPowerTable3DValues];
    // Gives 1, 101, 201 and so on: no entry is zero or equal to another, so a lost or misplaced
    // one shows.
    for (int i = 0; i < kPowerTable3DValues; ++i) table[i] = 100u * static_cast<uint32_t>(i) + 1;
    job.SetPowerTable3D(table);
    job.SetEstimatedTime(65000);
    job.SetZoomRect({1, -2, 3000, 4000});
    job.SetOptimalZoomRect({-5, 6, 7000, 8000});
    job.SetTimer(12345);
    job.SetRelocation({-9, 10});
    // Speeds run from 500 to 507, one for each pen, so exchanged pens are noticed.
    for (uint32_t n = 0; n < kPenCountPerJob; ++n)
        ASSERT_TRUE(job.SetPenParam(n, Pen(500 + n, 800, 300, 100, n)));
    auto* page1 = new JobPage(1);
    page1->SetOffset(4096);
    page1->SetTimer(222);
    page1->SetEstimatedTime(333);
    // The list holds the pages after page 0, which belongs to the job itself: two nodes make a
    // page count of 3.
    page1->SetNext(new JobPage(2));
    job.SetPageList(page1);
    job.WriteInfoFile(InfoFile());

    // A fresh record starts with the constructor's values, so a key that is not written or not
    // read leaves a difference.
    PrintJob read(&lock, &host);
    read.ReadInfoFile(InfoFile());
    EXPECT_EQ(read.GetJobName(), job.GetJobName());
    EXPECT_EQ(read.GetPrintFile(), job.GetPrintFile());
    const auto same = [&](auto getter) { EXPECT_EQ((read.*getter)(), (job.*getter)()); };
    // The element type is deduced from the whole list, so each getter in it must have the same
    // signature. A getter with another return type needs a comparison of its own, like those
    // below. A new keyed field should be set above and added here.
    for (auto getter :
         {&PrintJob::GetColorInverted,     &PrintJob::GetDither,          &PrintJob::GetDualHead,
          &PrintJob::GetEnhanced,          &PrintJob::GetEnhanceContrast, &PrintJob::GetEnhanceDefinition,
          &PrintJob::GetEnhanceDensity,    &PrintJob::GetExhaustFactor,   &PrintJob::GetFieldHeight,
          &PrintJob::GetFieldWidth,        &PrintJob::GetFixtureHeight,   &PrintJob::GetFixture,
          &PrintJob::GetFromMaterial,      &PrintJob::GetImageDensity,    &PrintJob::GetMachineID,
          &PrintJob::GetMaterialThickness, &PrintJob::GetMaxSpeed,        &PrintJob::GetMaxZMils,
          &PrintJob::GetMechTweak,         &PrintJob::GetMinSpeed,        &PrintJob::GetPageMirrored,
          &PrintJob::GetPermanent,         &PrintJob::GetPrintDir,        &PrintJob::GetPrintMode,
          &PrintJob::GetRotaryCircumf,     &PrintJob::GetRotaryFactor,    &PrintJob::GetStepsPerInchX,
          &PrintJob::GetStepsPerInchY,     &PrintJob::GetStepsPerPixelX,  &PrintJob::GetStepsPerPixelY,
          &PrintJob::GetTwinbeam,          &PrintJob::GetTexturize,       &PrintJob::GetUseZPos,
          &PrintJob::GetVectOpt,           &PrintJob::GetVectorXScale,    &PrintJob::GetVectorYScale,
          &PrintJob::GetEstimatedTime,     &PrintJob::GetTimer,           &PrintJob::GetFirstColorIndex,
          &PrintJob::GetMaterialCode,      &PrintJob::GetPageCount})
        same(getter);
    for (JobAdjustment which :
         {JobAdjustment::RastMarking, JobAdjustment::VectCutting, JobAdjustment::VectMarking})
        EXPECT_EQ(read.GetAdjustment(which), job.GetAdjustment(which));
    EXPECT_EQ(std::memcmp(&read.GetShoulder(), &shoulder, sizeof shoulder), 0);
    EXPECT_TRUE(std::equal(table, table + kPowerTable3DValues, read.GetPowerTable3D()));
    EXPECT_EQ(read.GetZoomRect().right, 3000);
    EXPECT_EQ(read.GetOptimalZoomRect().left, -5);
    EXPECT_EQ(read.GetRelocation().x, -9);
    EXPECT_EQ(read.GetDisplayedAxes().x, 0);  // only its own writer stores it
    EXPECT_EQ(read.GetSavedTimer(), 12345);
    EXPECT_EQ(read.GetCurrentPage(), 0);
    // The width follows from machine 40, which was read from the file, not from a key of its own.
    EXPECT_EQ(read.GetMachineFieldWidth(), 48000);
    EXPECT_EQ(read.GetMachineFieldHeight(), 10000);  // rotary: 2540 / 0.254
    uint64_t offset = 0;
    EXPECT_EQ(read.GetPageOffset(offset, 1), 0u);
    EXPECT_EQ(offset, 4096u);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        PenParam written{}, back{}, used{}, usedBefore{};
        // The raw values leave the adjustment out. If the writer stored adjusted pens, pen 0 would
        // come back with power 960 instead of 800.
        job.GetPenParamRaw(n, written);
        read.GetPenParamRaw(n, back);
        EXPECT_TRUE(SamePen(back, written)) << "pen " << n;
        read.GetPenParam(n, used);
        job.GetPenParam(n, usedBefore);
        EXPECT_TRUE(SamePen(used, usedBefore)) << "pen " << n;
    }
    PenParam black{};
    read.GetPenParam(0, black);
    // The raster adjustment of 200 is in thousandths: 800 x 1200 / 1000 = 960. A second pass would
    // give 1152, which is beyond full power and would end as 1000 with a lower speed.
    EXPECT_EQ(black.power, 960u);  // 800 x 1.2, once
}

// The store rules, as the reader applies them to the values of a file.
TEST_F(PrintJobTest, ReaderKeepsOnlyValuesItsRulesAllow) {
    // Limits are tried from both sides, as with MechTweak, where 30 is kept and 31 is refused. A
    // refused value leaves what the constructor set, which is not 0 for each field: StepsPerInchX
    // stays 1000 and PrintDir stays 'D'. The file holds PrintDir as a character code, 85 for 'U'
    // and 68 for 'D'.
    const struct {
        const char16_t* key;
        const char16_t* value;
        int32_t (PrintJob::*getter)() const;
        int32_t expected;  // the constructor's value when the rule refuses
    } cases[] = {
        {u"MechTweak", u"31", &PrintJob::GetMechTweak, 0},
        {u"MechTweak", u"-30", &PrintJob::GetMechTweak, -30},
        {u"MechTweak", u"30", &PrintJob::GetMechTweak, 30},
        {u"VectorXScale", u"8999", &PrintJob::GetVectorXScale, 0},
        {u"VectorXScale", u"9000", &PrintJob::GetVectorXScale, 9000},
        {u"VectorYScale", u"11000", &PrintJob::GetVectorYScale, 11000},
        {u"VectorYScale", u"11001", &PrintJob::GetVectorYScale, 0},
        {u"PrintDir", u"85", &PrintJob::GetPrintDir, 'U'},
        {u"PrintDir", u"68", &PrintJob::GetPrintDir, 'D'},
        {u"PrintDir", u"0", &PrintJob::GetPrintDir, 'D'},
        {u"Dither", u"3", &PrintJob::GetDither, 0},
        {u"Fixture", u"2", &PrintJob::GetFixture, 2},
        {u"Fixture", u"-1", &PrintJob::GetFixture, 0},
        {u"PrintMode", u"6", &PrintJob::GetPrintMode, 0},
        {u"VectOpt", u"3", &PrintJob::GetVectOpt, 3},
        {u"StepsPerInchX", u"0", &PrintJob::GetStepsPerInchX, 1000},
        {u"StepsPerPixelY", u"4", &PrintJob::GetStepsPerPixelY, 4},
        {u"FieldHeight", u"", &PrintJob::GetFieldHeight, 0},  // a missing key reads as 0
    };
    for (const auto& c : cases) {
        // An empty value in the table means that the key is left out, not that it is written
        // empty.
        if (c.value[0] != 0)
            WriteKeys({{c.key, c.value}});
        else
            WriteKeys({});
        // Built anew for each row; a reused record would show the value of an earlier row where a
        // refusal should show the constructor's.
        PrintJob job(&lock, &host);
        job.ReadInfoFile(InfoFile());
        EXPECT_EQ((job.*c.getter)(), c.expected) << test::Native(c.key) << "=" << test::Native(c.value);
    }
}

// A file value beyond the setter's limits used to be stored as read: -5000
// made the adjusted power negative, a huge unsigned laser power.
TEST_F(PrintJobTest, AdjustmentsReadFromAFileAreClamped) {
    // The material code must not be 0, since without a material no pen is adjusted and the power
    // below would stay 800.
    WriteKeys({{u"MaterialCode", u"7"},
               {u"RastMarkingAdj", u"-5000"},
               {u"VectCuttingAdj", u"5000"},
               {u"VectMarkingAdj", u"-501"},
               {u"MaxZMils", u"100"},
               {u"PenParam0", u"0 0 0 800 500 400 0 0 0 0"}});
    PrintJob job(&lock, &host);
    job.ReadInfoFile(InfoFile());
    EXPECT_EQ(job.GetAdjustment(JobAdjustment::RastMarking), -500);
    EXPECT_EQ(job.GetAdjustment(JobAdjustment::VectCutting), 500);
    EXPECT_EQ(job.GetAdjustment(JobAdjustment::VectMarking), -500);
    PenParam pen{};
    job.GetPenParam(0, pen);
    // -5000 was limited to -500, so the stored power of 800 is halved. The speed of 400 is the
    // stored one: a power that is lowered leaves it alone.
    EXPECT_EQ(pen.power, 400u);
    EXPECT_EQ(pen.speed, 400u);
}

TEST(PrintJobAdjustment, ScalesPowerOrSlowsThePenDown) {
    // The power becomes power x (1000 + adjustment) / 1000, rounded: 500 at 200 gives 600. A
    // result above 1000 is cut to 1000 and the speed is lowered in the same proportion: 800 at 500
    // gives 1200, so 700 becomes 583.
    const struct {
        int32_t materialCode;
        uint32_t pen;
        int32_t adjustment;
        uint32_t power, speed;
        uint32_t expectedPower, expectedSpeed;
    } cases[] = {
        {0, 0, 200, 500, 700, 500, 700},   // no material: unchanged
        {5, 0, 200, 500, 700, 600, 700},   // black: raster marking
        {5, 1, -100, 500, 700, 450, 700},  // red: vector cutting
        {5, 4, 100, 333, 700, 366, 700},   // blue: vector marking, 366.3 rounds down
        {5, 0, 500, 800, 700, 1000, 583},  // beyond full power: 700 x 1000 / 1200
        {5, 0, -500, 1, 700, 1, 700},      // 0.5 rounds away from zero
        {5, 2, 500, 800, 700, 800, 700},   // pens 2, 3, 5, 6 and 7 are never adjusted
        {5, 3, 500, 800, 700, 800, 700},  {5, 5, 500, 800, 700, 800, 700},
        {5, 6, 500, 800, 700, 800, 700},  {5, 7, 500, 800, 700, 800, 700},
    };
    for (const auto& c : cases) {
        CriticalSection lock;
        PrintJob job(&lock);
        job.SetMaterialCode(c.materialCode);
        // One value goes into all three adjustments, so a row shows whether its pen is adjusted
        // and by how much, not which of the three was taken.
        for (JobAdjustment which :
             {JobAdjustment::RastMarking, JobAdjustment::VectCutting, JobAdjustment::VectMarking})
            job.SetAdjustment(which, c.adjustment);
        // Copies, because ApplyAdjustment changes both arguments in place.
        uint32_t power = c.power, speed = c.speed;
        job.ApplyAdjustment(power, speed, c.pen);
        EXPECT_EQ(power, c.expectedPower) << "pen " << c.pen << " adjustment " << c.adjustment;
        EXPECT_EQ(speed, c.expectedSpeed) << "pen " << c.pen << " adjustment " << c.adjustment;
    }
}

TEST(PrintJobPens, StoresOnlyPensInsideTheirRanges) {
    CriticalSection lock;
    PrintJob job(&lock);
    // The limit for z comes from the job, not from a constant: with 100 set here, 100 is stored
    // and 101 refused.
    job.SetMaxZMils(100);
    // Speed, power, rate, z and index sit exactly on their upper limits, so this pen also proves
    // that the limits themselves are allowed.
    const PenParam good = Pen(1000, 1000, 1000, 100, 7);
    const struct {
        uint32_t PenParam::*word;
        uint32_t value;
    } broken[] = {
        {&PenParam::speed, 1001},        {&PenParam::power, 1001},
        {&PenParam::rate, 1001},         {&PenParam::z, 101},
        {&PenParam::colorIndex, 8},      {&PenParam::mode, 4},
        {&PenParam::airAssist, 0x30000}, {&PenParam::commandByte, 3},
    };
    for (const auto& b : broken) {
        // Each row spoils one word of a valid pen, so a refusal can only come from that word.
        PenParam pen = good;
        pen.*b.word = b.value;
        EXPECT_FALSE(job.SetPenParam(2, pen)) << b.value;
    }
    EXPECT_TRUE(job.SetPenParam(2, good));
    // Pens are numbered 0 to 7; the pen itself is valid, so the number alone is refused.
    EXPECT_FALSE(job.SetPenParam(8, good));
    PenParam out{};
    job.GetPenParamRaw(2, out);
    EXPECT_TRUE(SamePen(out, good));
    EXPECT_EQ(PrintJob::GetPenColor(7), 0x0086FFu);
    // A color number past the last pen gives 0 instead of reading beyond the table.
    EXPECT_EQ(PrintJob::GetPenColor(8), 0u);
}

// With page 2 current the single-key writers use the page forms and leave
// the plain keys alone.
TEST_F(PrintJobTest, SingleKeyWritersUseThePageFormsOfTheCurrentPage) {
    PrintJob job(&lock, &host);
    auto* first = new JobPage(1);
    first->SetNext(new JobPage(2));
    job.SetPageList(first);
    // Writes the plain keys first, all zero here, so that the checks below can tell whether a
    // later single-key write touched them.
    job.WriteInfoFile(InfoFile());
    int32_t page = 0;
    ASSERT_TRUE(job.StepPage(kLastPage, page));
    ASSERT_EQ(page, 2);
    // The setters work on the current page as well, so the step to page 2 has to come before them.
    job.SetTimer(4321);
    job.SetZoomRect({1, 2, 3, 4});
    job.SetRelocation({5, 6});
    job.SaveTimer(InfoFile());
    job.SaveZoomRect(InfoFile());
    job.SaveRelocation(InfoFile());
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"Timer2"), u"4321");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"rcZoom2"), u"1 2 3 4");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"Relocation2"), u"5 6");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"Timer"), u"0");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"rcZoom"), u"0 0 0 0");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"Relocation"), u"0 0");
    EXPECT_EQ(job.GetSavedTimer(), 0);  // only the plain form sets it
}

// "PageCount" and "CurrentPage" are only as good as the page list the file
// holds.
TEST_F(PrintJobTest, PageCountAndCurrentPageStayWithinTheListRead) {
    // The file names offsets for two pages in each row. With a count of 3 the pages are 0 to 2: a
    // current page of 2 is kept, while 7 and -1 become 0. A negative count becomes 0, and with a
    // count of 1 page 1 does not exist.
    const struct {
        const char16_t* pageCount;
        const char16_t* currentPage;
        int32_t expectedCount;
        int32_t expectedCurrent;
    } cases[] = {
        {u"3", u"2", 3, 2}, {u"3", u"7", 3, 0}, {u"3", u"-1", 3, 0}, {u"-4", u"2", 0, 0}, {u"1", u"1", 1, 0},
    };
    for (const auto& c : cases) {
        WriteKeys({{u"PageCount", c.pageCount},
                   {u"CurrentPage", c.currentPage},
                   {u"PageOffset1", u"0x100"},
                   {u"PageOffset2", u"0x200"}});
        PrintJob job(&lock, &host);
        job.ReadInfoFile(InfoFile());
        EXPECT_EQ(job.GetPageCount(), c.expectedCount) << test::Native(c.pageCount);
        EXPECT_EQ(job.GetCurrentPage(), c.expectedCurrent) << test::Native(c.currentPage);
    }
}

// Two threads writing one record's info file at once: one whole file after
// the other, never keys of both interleaved.
TEST_F(PrintJobTest, ConcurrentWholeWritesDoNotInterleave) {
    PrintJob job(&lock, &host);
    job.SetJobName(u"both");
    // Guards only the list of writers. It must not depend on the record's own locking, which is
    // what the test examines.
    CriticalSection seenLock;
    std::vector<int> writers;
    // The hook runs on the thread that writes the key, so it finds that thread's own number here.
    // Being static, the variable needs no capture, which would not give each thread its own copy.
    static thread_local int writer = 0;
    files.beforeWrite = [&](const std::u16string&, std::u16string_view) {
        {
            ScopedLock hold(seenLock);
            writers.push_back(writer);
        }
        // Offers the other thread a turn after each key, with seenLock already released. Without
        // it one write could finish before the other begins, and the test would show little.
        std::this_thread::yield();
    };
    {
        // The test counts on both threads being joined at the end of this block: the list is read
        // afterwards without the lock.
        Thread a([&] {
            writer = 1;
            job.WriteInfoFile(InfoFile());
        });
        Thread b([&] {
            writer = 2;
            job.WriteInfoFile(InfoFile());
        });
    }
    ASSERT_FALSE(writers.empty());
    // Both threads write the same record and so the same number of keys; the total is even, and
    // each half must belong to one writer. With three keys each, 1 1 1 2 2 2 passes and 1 1 2 1 2
    // 2 fails. Which thread comes first does not matter.
    ASSERT_EQ(writers.size() % 2, 0u);
    const size_t half = writers.size() / 2;
    EXPECT_TRUE(
        std::all_of(writers.begin(), writers.begin() + half, [&](auto id) { return id == writers[0]; }));
    EXPECT_TRUE(
        std::all_of(writers.begin() + half, writers.end(), [&](auto id) { return id == writers[half]; }));
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"JobName"), u"both");
    EXPECT_EQ(files.Key(u"~KLV000.DAT", u"PenParam7"), u"0 0 0 0 0 0 0 0 0 0");
}

TEST(PrintJobPages, StepsThumbnailsAndStates) {
    CriticalSection lock;
    PrintJob job(&lock);
    job.SetPrintFile(u"C:\\Q\\~AB.TMP");
    // Starts at a value that is no page, to show that StepPage reports the current page even when
    // it returns false.
    int32_t page = -1;
    EXPECT_FALSE(job.StepPage(kNextPage, page));  // one page: nothing moves
    EXPECT_EQ(page, 0);
    auto* first = new JobPage(1);
    JobPage* node = first;
    // Nodes 1 to 4 follow page 0, which makes five pages.
    for (int32_t n = 2; n <= 4; ++n) {
        node->SetNext(new JobPage(n));
        node = node->GetNext();
    }
    job.SetPageList(first);
    EXPECT_EQ(job.GetPageCount(), 5);
    EXPECT_FALSE(job.StepPage(kPreviousPage, page));
    EXPECT_TRUE(job.StepPage(kLastPage, page));
    EXPECT_EQ(page, 4);
    EXPECT_FALSE(job.StepPage(kNextPage, page));
    EXPECT_EQ(job.GetThumbnailName(0), u"C:\\Q\\~AB.TMP.BMP");
    EXPECT_EQ(job.GetThumbnailName(12), u"C:\\Q\\~AB.TMP_12.BMP");
    // A negative number means the current page, which is 4 after the step to the last one. Page 0
    // has no number in its file name.
    EXPECT_EQ(job.GetThumbnailName(-1), u"C:\\Q\\~AB.TMP_4.BMP");
    // Becoming active records the current page, 4, as the page of the state; the step to page 0
    // that follows must not change it.
    job.SetState(kJobActive);
    job.StepPage(kFirstPage, page);
    job.SetState(kJobStopped);  // stopping keeps the page of the run
    EXPECT_EQ(job.GetStatePage(), 4);
    job.SetState(kJobIdle);
    EXPECT_EQ(job.GetStatePage(), 0);
}

TEST(PrintJobDisplay, TransformsBetweenPageAndWindow) {
    CriticalSection lock;
    PrintJob job(&lock);
    job.SetStepsPerPixelX(2);
    // The rectangles are left, top, right, bottom: 4000 page units over 400 window pixels and 2000
    // over 200 give a scale of 10 both ways.
    EXPECT_EQ(job.SetDisplayTransform({1000, 2000, 5000, 4000}, {10, 20, 410, 220}, {8000, 19880}), 2);
    const DisplayTransform& t = job.GetDisplayTransform();
    EXPECT_DOUBLE_EQ(t.XScale(), 10.0);
    EXPECT_DOUBLE_EQ(t.YScale(), 10.0);
    EXPECT_DOUBLE_EQ(t.RasterPixelsPerScreenPixel(), 0.05);
    EXPECT_EQ(t.ZoomPerMille(), 50);
    EXPECT_EQ(job.PageToWindow(1205, 2995).x, 21);  // 20.5 rounds away from zero
    // (2995 - 2000) / 10 = 99.5, rounded to 100. The result counts from the window rectangle's
    // corner; its top of 20 is not added.
    EXPECT_EQ(job.PageToWindow(1205, 2995).y, 100);
    // Here a distance is converted, not a position: it is multiplied by the scale, no origin is
    // added, and negative values are allowed.
    EXPECT_EQ(job.WindowToPage(3, -4).x, 30);
    EXPECT_EQ(job.WindowToPage(3, -4).y, -40);
    // The window covers y from 20 to 220, so 19 and 221 lie just outside and give -1. Inside, 120
    // gives 2000 + (120 - 20) x 10 = 3000.
    EXPECT_EQ(job.WindowYToPageY(19), -1);
    EXPECT_EQ(job.WindowYToPageY(221), -1);
    EXPECT_EQ(job.WindowYToPageY(120), 3000);
    job.SetFixture(kFixtureRotary);  // rotary: scaled, never out of range
    // The transform is set again after the fixture has changed, before any rotary result is read.
    job.SetDisplayTransform({1000, 2000, 5000, 4000}, {10, 20, 410, 220}, {8000, 9940});
    EXPECT_EQ(job.WindowToPage(0, 7).y, 35);
    // 300 is below the window's bottom edge of 220, where the call gave -1 before the change of
    // fixture.
    EXPECT_EQ(job.WindowYToPageY(300), 3300);
}

TEST(PrintJobMachineField, FollowsTheModelAndTheRotaryFixture) {
    // With the rotary fixture the height comes from the circumference instead of the model: 1000 /
    // 0.254 is 3937, rounded. Id 99 shows the size given to a model without an entry of its own.
    const struct {
        int32_t machineId, fixture, circumference, width, height;
    } cases[] = {
        {13, 0, 0, 12000, 12000},   {22, 0, 0, 12000, 18000}, {25, 0, 0, 32000, 18000},
        {50, 0, 0, 16000, 12000},   {38, 0, 0, 36000, 24000}, {39, 0, 0, 18000, 24000},
        {40, 0, 0, 48000, 24000},   {41, 0, 0, 24000, 24000}, {99, 0, 0, 24000, 12000},
        {12, 1, 1000, 24000, 3937},
    };
    for (const auto& c : cases) {
        // The width depends on the model alone; only the height takes the fixture into account.
        EXPECT_EQ(MachineFieldWidthFor(c.machineId), c.width) << c.machineId;
        EXPECT_EQ(MachineFieldHeightFor(c.machineId, c.fixture, c.circumference), c.height) << c.machineId;
    }
}

}  // namespace
}  // namespace klv
