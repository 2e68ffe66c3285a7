// The job estimate: each record of the job planned as the job runner plans
// it, nothing sent, and the time of every plan added up.
#include <windows.h>

#include <cctype>

#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/win/JobRecordText.h"
#include "Control/session/win/MachineSession.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {

namespace {

// Dwells are in ns, the estimate in ms.
constexpr double kNanosecondsPerMs = 1e6;

}  // namespace

double MachineSession::SumMoveTimes() const {
    const PJP* job = estimateJob_;
    if (job == nullptr) return 0;
    const std::vector<uint32_t>& dwell = job->Steps().dwell;
    const size_t steps = std::min<size_t>(job->NumMoves(), dwell.size());
    double total = 0;
    for (size_t i = 0; i < steps; ++i) total += static_cast<double>(dwell[i]) / kNanosecondsPerMs;
    return total;
}

void MachineSession::SkipSecondBeamLine(PJP& job, const ScanLine& line) {
    uint32_t length = 0;
    const int next = job.ReadNextToken(secondBuffer_.get(), transferBufferSize_, &length);
    if (next < 0 || next == TokenEndOfData) return;  // read again by the estimate's loop
    ScanLine second;
    if (next == TokenScan && job.GetScanLine(secondBuffer_.get(), transferBufferSize_, second) &&
        std::toupper(static_cast<unsigned char>(second.direction)) ==
            std::toupper(static_cast<unsigned char>(line.direction)))
        return;
    job.StepBack(length);
}

bool MachineSession::PlanEstimatePiece(int32_t token, double& totalMs) {
    PJP* job = estimateJob_;
    if (job == nullptr) return false;
    const auto fail = [&](const char16_t* why) {
        writeErrorLog(why);
        job->FreeStepArrays();
        job->FreePathList();
        totalMs = 0;
        return false;
    };
    const auto planned = [&] {
        totalMs += SumMoveTimes();
        job->FreeStepArrays();
        job->FreePathList();  // the estimate keeps no record of what it planned
        return true;
    };
    // The pieces of a SKIP pen's section are not run, so they take no time.
    const bool skipped = job->Pen().penMode == PenSkip;
    if ((token == TokenScan || token == TokenVector) && !skipped) {
        if (!state_.run.estimatePlanned && job->Settings().fixtureType == kRotaryFixture)
            job->SetHead(job->HeadX16(), state_.position.posR * kSixteenthsPerMil);
        state_.run.estimatePlanned = true;
    }

    if (token == TokenScan) {
        if (skipped) return true;
        ScanLine line;
        if (!job->GetScanLine(transferBuffer_.get(), transferBufferSize_, line))
            return fail(u"Error: Parse Raster File");
        line.presetSteps = 0;
        job->OffsetLine(line);
        const bool twoBeams = job->Settings().twinbeam;
        if (twoBeams) {
            // Two-beam lines run where the density table puts them; without
            // the table the job would not run at all.
            const DensityFocusTable& table = state_.densityFocusTable;
            const int32_t lens = state_.settings.lensType;
            if (table.Check(lens) != 0) return fail(u"Error: Density Focus Table");
            line.presetTravel = 0;
            line.y += table.BValue(lens, job->Settings().imageDensity - kDensityDigitZero);
        }
        MotionParameters& params = motion_parameters();
        params.RasterPowerVariant = (state_.report.exhaustPresent || state_.settings.dualHead) ? 1 : 0;
        const uint32_t steps = job->PrepareRasterLine(
            line, state_.settings.machineTweak, params.RasterPowerVariant, state_.identity.model.fieldWidth);
        if (twoBeams && steps > 0) SkipSecondBeamLine(*job, line);
        return planned();
    }
    if (token == TokenVector) {
        if (skipped) return true;
        uint8_t* record = transferBuffer_.get();
        uint32_t count = 0;
        if (!PolylinePointCount(record, recordLength_, count)) return fail(u"Error: Vector Computation");
        PolylinePoint* points = reinterpret_cast<PolylinePoint*>(record + sizeof(PolylineRecordHead));
        job->OffsetPoints(points, count);
        job->PlanVectorPath(points, count);
        return planned();
    }
    if (token == TokenPenColor) {
        if (recordLength_ > kTokenTextOffset) {
            const char* text = reinterpret_cast<const char*>(transferBuffer_.get()) + kTokenTextOffset;
            const int index = job->FindKeyword(text, recordLength_ - kTokenTextOffset);
            if (index >= 0) job->ApplyKeyword(index, text, recordLength_ - kTokenTextOffset);
        }
        job->BuildPowerLevels();
        return true;
    }
    if (token == TokenEndOfData) {
        const ModelConstants& model = state_.identity.model;
        job->processHomeVector(model.parkX, model.parkY);
        planned();
        return false;
    }
    return true;  // other records are read past
}

}  // namespace klv
