/*
 * Checks the round trip between a print job and the settings block handed to the settings library.
 * A fixture gives one job a distinctive value in nearly every setting, builds a block from it and
 * compares the fields; other tests edit a block and apply it back to the job. Values that belong
 * to the panel and not to the job come back as requests. The last test covers finding the job
 * again in the queue, by which a commit reaches the job its block was built from.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Control/panel/view/PrinterSettingsBlock.h"
#include "Control/queue/tests/QueueFixture.h"

namespace klv {
namespace {

// Several values grow with n at different rates, so a pen stored under the wrong number or a
// swapped field shows. Pen(2), for example, is 102, 220, 302, 80, 2, 2, 1, 2, 7, 2.
PenParam Pen(uint32_t n) {
    return PenParam{100 + n, 200 + 10 * n, 300 + n, 40 * n, n, n % 4, 1, 2, 7, n % 3};
}

// Compares raw bytes, so it holds only while both pen types have the same size, field order and
// field widths.
bool SamePen(const PrinterSettingsPen& a, const PenParam& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class SettingsBlock : public ::testing::Test {
protected:
    // The job keeps using the lock it is given here, so the lock is declared before the job: it is
    // built first and destroyed last.
    SettingsBlock() : job(&lock) {
        job.SetMaxZMils(8000);
        for (uint32_t n = 0; n < kPenCountPerJob; ++n) job.SetPenParam(n, Pen(n));
        job.SetMachineID(61);
        job.SetFixture(kFixtureRotary);
        job.SetMechTweak(-7);
        job.SetPrintMode(3);
        job.SetPrintDir(kPrintDirUp);
        job.SetDither(2);
        job.SetVectOpt(3);
        job.SetImageDensity('4');
        job.SetAdjustment(JobAdjustment::RastMarking, 120);
        job.SetAdjustment(JobAdjustment::VectMarking, -40);
        job.SetAdjustment(JobAdjustment::VectCutting, 300);
        job.SetFieldWidth(6096);
        job.SetFieldHeight(3048);
        job.SetFixtureHeight(250);
        job.SetMaterialThickness(125);
        job.SetMaxSpeed(10000);
        job.SetMinSpeed(28);
        job.SetEnhanceContrast(5);
        job.SetEnhanceDefinition(6);
        job.SetEnhanceDensity(7);
        job.SetVectorXScale(10100);
        job.SetVectorYScale(9900);
        job.SetRotaryCircumf(12370);
        job.SetRotaryFactor(10500);
        job.SetFromMaterial(1);
        job.SetUseZPos(1);
        job.SetEnhanced(1);
        job.SetTexturize(1);
        job.SetTwinbeam(1);
        uint32_t table[kPowerTable3DValues];
        // Falls by 10 per entry from 1000, so each entry is different; entry 15 is 1000 - 150 =
        // 850, which the block test looks up.
        for (int i = 0; i < kPowerTable3DValues; ++i) table[i] = 1000 - 10 * i;
        job.SetPowerTable3D(table);
        ShoulderSettings shoulder{};
        LoadShoulderProfile(&shoulder, 2);
        job.SetShoulder(shoulder);
    }
    PrinterSettings Build() {
        PrinterSettings block;
        // Filled with a non-zero pattern first, so a field that the build leaves untouched shows
        // up as garbage instead of passing as 0.
        std::memset(&block, 0xA5, sizeof block);
        // Language 3 and metric units are the panel's own state, not the job's, and are expected
        // back in Language and MetricPage.
        BuildPrinterSettings(job, PanelSettingsState{3, true}, kPrinterSettingsVersion, u"plaque", block);
        return block;
    }
    CriticalSection lock;
    PrintJob job;
};

TEST_F(SettingsBlock, CarriesTheJobsValues) {
    // The material code decides the opening page: 0 gives the advanced page, 812 in the next test
    // gives the materials page.
    job.SetMaterialCode(0);
    const PrinterSettings b = Build();
    EXPECT_EQ(b.Size, 1776u);
    EXPECT_EQ(b.CurrentPage, kSettingsPageAdvanced) << "no material: the advanced page";
    EXPECT_EQ(b.DriverMode, 0u);
    EXPECT_EQ(b.MachineID, 61u);
    EXPECT_EQ(b.FixtureType, 1u);
    EXPECT_EQ(b.MechTweak, -7);
    EXPECT_EQ(b.PrintMode, 3u);
    EXPECT_EQ(b.PrintDir, uint32_t('U'));
    EXPECT_EQ(b.DitherType, 2u);
    EXPECT_EQ(b.VectorOptimizer, 3u);
    EXPECT_EQ(b.ImageDensity, uint32_t('4'));
    EXPECT_EQ(b.Language, 3u);
    EXPECT_EQ(b.MetricPage, 1u);
    EXPECT_EQ(b.RastMarkingAdj, 120);
    EXPECT_EQ(b.VectMarkingAdj, -40);
    EXPECT_EQ(b.VectCuttingAdj, 300);
    EXPECT_EQ(b.PageHeight, 6096u) << "the job's FieldWidth";
    EXPECT_EQ(b.PageWidth, 3048u) << "the job's FieldHeight";
    EXPECT_EQ(b.FieldWidthMils, uint32_t(job.GetMachineFieldWidth()));  // 1000 steps per inch: steps are mils
    EXPECT_EQ(b.FieldHeightMils, uint32_t(job.GetMachineFieldHeight()));
    EXPECT_EQ(b.CustomHeightMils, 250u);
    EXPECT_EQ(b.MaterialThickness, 125u);
    EXPECT_EQ(b.MaxSpeed, 10000u);
    EXPECT_EQ(b.MinSpeed, 28u);
    EXPECT_EQ(b.MaxZMils, 8000u);
    EXPECT_EQ(b.Contrast, 5);
    EXPECT_EQ(b.Definition, 6);
    EXPECT_EQ(b.Density, 7);
    EXPECT_EQ(b.VectorXScale, 10100u);
    EXPECT_EQ(b.VectorYScale, 9900u);
    EXPECT_EQ(b.RotorCircumference, 12370u);
    EXPECT_EQ(b.RotaryFactor, 10500u);
    EXPECT_EQ(b.FromMaterial, 1u);
    EXPECT_EQ(b.SendZPos, 1u);
    EXPECT_EQ(b.Enhanced, 1u);
    EXPECT_EQ(b.Texture, 1u);
    EXPECT_EQ(b.Twinbeam, 1u);
    EXPECT_EQ(b.ThreeDPwrCalib[15], 850u);
    EXPECT_EQ(std::memcmp(&b.Shoulder, &job.GetShoulder(), sizeof b.Shoulder), 0);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) EXPECT_TRUE(SamePen(b.Pens[n], Pen(n))) << "pen " << n;

    // What the control panel never sets is 0, not what the memory held.
    EXPECT_EQ(b.RasterDir, 0u);
    EXPECT_EQ(b.RasterOptimizer, 0u);
    EXPECT_EQ(b.LLTweak, 0);
    EXPECT_EQ(b.FilterUtil, 0u);
    EXPECT_EQ(b.ReductionWidth, 0u);
    for (int32_t d : b.Deflections) EXPECT_EQ(d, 0);
    EXPECT_EQ(b.LaserPowerRatioTop, 0u);
    EXPECT_EQ(b.LaserPowerRatioBottom, 0u);
    EXPECT_EQ(b.LinearDeviationSteps, 0.0);
    for (uint32_t flag : {b.Mirror, b.InvertColor, b.DualHeadInstalled, b.Compress, b.LinearizePolylines,
                          b.SavePreviewBitmaps, b.SaveBandBitmaps, b.JobDataLogging, b.IgnoreLineThickness})
        EXPECT_EQ(flag, 0u);
}

// With a material the library opens on its materials page, and the pens go
// as the job holds them, without the material's power adjustment.
TEST_F(SettingsBlock, AMaterialJobOpensTheMaterialsPageWithRawPens) {
    // With a material set, GetPenParam returns the power with the job's adjustment applied, while
    // the block must carry the stored pens.
    job.SetMaterialCode(812);
    PenParam adjusted;
    job.GetPenParam(0, adjusted);
    // If adjusted and stored power were equal, the pen comparison below could not tell which of
    // the two the block holds, so the test stops here.
    ASSERT_NE(adjusted.power, Pen(0).power) << "the fixture's adjustment must show on pen 0";
    const PrinterSettings b = Build();
    EXPECT_EQ(b.CurrentPage, kSettingsPageMaterials);
    EXPECT_EQ(b.MaterialCode, 812u);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) EXPECT_TRUE(SamePen(b.Pens[n], Pen(n))) << "pen " << n;
}

// The block starts as a copy of the job, so only the fields edited here differ. A refused pen
// stays as it was without holding back the other pens or the other settings.
TEST_F(SettingsBlock, ACommitChangesTheJob) {
    PrinterSettings b = Build();
    b.Pens[0].Power = 777;
    b.Pens[2].Power = 1001;  // out of range: pen 2 stays
    b.Pens[5].ZDisp = 9000;  // past MaxZMils: pen 5 stays
    b.Enhanced = 0;
    b.Contrast = -3;
    b.Definition = 9;
    b.Density = 11;
    b.CustomHeightMils = 400;
    b.MaterialCode = 99;
    b.MaterialThickness = 60;
    b.Texture = 0;
    b.SendZPos = 0;
    // Language, units and opening page are not job settings. Applying the block returns them in
    // the requests, for the caller to act on.
    b.Language = 5;
    b.MetricPage = 0;
    b.CurrentPage = 0;
    const CommitRequests requests = ApplyPrinterSettings(b, job);

    PenParam pen;
    // Read raw because the job now has material 99, and the adjusted power need not equal the 777
    // that was committed.
    job.GetPenParamRaw(0, pen);
    EXPECT_EQ(pen.power, 777u);
    job.GetPenParamRaw(2, pen);
    EXPECT_EQ(pen.power, Pen(2).power);
    job.GetPenParamRaw(5, pen);
    EXPECT_EQ(pen.z, Pen(5).z);
    EXPECT_EQ(job.GetEnhanced(), 0);
    EXPECT_EQ(job.GetEnhanceContrast(), -3);
    EXPECT_EQ(job.GetEnhanceDefinition(), 9);
    EXPECT_EQ(job.GetEnhanceDensity(), 11);
    EXPECT_EQ(job.GetFixtureHeight(), 400);
    EXPECT_EQ(job.GetMaterialCode(), 99);
    EXPECT_EQ(job.GetMaterialThickness(), 60);
    EXPECT_EQ(job.GetTexturize(), 0);
    EXPECT_EQ(job.GetUseZPos(), 0);
    EXPECT_EQ(requests.language, 5u);
    EXPECT_FALSE(requests.metric);
    EXPECT_EQ(requests.startPage, 0u);
}

// The two kinds of limit differ: an adjustment past 500 either way is cut to the limit, while a
// tweak past 30 is dropped and the job keeps its old one. In the third round, 31 leaves the tweak
// at the -30 of the round before, yet 501 becomes 500.
TEST_F(SettingsBlock, TweakAndAdjustmentsKeepTheirLimits) {
    struct Case {
        int32_t tweak, expectedTweak, adjustment, expectedAdjustment;
    };
    const Case cases[] = {
        {30, 30, 500, 500}, {-30, -30, -500, -500}, {31, 30, 501, 500}, {-31, -30, -9000, -500}, {0, 0, 0, 0},
    };
    // Starts at the fixture's -7 and then follows the job, since what a refused tweak leaves
    // behind depends on the round before.
    int32_t previous = job.GetMechTweak();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tweak);
        // Built anew each round, so the fields not edited here match the job as the last commit
        // left it.
        PrinterSettings b = Build();
        b.MechTweak = c.tweak;
        b.RastMarkingAdj = b.VectCuttingAdj = b.VectMarkingAdj = c.adjustment;
        ApplyPrinterSettings(b, job);
        const bool inside = c.tweak >= -30 && c.tweak <= 30;
        EXPECT_EQ(job.GetMechTweak(), inside ? c.tweak : previous) << "a tweak outside -30..30 is not taken";
        previous = job.GetMechTweak();
        for (JobAdjustment a :
             {JobAdjustment::RastMarking, JobAdjustment::VectCutting, JobAdjustment::VectMarking})
            EXPECT_EQ(job.GetAdjustment(a), c.expectedAdjustment);
    }
}

// The commit goes to the job the block was built from, wherever it is now,
// and to none once it has gone.
class SettingsBlockSourceTest : public test::QueueFixture {};

TEST_F(SettingsBlockSourceTest, FindsTheJobItWasBuiltFromUntilItIsDeleted) {
    auto queue = QueueOf(3);
    // Held to the end of the test, so the queue cannot change between taking a job pointer and
    // searching for it.
    ScopedLock hold(queue->Lock());
    queue->Select(1);
    PrintJob* built = queue->GetSelectedJob();
    // Remembers the job by its address, spool file and name, taken while it was selected.
    const SettingsBlockSource source{built, built->GetPrintFile(), built->GetJobName()};
    queue->Select(2);  // the operator picks another job meanwhile

    // 99 is no index in a queue of three, so the 1 expected below must have been written by the
    // search.
    uint32_t position = 99;
    EXPECT_EQ(FindSourceJob(*queue, source, position), built);
    EXPECT_EQ(position, 1u);

    ASSERT_TRUE(queue->DeleteJob(1));
    // The source still holds the deleted job's address. The search has to compare that address
    // with the jobs in the queue and must not read through it.
    EXPECT_EQ(FindSourceJob(*queue, source, position), nullptr);

    // Another record under the same address but another spool file is not it.
    PrintJob* other = queue->GetJobAt(0);
    // An address can be used again for a new job after a delete, so a matching address is not
    // enough: the spool file must match as well.
    const SettingsBlockSource stale{other, u"gone.emf", u""};
    EXPECT_EQ(FindSourceJob(*queue, stale, position), nullptr);
}

}  // namespace
}  // namespace klv
