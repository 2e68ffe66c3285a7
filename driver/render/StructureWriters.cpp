/*
 * Writes the frame around a job's drawing data: job header and trailer, page header and trailer,
 * pen settings and pen moves. The engraver's generation picks the form: from 7 on token records go
 * into the spool buffer, below that the work is passed to the render stages as legacy items.
 * Results are combined with &=, so one failed piece makes the whole call return 0 but does not
 * stop the pieces after it. The PDEV remembers the last deflection and the pen position, which
 * lets repeated legacy commands be left out. SpoolJobHeader empties the buffer first, and
 * SpoolJobTrailer flushes it last.
 */
#include "driver/render/StructureWriters.h"

#include <cstdio>
#include <iterator>

#include "common/base/Utf16.h"
#include "common/jobstream/JobStreamWriter.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/RasterOutput.h"
#include "driver/render/RenderStages.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/TokenWriters.h"

namespace klv {
namespace {

int Legacy(PDEV& p, LegacyItem item, int32_t a = 0, int32_t b = 0, const char* text = nullptr) {
    // Without render stages a legacy item counts as failed, not as skipped.
    return p.pStages ? p.pStages->SpoolLegacy(p, item, a, b, text) : 0;
}

void JobLog(PDEV& p, const char* line) {
    if (p.DevMode.JobDataLogging && p.pStages) p.pStages->WriteJobLog(p, line);
}

bool RasterEnhanceMode(const EngraverDevMode& dm) {
    // The Enhanced option counts only in these four print modes. The result decides the page's
    // enhance flag and, on generation 7, whether a pen outside the vector band runs at full power.
    return dm.Enhanced && (dm.PrintMode == 0 || dm.PrintMode == 1 || dm.PrintMode == 4 || dm.PrintMode == 5);
}

// The three generation-5 models that also take the density command.
bool SendsDensityBelowGeneration6(const MachineModel& model) {
    const std::u16string_view name = FieldView(model.Name);
    return EqualsNoCase(name, u"Model 43") || EqualsNoCase(name, u"Model 44") ||
           EqualsNoCase(name, u"Model 45");
}

int SpoolGeneration8Settings(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const MachineModel& m = dm.Model;
    int ok = 1;
    ok &= SpoolDitherTypeToken(p, dm.DitherType);
    ok &= SpoolDualHeadToken(p, dm.DualHeadInstalled);
    ok &= SpoolEnhanceContrastToken(p, static_cast<uint32_t>(dm.Contrast));
    ok &= SpoolEnhanceDefinitionToken(p, static_cast<uint32_t>(dm.Definition));
    ok &= SpoolEnhanceDensityToken(p, static_cast<uint32_t>(dm.Density));
    ok &= SpoolFieldHeightToken(p, static_cast<uint32_t>(dm.dm.dmPaperWidth));
    ok &= SpoolFieldWidthToken(p, static_cast<uint32_t>(dm.dm.dmPaperLength));
    ok &= SpoolIntensityAdjToken(p, dm.RastMarkingAdj, dm.VectMarkingAdj, dm.VectCuttingAdj);
    ok &= SpoolJobNameWToken(p);
    ok &= SpoolMarginEnableToken(p, static_cast<uint32_t>(dm.RasterMargins));
    ok &= SpoolMaterialCodeToken(p, dm.MaterialCode);
    ok &= SpoolMaterialThicknessToken(p, dm.MaterialThickness);
    ok &= SpoolMaxZMilsToken(p, static_cast<uint32_t>(m.MaxZMils));
    ok &= SpoolMinSpeedToken(p, static_cast<uint32_t>(m.MinSpeed));
    ok &= SpoolPensToken(p);
    // Any value other than 'U', zero included, goes out as 'D'.
    ok &= SpoolPrintDirToken(p, dm.PrintDir == 'U' ? 'U' : 'D');
    ok &= SpoolPrintModeToken(p, dm.PrintMode);
    ok &= SpoolRasterEnhancedToken(p, dm.Enhanced);
    ok &= SpoolTwinbeamToken(p, dm.SuperMode);
    ok &= SpoolTexturizeToken(p, dm.Texture);
    ok &= SpoolRotaryFactorToken(p, static_cast<uint32_t>(dm.RotaryFactor));
    ok &= SpoolVectOptToken(p, dm.VectorOptimizer);
    ok &= SpoolVectScaleXToken(p, static_cast<uint32_t>(dm.VectorXScale));
    ok &= SpoolVectScaleYToken(p, static_cast<uint32_t>(dm.VectorYScale));
    ok &= SpoolUseZPosToken(p, dm.SendZPos);
    // The height is sent only when a material is selected; code 0 stands for none.
    if (dm.MaterialCode != 0) ok &= SpoolFixtureHeightToken(p, dm.CustomHeightMils);
    // At most one of these groups is sent, and in other print modes none.
    if (dm.PrintMode == PrintModeRubberStamp) {
        ok &= SpoolMirrorPageToken(p, dm.Mirror);
        ok &= SpoolInvertColorToken(p, dm.InvertColor);
        ok &= SpoolShoulderToken(p);
    } else if (dm.PrintMode == PrintMode3D) {
        ok &= SpoolPowerThreeDeeToken(p);
    } else if (dm.PrintMode == PrintModeReduction) {
        ok &= SpoolReductionMilsToken(p, dm.ReductionWidth);
    }
    ok &= SpoolPowerTable(p);
    return ok;
}

int SpoolGeneration7Settings(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    int ok = 1;
    // SpoolJobHeader has already sent the exhaust factor, rotor circumference and fixture type.
    // Some of them go out again here, and outside the material database class the fixture type now
    // follows the Rotary option, as 1 or 0.
    if (dm.Model.UiClass == kUiClassMaterialDatabase) {
        ok &= SpoolJobNameToken(p, p.wszJobTitle, std::size(p.wszJobTitle));
        ok &= SpoolExhaustFactorToken(p, dm.FilterUtil);
        ok &= SpoolMaterialNameToken(p, dm.MaterialName, std::size(dm.MaterialName));
        if (dm.FixtureType == 1) ok &= SpoolRotorCircumferenceToken(p, dm.RotorCircumference);
    } else if (dm.Rotary) {
        ok &= SpoolJobNameToken(p, p.wszJobTitle, std::size(p.wszJobTitle));
        ok &= SpoolFixtureTypeToken(p, 1);
        ok &= SpoolRotorCircumferenceToken(p, dm.RotorCircumference);
    } else {
        ok &= SpoolFixtureTypeToken(p, 0);
    }
    return ok;
}

}  // namespace

// Made once, in this one place, so that every header of the build carries the same time.
const char* DriverBuildTimestampComment() { return "DRIVER COMPILED TIMESTAMP:" __DATE__ " " __TIME__; }

int SpoolComment(PDEV& p, const char* text) {
    if (Generation(p) >= 7) return SpoolCommentToken(p, text);
    return Legacy(p, LegacyItem::Comment, 0, 0, text);
}

int SpoolJobHeader(PDEV& p) {
    // Drops bytes an earlier job may have left behind, for instance after a failed flush, which
    // keeps its data in the buffer.
    ResetSpoolBuffer(p);
    const EngraverDevMode& dm = p.DevMode;
    int ok = 1;
    if (Generation(p) >= 7) {
        SpoolSink sink(p);
        ok &= WriteTokenHeader(sink) ? 1 : 0;
        ok &= SpoolCommentToken(p, "JOBHEADER");
        ok &= SpoolCommentToken(p, ToUtf8(FieldView(dm.VersionStamp)).c_str());
        ok &= SpoolCommentToken(p, DriverBuildTimestampComment());
        ok &= SpoolExhaustFactorToken(p, dm.FilterUtil);
        ok &= SpoolMachineIdToken(p, dm.Model.MachineID);
        ok &= SpoolMaxSpeedToken(p, static_cast<uint32_t>(dm.Model.MaxSpeed));
        ok &= SpoolRotorCircumferenceToken(p, dm.RotorCircumference);
        ok &= SpoolFixtureTypeToken(p, dm.FixtureType);
        ok &= Generation(p) >= 8 ? SpoolGeneration8Settings(p) : SpoolGeneration7Settings(p);
    } else {
        ok &= Legacy(p, LegacyItem::JobHeader);
    }
    // Logged whatever the result so far. The log is closed at once, and SpoolJobTrailer writes its
    // own line later.
    if (dm.JobDataLogging) {
        const std::string line = "JOBNAME:" + ToUtf8(FieldView(p.wszJobTitle));
        JobLog(p, line.c_str());
        if (p.pStages) p.pStages->CloseJobLog(p);
    }
    return ok;
}

int32_t GetTwinbeamDeflection(const PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    if (!dm.SuperMode) return 0;
    // Unlike ImageDensityCode, only the listed resolutions match exactly; anything else, such as
    // 600, uses the last entry, 7.
    int index = 7;
    switch (dm.LPI) {
    case 1000: index = 0; break;
    case 666:
    case 667: index = 1; break;
    case 500: index = 2; break;
    case 400: index = 3; break;
    case 333: index = 4; break;
    case 250: index = 5; break;
    case 200: index = 6; break;
    default: break;
    }
    // The table holds the short lens's values first and the other lens's after them, so 500 lines
    // per inch reads entry 2 or entry kDeflectionsPerLens + 2.
    return dm.Lens == kLensShort ? dm.Deflections[index] : dm.Deflections[kDeflectionsPerLens + index];
}

int32_t ImageDensityCode(const PDEV& p) {
    const uint32_t lpi = p.DevMode.LPI;
    // Thresholds are tested from the highest down, so a value in between takes the step below it.
    // Two beams add steps at 666 and 400: 600 gives 54 here and 53 below, 400 gives 53 here and 52
    // below. Under 400 both lists agree.
    if (p.DevMode.SuperMode && p.DevMode.Model.TwoBeam) {
        if (lpi >= 1000) return 56;
        if (lpi >= 666) return 55;
        if (lpi >= 500) return 54;
        if (lpi >= 400) return 53;
        if (lpi >= 333) return 52;
        if (lpi >= 250) return 51;
        if (lpi >= 200) return 50;
        return 49;
    }
    if (lpi >= 1000) return 54;
    if (lpi >= 500) return 53;
    if (lpi >= 333) return 52;
    if (lpi >= 250) return 51;
    if (lpi >= 200) return 50;
    return 49;
}

int SpoolDeflection(PDEV& p, int32_t value, bool always) {
    // Nothing to send is a success, so that callers combining results with &= do not see a
    // failure.
    if (!p.DevMode.SuperMode) return 1;
    if (!always && value == p.iLastDeflection) return 1;
    const int ok =
        Generation(p) >= 7 ? SpoolDeflectionToken(p, value) : Legacy(p, LegacyItem::Deflection, value);
    p.iLastDeflection = value;
    return ok;
}

int SpoolLaserCalib(PDEV& p, int32_t a, int32_t b) {
    if (Generation(p) > 6) return SpoolLaserCalibToken(p, a, b);
    return Legacy(p, LegacyItem::LaserCalib, a, b);
}

int SpoolResolution(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    if (Generation(p) >= 8) {
        int ok = 1;
        ok &= SpoolSpixToken(p, static_cast<uint32_t>(dm.Model.StepsPerInchX));
        // With the rotary option the Y steps are 1000, whatever the model says.
        ok &= SpoolSpiyToken(p, dm.Rotary ? 1000u : static_cast<uint32_t>(dm.Model.StepsPerInchY));
        ok &= SpoolStepDpiToken(p);
        ok &= SpoolStepLpiToken(p);
        return ok;
    }
    if (Generation(p) == 7) return SpoolDpiToken(p, dm.dm.dmPrintQuality);
    return Legacy(p, LegacyItem::Resolution);
}

int SpoolRasterEnhanceFlag(PDEV& p, int32_t value) {
    // Other generations send nothing and report success, and that includes the call
    // SpoolPageHeader makes for generation 7.
    return Generation(p) == 6 ? Legacy(p, LegacyItem::RasterEnhanceFlag, value) : 1;
}

int SpoolPageHeader(PDEV& p) {
    const EngraverDevMode& dm = p.DevMode;
    const int32_t gen = Generation(p);
    int ok = SpoolComment(p, "PAGEHEADER");
    // Below generation 7 the legacy items that follow are enclosed by this start and the end item
    // at the bottom, so additions for those machines belong between the two.
    if (gen < 7) ok &= Legacy(p, LegacyItem::PageHeaderStart);
    if (dm.SuperMode) {
        // A record stream's page stands alone (its own header, read as a job of
        // its own), so it always says its deflection; the legacy stream is one
        // job whose engraver keeps the last deflection, sent again only when it
        // changes (the vector section sets it to 0).
        ok &= SpoolDeflection(p, GetTwinbeamDeflection(p), gen >= 7);
        ok &= SpoolLaserCalib(p, dm.LaserPowerRatioTop, dm.LaserPowerRatioBottom);
    } else if (gen >= 6) {
        // Outside SuperMode there is no power ratio to send: each laser gets 100, or 0 when
        // disabled. Generations below 6 get no calibration here.
        ok &= SpoolLaserCalib(p, dm.DisableLaser1 ? 0 : 100, dm.DisableLaser2 ? 0 : 100);
    }
    ok &= SpoolResolution(p);
    // On generation 6 this decides whether the flag is sent at all, and RasterEnhanceMode which
    // value it has. With Enhanced off, a 3D page sends 0 and a page in an ordinary mode sends
    // nothing.
    const bool enhanceRule = dm.PrintMode == PrintMode3D || dm.PrintMode == PrintModeRubberStamp ||
                             (dm.Enhanced && gen > 4) || gen > 6;
    if (enhanceRule && (gen == 6 || gen == 7)) {
        ok &= SpoolRasterEnhanceFlag(p, RasterEnhanceMode(dm) ? 0xFFFF : 0);
    }
    if (gen >= 6 || SendsDensityBelowGeneration6(dm.Model)) {
        ok &= gen >= 7 ? SpoolImageDensityToken(p, ImageDensityCode(p))
                       : Legacy(p, LegacyItem::ImageDensity, ImageDensityCode(p));
    }
    if (gen < 7) ok &= Legacy(p, LegacyItem::PageHeaderEnd);
    return ok;
}

int SpoolPenSettings(PDEV& p, int32_t pen) {
    // Pens are counted from 1, while the settings array and the colour index sent to generation 8
    // count from 0: pen 1 is Pens[0] and index 0.
    if (pen < 1 || pen > kPenCount) return 0;
    const EngraverDevMode& dm = p.DevMode;
    const PenSettings& pen_ = dm.Pens[pen - 1];
    const int32_t gen = Generation(p);
    int ok = 1;
    if (gen >= 8) {
        ok &= SpoolMechTweakRawToken(p, dm.MechTweak);
        ok &= SpoolLLTweakToken(p, dm.LLTweak);
        ok &= SpoolPenColorIndexToken(p, static_cast<uint32_t>(pen - 1));
    } else if (gen == 7) {
        const double maxSpeed = dm.Model.MaxSpeed;
        // With two heads the speed is scaled to their lower or higher limit before it becomes a
        // percentage: a pen speed of 50 with a model maximum of 100 and a dual head maximum of 80
        // gives 50 x 0.8 / 100 x 100 = 40. A maximum of 0 gives speed 0 instead of a division by
        // zero.
        const double factor =
            dm.DualHeadInstalled && maxSpeed > 0 ? dm.Model.DualHeadMaxSpeed / maxSpeed : 1.0;
        const double speed = maxSpeed > 0 ? pen_.Speed * factor / maxSpeed * 100.0 : 0.0;
        const bool fullPower = !p.bs.bVectorBand && RasterEnhanceMode(dm);
        ok &= SpoolMechTweakToken(p, dm.MechTweak);
        ok &= SpoolLLTweakToken(p, dm.LLTweak);
        ok &= SpoolPenColorNameToken(p, pen_.Name, std::size(pen_.Name));
        ok &= SpoolSpeedToken(p, speed);
        // Pen power is kept in tenths, so 455 is sent as 45.5.
        ok &= SpoolPowerToken(p, fullPower ? 100.0 : pen_.Power * 0.1);
        ok &= SpoolPpiToken(p, pen_.Rate);
        if (dm.SendZPos) ok &= SpoolZPosToken(p, pen_.ZDisp);
    } else {
        // The legacy pen commands carry the air command themselves, after the pulse commands.
        return Legacy(p, LegacyItem::PenSettings, pen);
    }
    // Legacy generations have returned above, so the setting is remembered only from generation 7
    // on.
    if (dm.Model.AirAssist) p.iLastAirAssist = pen_.AirAssist;
    return ok;
}

int SpoolPageTrailer(PDEV& p) {
    int ok = SpoolComment(p, "PAGETRAILER");
    if (Generation(p) < 7) ok &= Legacy(p, LegacyItem::PageTrailer);
    return ok;
}

int SpoolJobTrailer(PDEV& p) {
    // An aborted job is not reported as empty, since it may have sent nothing because of the
    // failure.
    if (!p.bRasterSent && !p.bVectorSent && p.flAbort == 0) ShowEmptyFileNotice(p);
    // Without a raster surface neither a trailer nor the remaining buffer is sent, and the log
    // gets no closing line.
    if (!p.hRastSurf) return 0;
    int ok = 1;
    if (Generation(p) >= 7) {
        ok &= SpoolCommentToken(p, "JOBTRAILER");
        SpoolSink sink(p);
        ok &= WriteEndRecord(sink) ? 1 : 0;
    } else {
        ok &= Legacy(p, LegacyItem::JobTrailer);
    }
    // Has to follow the end record: a short job may still be entirely in the buffer at this point.
    ok &= FlushSpoolBuffer(&p);
    if (p.DevMode.JobDataLogging) {
        JobLog(p, "ENDJOB");
        if (p.pStages) p.pStages->CloseJobLog(p);
    }
    return ok;
}

int PenUp(PDEV& p) {
    // Sends only on a change of position: up, up, down starting from a lowered pen gives two
    // commands. From generation 7 on pen moves are not sent and the position is not tracked.
    if (Generation(p) >= 7 || p.bPenUp) return 1;
    p.bPenUp = 1;
    return Legacy(p, LegacyItem::PenUp);
}

int PenDown(PDEV& p) {
    if (Generation(p) >= 7 || !p.bPenUp) return 1;
    p.bPenUp = 0;
    return Legacy(p, LegacyItem::PenDown);
}

int ForcePenUp(PDEV& p) {
    if (Generation(p) >= 7) return 1;
    // Sends even when the pen is already recorded as up, and records it as up, so the next PenDown
    // is sent as well.
    p.bPenUp = 1;
    return Legacy(p, LegacyItem::PenUp);
}

void ShowEmptyFileNotice(PDEV& p) {
    if (p.pHost) {
        // The offset is added to both string numbers and so picks the language of the caption and
        // text together.
        const uint32_t offset = static_cast<uint32_t>(p.DevMode.LanguageOffset);
        char16_t caption[33] = {};
        std::u16string text(4096, u'\0');
        // Both strings have to load; otherwise no message appears.
        if (p.pHost->LoadDriverString(kEmptyFileCaptionId + offset, caption, 33) &&
            p.pHost->LoadDriverString(kEmptyFileTextId + offset, text.data(),
                                      static_cast<int>(text.size()))) {
            p.pHost->ShowMessageInUserSession(text.c_str(), caption,
                                              kMsgSystemModal | kMsgForeground | kMsgIconStop);
        }
    }
    // Set even when no message could be shown, so a second SpoolJobTrailer call does not try
    // again. After this the two flags no longer prove that anything was drawn.
    p.bRasterSent = 1;
    p.bVectorSent = 1;
}

}  // namespace klv
