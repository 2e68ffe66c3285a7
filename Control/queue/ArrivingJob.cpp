/*
 * Turns the header of a job file into the values of a queue record. ReadArrivingJob maps and
 * parses the header through a PJP reader, then stores the page list and calls CopyHeaderValues for
 * the settings, the power table and the pens. The record is written to only after parsing has
 * succeeded.
 */
#include "Control/queue/ArrivingJob.h"

#include "Control/jobs/pages/JobPage.h"

namespace klv {

void CopyHeaderValues(const PJP& reader, PrintJob& job) {
    const JobSettings& s = reader.Settings();
    // Each colour feeds its own adjustment: black RastMarking, blue VectMarking, red VectCutting.
    // A swapped pair would still compile.
    job.SetAdjustment(JobAdjustment::RastMarking, s.intensityBlack);
    job.SetAdjustment(JobAdjustment::VectMarking, s.intensityBlue);
    job.SetAdjustment(JobAdjustment::VectCutting, s.intensityRed);
    job.SetDither(s.ditherType);
    job.SetFixture(s.fixtureType);
    job.SetImageDensity(s.imageDensity);
    job.SetMechTweak(s.mechTweak);
    job.SetPrintDir(s.printDir);
    job.SetPrintMode(s.printMode);
    job.SetVectOpt(s.vectOpt);
    job.SetEnhanceContrast(static_cast<int32_t>(s.enhanceContrast));
    job.SetEnhanceDefinition(static_cast<int32_t>(s.enhanceDefinition));
    job.SetEnhanceDensity(static_cast<int32_t>(s.enhanceDensity));
    job.SetFieldHeight(s.fieldHeight);
    job.SetFieldWidth(s.fieldWidth);
    job.SetFirstColorIndex(reader.Pen().firstPen);
    job.SetFixtureHeight(s.fixtureHeight);
    job.SetMaterialCode(s.materialCode);
    job.SetMaterialThickness(s.materialThickness);
    job.SetMaxSpeed(s.maxSpeed);
    job.SetMaxZMils(s.maxZMils);
    job.SetMinSpeed(s.minSpeed);
    job.SetRotaryCircumf(s.rotorCircumference);
    job.SetRotaryFactor(s.rotaryFactor);
    job.SetStepsPerInchX(s.spiX);
    job.SetStepsPerInchY(s.spiY);
    job.SetStepsPerPixelX(s.stepDpi);
    job.SetStepsPerPixelY(s.stepLpi);
    job.SetVectorXScale(s.vectScaleX);
    job.SetVectorYScale(s.vectScaleY);
    job.SetColorInverted(s.invertColor);
    job.SetDualHead(s.dualHead);
    job.SetEnhanced(s.rasterEnhanced);
    // Derived from the material code: 0 gives false, 12 gives true.
    job.SetFromMaterial(s.materialCode != 0);
    job.SetPageMirrored(s.mirrorPage);
    job.SetTwinbeam(s.twinbeam);
    job.SetTexturize(s.texturize);
    job.SetUseZPos(s.useZPos);
    job.SetShoulder(reader.Shoulder());
    // Converted value by value into a local array, as the record is given the whole table in one
    // call.
    uint32_t table[kPowerTable3DValues];
    for (int i = 0; i < kPowerTable3DValues; ++i) table[i] = static_cast<uint32_t>(reader.PowerThreeDee()[i]);
    job.SetPowerTable3D(table);
    job.SetJobName(reader.JobName());
    job.SetMachineID(s.machineId);
    // Runs after the field sizes and the machine id are set, so they are already in the record.
    job.UpdateMachineField();
    // The loop index is both the pen's position and its colour index: pen 3 gets colorIndex 3.
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        const PenSettings pen = reader.GetPen(n);
        PenParam param{};
        param.speed = pen.Speed;
        param.power = static_cast<uint32_t>(pen.Power);
        param.rate = static_cast<uint32_t>(pen.Rate);
        param.z = static_cast<uint32_t>(pen.ZDisp);
        param.colorIndex = n;
        param.mode = static_cast<uint32_t>(pen.Mode);
        param.modeNormal = static_cast<uint32_t>(pen.ModeNormal);
        param.modeSpecial = static_cast<uint32_t>(pen.ModeSpecial);
        param.airAssist = static_cast<uint32_t>(pen.AirAssist);
        param.commandByte = static_cast<uint32_t>(pen.Laser);
        job.SetPenParam(n, param);
    }
}

bool ReadArrivingJob(const std::string& narrowName, PrintJob& job) {
    PJP reader(narrowName, nullptr, 0);
    if (!reader.MapJobFile(kArrivingHeaderBytes, 0)) return false;
    // The result is kept until after the unmapping, so that the file is released on failure too.
    const bool parsed = reader.ParseHeader();
    reader.UnmapJobFile();
    if (!parsed) return false;
    // Called after the unmapping, so it cannot count on the header window still being mapped.
    job.SetPageList(reader.PaginateMetaFile());
    CopyHeaderValues(reader, job);
    return true;
}

}  // namespace klv
