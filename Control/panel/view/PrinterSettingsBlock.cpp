/*
 * Carries a queued job's settings into the flat block the settings library works on, and carries a
 * committed block back into a job. BuildPrinterSettings fills the block, FindSourceJob later looks
 * up the job it came from, and ApplyPrinterSettings writes part of the block back and returns the
 * values that belong to the panel. Nothing is kept here between the calls: the caller's
 * SettingsBlockSource is what links a block to its job.
 */
#include "Control/panel/view/PrinterSettingsBlock.h"

#include <cstring>

#include "Control/queue/JobQueue.h"
#include "Control/queue/PrintJob.h"

namespace klv {
namespace {

// Pens cross by memcpy in both directions, so a size difference would overrun one side. Size is
// all this checks; the order of the fields has to be kept in step by hand.
static_assert(sizeof(PenParam) == sizeof(PrinterSettingsPen),
              "a job's pen crosses into the block word for word");
// A single loop index runs over the job's pens and block.Pens, so the two counts must agree.
static_assert(kPenCountPerJob == kPrinterSettingsPens);
// The table is copied with the size of the block's array, so the job's table must hold at least
// that many values.
static_assert(kPowerTable3DValues == kPrinterSettingsPowerCalibration);

constexpr int64_t kMilsPerInch = 1000;

// The block's fields are unsigned words, so a negative value crosses as its bit pattern: -1
// becomes 0xFFFFFFFF, and Signed turns it back into -1.
uint32_t Word(int32_t value) { return static_cast<uint32_t>(value); }
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

// A field extent in steps as mils; a job without its steps per inch reads as
// one step per mil.
uint32_t StepsToMils(int32_t steps, int32_t stepsPerInch) {
    // This also keeps a zero out of the division below.
    if (stepsPerInch <= 0) return Word(steps);
    // The product is taken in 64 bits because steps times 1000 leaves the 32-bit range from about
    // 2.1 million steps on. At 500 steps per inch, 12000 steps give 12000 * 1000 / 500 = 24000
    // mils; a fraction is cut off.
    return static_cast<uint32_t>(static_cast<int64_t>(steps) * kMilsPerInch / stepsPerInch);
}

}  // namespace

void BuildPrinterSettings(const PrintJob& job, const PanelSettingsState& panel, const char16_t* version,
                          const char16_t* jobName, PrinterSettings& block) {
    std::memset(&block, 0, sizeof block);  // every field the job does not fill is 0
    block.Size = kPrinterSettingsSize;
    block.Version = PrinterSettingsTextField(version);
    block.JobName = PrinterSettingsTextField(jobName);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        // Zeroed first, so whatever GetPenParamRaw might leave unwritten goes into the block as 0
        // and not as stack contents.
        PenParam pen{};
        job.GetPenParamRaw(n, pen);
        std::memcpy(&block.Pens[n], &pen, sizeof pen);
    }
    block.Shoulder = job.GetShoulder();
    std::memcpy(block.ThreeDPwrCalib, job.GetPowerTable3D(), sizeof block.ThreeDPwrCalib);

