#include "Control/panel/RunControl.h"

#include <cstdint>

#include <cmath>
#include <cstring>

#include "Control/jobs/processor/PJP.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/PenConversion.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/PrintJob.h"
#include "Control/session/SessionState.h"

namespace klv {
namespace {

// The machine's fault codes that stop a job with a message.
constexpr int32_t kFaultDoorOpen = 16;            // the message names the first open door
constexpr int32_t kFaultUnhandledStop = 28;       // paused, resumable: "Pause"
constexpr uint32_t kStrFaultAbortCaption = 2199;  // "Abort"
constexpr uint32_t kStrFaultPauseCaption = 2220;  // "Pause"

struct FaultRow {
    int32_t code;
    uint32_t textId;
};
constexpr FaultRow kFaultRows[] = {
    {2, 2098},  {3, 2099},  {4, 2195},  {5, 2196},  {6, 2197},  {7, 2198},  {9, 2222},
    {10, 2223}, {12, 2243}, {13, 2245}, {14, 2246}, {15, 2247}, {17, 2264}, {18, 2265},
    {23, 2416}, {24, 2417}, {25, 2375}, {26, 2376}, {27, 2392}, {28, 2393},
};

// The model conflict and the door and dual-head refusals.
constexpr uint32_t kStrModelConflictText = 2241;  // "This print job is of type %s, whereas ..."
constexpr uint32_t kStrModelConflictCaption = 2242;
constexpr uint32_t kStrSideDoorCaption = 2331;
constexpr uint32_t kStrSideDoorText = 2332;
constexpr uint32_t kStrDualHeadCaption = 2282;
constexpr uint32_t kStrEngraverDualHead = 2283;  // the engraver is set for the dual head, the job is not
constexpr uint32_t kStrJobDualHead = 2284;       // the job is for the dual head, the engraver is not

// The resolutions the raster planner takes: one or two motor steps a pixel.
constexpr int32_t kRasterStepsPerPixel[2] = {1, 2};
// A job that names no steps per inch in X has a motor step of a mil.
constexpr int32_t kDefaultStepsPerInch = 1000;
constexpr uint32_t kStrResolutionText = 2490;  // "This print job was printed at %s, ..."
constexpr uint32_t kStrResolutionCaption = 2491;

// Jobs printed for one model that another runs as they are (job model,
// connected model).
struct ToleratedPair {
    int32_t job;
    int32_t machine;
};
constexpr ToleratedPair kToleratedPairs[] = {
    {13, 12}, {22, 21}, {24, 23}, {25, 23}, {26, 23}, {26, 25}, {39, 38}, {41, 40}, {50, 65},
};

}  // namespace

JobResolutionVerdict CheckJobResolution(const JobResolutionFacts& facts) {
    JobResolutionVerdict v;
    const int32_t stepsPerInch = facts.stepsPerInch > 0 ? facts.stepsPerInch : kDefaultStepsPerInch;
    v.rasterDpi[0] = stepsPerInch / kRasterStepsPerPixel[0];
    v.rasterDpi[1] = stepsPerInch / kRasterStepsPerPixel[1];
    v.jobDpi = facts.stepsPerPixel > 0 ? stepsPerInch / facts.stepsPerPixel : 0;
    const bool planned =
        facts.stepsPerPixel == kRasterStepsPerPixel[0] || facts.stepsPerPixel == kRasterStepsPerPixel[1];
    if (!facts.rasterLines || planned) return v;
    v.accepted = false;
    v.textId = kStrResolutionText;
    v.captionId = kStrResolutionCaption;
    return v;
}

bool MayStartJob(int32_t queueMode, int32_t machineState) {
    if (queueMode == kQueueProcessing) return false;
    return machineState == kStateIdle || machineState == kStateStopped || machineState == kStateJobRun11;
}

uint32_t StartRefusalTextId(int32_t queueMode, int32_t machineState) {
    if (queueMode == kQueueProcessing || MayStartJob(queueMode, machineState)) return 0;
    switch (machineState) {
    case kStateHoming: return kStrStartWhileGoingHome;
    case kStateJobRunning:
    case kStateJobRun10:
    case kStateJobResult12: return kStrStartBeforeStopped;  // a stopped run still winds down
    default: return kStrStartWhileBusy;
    }
}

bool PauseTooSoon(uint32_t now, uint32_t lastStartOrResume) {
    return now - lastStartOrResume < kPauseDebounceMs;
}

PauseAction DecidePauseOrResume(const PauseRequest& r) {
    if (r.queueMode == kQueueDisplaying) return PauseAction::kStopEstimate;
    if (r.sheetDisabled && r.queueMode != kQueueProcessing) return PauseAction::kNothing;
    if (r.queueMode == kQueueProcessing) {
        if (r.fault != 0) return PauseAction::kPause;  // not a key that bounced
        if (PauseTooSoon(r.now, r.lastStartOrResume) || !r.pauseEnabled) return PauseAction::kNothing;
        return PauseAction::kPause;
    }
    if (r.queueMode != kQueueStopped) return PauseAction::kNothing;
    // A machine that has not stopped yet is why the resume cannot be taken
    // (the view's button is disabled while the head goes home): said aloud.
    if (r.machineState != kStateStopped) return PauseAction::kRefuseResume;
    return r.pauseEnabled ? PauseAction::kResume : PauseAction::kNothing;
}

uint32_t ResumeRefusalTextId(int32_t machineState) {
    return machineState == kStateHoming ? kStrResumeWhileGoingHome : kStrResumeBeforeStopped;
}

bool MachineFaultMessage(int32_t code, const OpenDoors& doors, FaultMessage& out) {
    if (code == kFaultDoorOpen) {
        uint32_t id = 0;
        if (doors.left)
            id = kStrLeftDoor;
        else if (doors.right)
            id = kStrRightDoor;
        else if (doors.front)
            id = kStrFrontDoor;
        else if (doors.rear)
            id = kStrRearDoor;
        if (id == 0) return false;
        out = {id, kStrFaultAbortCaption};
        return true;
    }
    for (const FaultRow& row : kFaultRows) {
        if (row.code != code) continue;
        out = {row.textId, code == kFaultUnhandledStop ? kStrFaultPauseCaption : kStrFaultAbortCaption};
        return true;
    }
    return false;
}

FaultOutcome DecideMachineFault(int32_t code, bool teachRequested, bool hasMessage) {
    if (teachRequested) return FaultOutcome::kTeachRequested;
    if (!hasMessage) return FaultOutcome::kNone;
    return code == kFaultUnhandledStop ? FaultOutcome::kResumable : FaultOutcome::kAborted;
}

bool JobModelFits(int32_t jobModel, int32_t machineModel) {
    if (jobModel == machineModel) return true;
    for (const ToleratedPair& pair : kToleratedPairs)
        if (pair.job == jobModel && pair.machine == machineModel) return true;
    return false;
}

JobModelVerdict CheckJobModel(const JobModelFacts& f) {
    if (!JobModelFits(f.jobModel, f.machineModel))
        return {false, kStrModelConflictText, kStrModelConflictCaption};
    if (f.sideDoorInterlock && f.sideDoorOpen && !f.class4Override)
        return {false, kStrSideDoorText, kStrSideDoorCaption};
    if (f.dualHeadSetting) {
        if (f.dualHeadJob || f.productLine) return {};
        return {false, kStrEngraverDualHead, kStrDualHeadCaption};
    }
    if (f.dualHeadJob) return {false, kStrJobDualHead, kStrDualHeadCaption};
    return {};
}

bool EstimateToStore(double estimateMs, int32_t& ms) {
    // Truncated; anything that is not a time a job record keeps counts as none.
    if (!(estimateMs >= 1.0) || estimateMs > 2147483647.0) return false;
    ms = static_cast<int32_t>(std::trunc(estimateMs));
    return true;
}

int32_t EstimatePerMille(int64_t position, int64_t dataSize) {
    if (dataSize <= 0 || position <= 0) return 0;
    if (position >= dataSize) return kEstimateDonePerMille;
    // 0 < position < dataSize: the product fits 64 bits unless the size is
    // beyond any file; then both are counted in coarser units first. Short
    // of its end an estimate never shows its bar whole.
    constexpr int64_t kLargestExact = INT64_MAX / kEstimateDonePerMille;
    constexpr int kCoarserUnitShift = 10;
    while (dataSize > kLargestExact) {
        position >>= kCoarserUnitShift;
        dataSize >>= kCoarserUnitShift;
    }
    return static_cast<int32_t>(
        std::min<int64_t>(position * kEstimateDonePerMille / dataSize, kEstimateDonePerMille - 1));
}

void ApplyJobToProcessor(const PrintJob& job, PJP& processor, const JobRunOptions& options) {
    // Print modes 2 and 3 carry no raster enhancement.
    constexpr int32_t kPrintModeNoEnhance1 = 2, kPrintModeNoEnhance2 = 3;
    processor.SetEnhanceContrast(static_cast<uint32_t>(job.GetEnhanceContrast()));
    processor.SetEnhanceDefinition(static_cast<uint32_t>(job.GetEnhanceDefinition()));
    processor.SetEnhanceDensity(static_cast<uint32_t>(job.GetEnhanceDensity()));
    processor.SetExhaustFactor(job.GetExhaustFactor());
    const int32_t mode = job.GetPrintMode();
    processor.SetRasterEnhanced(job.GetEnhanced() == 1 && mode != kPrintModeNoEnhance1 &&
                                mode != kPrintModeNoEnhance2);
    processor.SetFixtureType(job.GetFixture());
    processor.SetHomeMoveDisabled(options.disableGoHome);
    processor.SetMaterialCode(job.GetMaterialCode());
    processor.SetMechTweak(job.GetMechTweak());
    int32_t threeDee[kPowerTable3DValues];
    const uint32_t* table = job.GetPowerTable3D();
    for (int32_t i = 0; i < kPowerTable3DValues; ++i) threeDee[i] = static_cast<int32_t>(table[i]);
    processor.SetPowerThreeDee(threeDee);
    processor.SetPrintDir(job.GetPrintDir());
    processor.SetShoulder(job.GetShoulder());
    processor.SetTexturize(job.GetTexturize() != 0);
    processor.SetUseZPos(options.autoZ && job.GetUseZPos() != 0);
    const JobPoint relocation = job.GetRelocation();
    processor.SetOffset(relocation.x, relocation.y);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        PenParam pen{};
        job.GetPenParam(n, pen);
        SetProcessorPen(processor, n, pen);  // a pen the stream does not have stays unset
    }
}

