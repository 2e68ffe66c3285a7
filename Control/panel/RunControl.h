#pragma once
// The choices of the job run control, apart from the windows and the machine
// thread: whether a job may start, what a pause request does, what a machine
// fault shows and what it leaves of the job, whether a job suits the
// connected engraver, what an estimate stores and how the pens of a running
// job reach its processor. Portable.
#include <cstdint>

namespace klv {

class PJP;
class PrintJob;

// A pause within this long after a start or a resume is dropped (a second
// press of a key that bounced, or the start key's own echo), ms.
constexpr uint32_t kPauseDebounceMs = 2000;

// START is signalled only from an idle queue or a shown estimate, and only
// while the machine is idle, stopped or ready (never while it jogs, homes or
// runs).
bool MayStartJob(int32_t queueMode, int32_t machineState);
// The status text that refuses a start MayStartJob turned down, so that the
// press is never lost in silence (a stopped run still winds down, the head
// still goes home, the machine is busy); 0 while a job runs, where the press
// changes nothing the operator does not already see.
uint32_t StartRefusalTextId(int32_t queueMode, int32_t machineState);

// True when a pause at `now` comes too soon after the start or resume at
// `lastStartOrResume` (ticks, ms; wraps).
bool PauseTooSoon(uint32_t now, uint32_t lastStartOrResume);

struct PauseRequest {
    int32_t queueMode = 0;
    int32_t machineState = 0;
    bool sheetDisabled = false;  // a modal action of the sheet runs
    bool pauseEnabled = true;    // the view's pause button is enabled, or there is no sheet
    uint32_t now = 0;
    uint32_t lastStartOrResume = 0;
    // The machine stopped the job with this fault code (the wake-up's): the
    // queue follows at once, however soon after the start; a key press has 0.
    int32_t fault = 0;
};
enum class PauseAction {
    kNothing,
    kStopEstimate,  // STOP, and the displayed job's stored estimate read again
    kPause,
    kResume,
    // A paused job resumes only from a stopped machine: the press is refused
    // aloud (the status text says why) while the machine still stops or the
    // head still goes home.
    kRefuseResume,
};
PauseAction DecidePauseOrResume(const PauseRequest& request);
// The status text that refuses a resume pressed in `machineState`.
uint32_t ResumeRefusalTextId(int32_t machineState);

// The message of a machine fault code passed with a pause.
struct FaultMessage {
    uint32_t textId = 0;
    uint32_t captionId = 0;
};
// The doors the fault 16 message chooses from.
struct OpenDoors {
    bool left = false, right = false, front = false, rear = false;
};
// False for a code without a message (and for 16 with every door closed).
bool MachineFaultMessage(int32_t code, const OpenDoors& doors, FaultMessage& out);

// What a fault leaves of the paused job.
enum class FaultOutcome {
    kNone,            // no message: the job stays paused and resumable
    kTeachRequested,  // the autofocus height teach began: not a fault, the job stays resumable
    kResumable,       // the "Pause" message (28): the job stays resumable
    kAborted,         // an "Abort" message: the queue goes idle and the processors go
};
FaultOutcome DecideMachineFault(int32_t code, bool teachRequested, bool hasMessage);
inline bool FaultEndsJob(FaultOutcome outcome) { return outcome == FaultOutcome::kAborted; }

// Whether a job printed for `jobModel` may run on the connected `machineModel`.
bool JobModelFits(int32_t jobModel, int32_t machineModel);

struct JobModelFacts {
    int32_t jobModel = 0;      // the job's "MachineID"
    int32_t machineModel = 0;  // the connected engraver's model code
    bool sideDoorInterlock = false;
    bool sideDoorOpen = false;  // the left or the right side door
    bool class4Override = false;
    bool dualHeadSetting = false;  // the "DualHead" machine option
    bool dualHeadJob = false;      // the job was printed for the dual head
    bool productLine = false;
};
struct JobModelVerdict {
    bool accepted = true;
    uint32_t textId = 0;  // the refusal's message; 2241 takes the two model names
    uint32_t captionId = 0;
};
JobModelVerdict CheckJobModel(const JobModelFacts& facts);

// The resolution of a job's raster lines, as its page header gives it.
struct JobResolutionFacts {
    int32_t stepsPerPixel = 0;  // the job's STEPDPI: motor steps a pixel takes in X
    int32_t stepsPerInch = 0;   // the job's SPIX; 0 when the job gives none
    bool rasterLines = false;   // the job has raster lines to burn
};
struct JobResolutionVerdict {
    bool accepted = true;
    uint32_t textId = 0;  // the refusal's message: the job's resolution, then the two the engraver rasters at
    uint32_t captionId = 0;
    int32_t jobDpi = 0;             // the job's resolution; 0 when it cannot be told
    int32_t rasterDpi[2] = {0, 0};  // the resolutions the engraver rasters at, the finer first
};
// The engraver burns a raster line of one or two steps a pixel only: a job
// whose raster lines take any other step count would complete with nothing
// burnt, so it is refused before anything is sent. A job without raster
// lines runs at any resolution.
JobResolutionVerdict CheckJobResolution(const JobResolutionFacts& facts);

// The estimate in ms to store from the processor's estimate; false (store
// nothing, keep the job's estimate) when it comes out as 0.
bool EstimateToStore(double estimateMs, int32_t& ms);

// An estimate's bar once it has ended, per mille.
constexpr int32_t kEstimateDonePerMille = 1000;

// How far an estimate has come, per mille: the bytes its reader has passed
// within the bytes of its data; 0 when it reports no data, at most 1000.
int32_t EstimatePerMille(int64_t position, int64_t dataSize);

// The control panel's machine options a job's processor takes.
struct JobRunOptions {
    bool disableGoHome = false;  // "DisableGoHome" = 1: no move home at the end of the job
    bool autoZ = false;          // "AutoZ" set: the job's own Z position may be used
};

// Everything of the job's record that overrides what its stream says, into
// the processor before it runs or estimates: the image enhancement, the
// exhaust factor, the enhanced flag (the job's "Enhanced" = 1 in a print mode
// other than 2 and 3), the fixture, the go-home option, the material, the
// mechanical tweak, the 3D power calibration, the print direction, the
// shoulder, the texture, the Z position flag, the relocation of the job's
// current page as the origin offset and the eight pens with the material
// power adjustment applied.
void ApplyJobToProcessor(const PrintJob& job, PJP& processor, const JobRunOptions& options);

// The power key pauses first what runs: a running job, a shown estimate, or
// a machine that engraves, processes or estimates.
bool PowerKeyPauses(int32_t queueMode, int32_t machineState);

// Speed, power and rate of every pen of the active job (material adjustment
// applied) into the running processor's pen table; the pen being executed
// also gets them as its current values. The power levels are not rebuilt.
void CopyRunningPens(const PrintJob& job, PJP& processor);

}  // namespace klv