    const int32_t materialCode = job.GetMaterialCode();
    // Code 0 means the job names no material, so the sheet opens on the advanced page; a job with
    // a material opens on the materials page.
    block.CurrentPage = materialCode == 0 ? kSettingsPageAdvanced : kSettingsPageMaterials;
    block.MachineID = Word(job.GetMachineID());
    block.FixtureType = Word(job.GetFixture());
    block.MechTweak = job.GetMechTweak();
    block.PrintMode = Word(job.GetPrintMode());
    block.PrintDir = Word(job.GetPrintDir());
    block.DitherType = Word(job.GetDither());
    block.VectorOptimizer = Word(job.GetVectOpt());
    block.ImageDensity = Word(job.GetImageDensity());
    block.Language = panel.language;
    block.MetricPage = panel.metric ? 1 : 0;
    block.RastMarkingAdj = job.GetAdjustment(JobAdjustment::RastMarking);
    block.VectMarkingAdj = job.GetAdjustment(JobAdjustment::VectMarking);
    block.VectCuttingAdj = job.GetAdjustment(JobAdjustment::VectCutting);
    // Height goes with the Y resolution and width with the X resolution, since the two may differ.
    // Unlike the page size below, these two are not turned.
    block.FieldHeightMils = StepsToMils(job.GetMachineFieldHeight(), job.GetStepsPerInchY());
    block.FieldWidthMils = StepsToMils(job.GetMachineFieldWidth(), job.GetStepsPerInchX());
    // The block's page is the job's field turned: its height is the field's width.
    block.PageHeight = Word(job.GetFieldWidth());
    // A job field 24000 wide and 12000 high gives PageHeight 24000 and PageWidth 12000.
    block.PageWidth = Word(job.GetFieldHeight());
    block.MaterialCode = Word(materialCode);
    block.CustomHeightMils = Word(job.GetFixtureHeight());
    block.MaterialThickness = Word(job.GetMaterialThickness());
    block.MaxSpeed = Word(job.GetMaxSpeed());
    block.MinSpeed = Word(job.GetMinSpeed());
    block.MaxZMils = Word(job.GetMaxZMils());
    block.Contrast = job.GetEnhanceContrast();
    block.Definition = job.GetEnhanceDefinition();
    block.Density = job.GetEnhanceDensity();
    block.VectorXScale = Word(job.GetVectorXScale());
    block.VectorYScale = Word(job.GetVectorYScale());
    block.RotorCircumference = Word(job.GetRotaryCircumf());
    block.RotaryFactor = Word(job.GetRotaryFactor());
    block.FromMaterial = Word(job.GetFromMaterial());
    block.SendZPos = Word(job.GetUseZPos());
    block.Enhanced = Word(job.GetEnhanced());
    block.Texture = Word(job.GetTexturize());
    block.Twinbeam = Word(job.GetTwinbeam());
    block.DriverMode = kSettingsCallerControlPanel;
}

PrintJob* FindSourceJob(JobQueue& queue, const SettingsBlockSource& source, uint32_t& position) {
    const uint32_t count = queue.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        PrintJob* job = queue.GetJobAt(i);
        // The order of the tests matters: the print file is read from the record the queue has
        // just returned, and source.record is only compared, as it may point to a deleted job. The
        // address alone is not enough, because a new record can be given the same one.
        if (job == source.record && job->GetPrintFile() == source.printFile) {
            position = i;
            return job;
        }
    }
    // The position is left as the caller set it, so it means something only with a non-null
    // result.
    return nullptr;
}

// Takes back only part of what BuildPrinterSettings wrote: speeds, field and page sizes, print
// mode, shoulder and others in the block are ignored. Limits are left to the job's setters, and
// the result does not tell whether one of them turned a value down.
CommitRequests ApplyPrinterSettings(const PrinterSettings& block, PrintJob& job) {
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        PenParam pen;
        std::memcpy(&pen, &block.Pens[n], sizeof pen);
        job.SetPenParam(n, pen);
    }
    job.SetEnhanced(Signed(block.Enhanced));
    job.SetEnhanceContrast(block.Contrast);
    job.SetEnhanceDefinition(block.Definition);
    job.SetEnhanceDensity(block.Density);
    job.SetFixtureHeight(Signed(block.CustomHeightMils));
    job.SetMaterialCode(Signed(block.MaterialCode));
    job.SetMaterialThickness(Signed(block.MaterialThickness));
    job.SetMechTweak(block.MechTweak);
    job.SetAdjustment(JobAdjustment::RastMarking, block.RastMarkingAdj);
    job.SetAdjustment(JobAdjustment::VectCutting, block.VectCuttingAdj);
    job.SetAdjustment(JobAdjustment::VectMarking, block.VectMarkingAdj);
    job.SetTexturize(Signed(block.Texture));
    job.SetUseZPos(Signed(block.SendZPos));
    CommitRequests requests;
    // Language, units and start page are settings of the panel, not of the job, so they go back to
    // the caller to be carried out.
    requests.language = block.Language;
    requests.metric = block.MetricPage != 0;
    requests.startPage = block.CurrentPage;
    return requests;
}

}  // namespace klv