bool PowerKeyPauses(int32_t queueMode, int32_t machineState) {
    return queueMode == kQueueProcessing || queueMode == kQueueDisplaying ||
           machineState == kStateJobRunning || machineState == kStateEstimating ||
           machineState == kStateJobRun10;
}

void CopyRunningPens(const PrintJob& job, PJP& processor) {
    const int32_t current = processor.Pen().currentPen;
    for (uint32_t n = 0; n < kPenCountPerJob && n < static_cast<uint32_t>(PJP::kPenCount); ++n) {
        PenParam pen{};
        job.GetPenParam(n, pen);
        if (static_cast<int32_t>(n) == current) {
            // The pen being executed takes the values as its current ones too.
            processor.SetPenPower(n, pen.power);
            processor.SetPenSpeed(n, pen.speed);
            processor.SetPenRate(n, pen.rate);
            continue;
        }
        PenSettings settings = processor.GetPen(n);
        settings.Speed = pen.speed;
        settings.Power = static_cast<int32_t>(pen.power);
        settings.Rate = static_cast<int32_t>(pen.rate);
        int32_t words[PJP::kPenWords];
        static_assert(sizeof words == sizeof settings, "a pen is 27 words");
        std::memcpy(words, &settings, sizeof words);
        processor.SetPen(n, words);
    }
}

}  // namespace klv
