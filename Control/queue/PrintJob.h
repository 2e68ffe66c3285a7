#pragma once
// One job of the control panel's job queue: the settings its job stream's
// header carried, its eight pens, the values the views keep per job (zoom
// rectangles, relocation, displayed axes, timers, current page) and its page
// list. Each record is kept in its own info file in the queue folder, an
// ini-format UTF-16 text with the one section "PRINTJOB".
//
// Fields marked "locked" are read and written only under the borrowed lock,
// which is the queue's own (the placeholder job borrows a process-wide one).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/framework/CriticalSection.h"
#include "common/framework/DateText.h"
#include "Control/jobs/pages/JobPage.h"
#include "Control/queue/DisplayTransform.h"
#include "Control/queue/PenParam.h"
#include "Control/queue/QueueHost.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {

class PrintJob;

// The queue a record belongs to, as its background save sees it.
class JobSaveTarget {
public:
    // Under the queue's lock: the info file of the record's current
    // position, or empty when the record has left the list.
    virtual std::u16string InfoFileOf(const PrintJob& job) = 0;
    // Counts the saves still running, so that the queue outlives them.
    // A save ends failed when its copy could not be put in place of the
    // info file (after its retries); the file then keeps what it held.
    virtual void SaveStarted() = 0;
    virtual void SaveEnded(bool failed) = 0;

protected:
    ~JobSaveTarget() = default;
};

enum class JobAdjustment { RastMarking, VectCutting, VectMarking };

// PrintJob::StepPage's directions.
enum PageStep : int32_t { kFirstPage = 0, kPreviousPage = 1, kNextPage = 2, kLastPage = 3 };

// PrintJob::State: what the queue is doing with the record.
enum JobState : int32_t { kJobIdle = 0, kJobActive = 1, kJobStopped = 2, kJobDisplayed = 3 };

constexpr int32_t kAdjustmentLimit = 500;  // per mille, either way
constexpr int32_t kMechTweakLimit = 30;    // mils, either way
constexpr int32_t kVectorScaleMin = 9000;  // per ten thousand
constexpr int32_t kVectorScaleMax = 11000;
constexpr int32_t kPrintDirUp = 'U';
constexpr int32_t kPrintDirDown = 'D';
constexpr int32_t kFixtureRotary = 1;
constexpr int32_t kPowerTable3DValues = 16;
constexpr size_t kInfoTextCapacity = 260;  // "PrintFile" and "JobName" read back, terminator included

// The engraving field of a model in steps, from its code and the rotary
// fixture values.
int32_t MachineFieldWidthFor(int32_t machineId);
int32_t MachineFieldHeightFor(int32_t machineId, int32_t fixture, int32_t rotaryCircumference);

class PrintJob {
public:
    // The host may be null: a record without one touches no file (the
    // queue's placeholder job).
    explicit PrintJob(CriticalSection* lock, const QueueHost* host = nullptr);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Texts and plain values.
    const std::u16string& GetJobName() const { return jobName_; }
    void SetJobName(std::u16string_view name) { jobName_ = name; }
    const std::u16string& GetPrintFile() const { return printFile_; }
    void SetPrintFile(std::u16string_view path) { printFile_ = path; }

    int32_t GetDither() const { return values_.dither; }
    void SetDither(int32_t value);
    int32_t GetFixture() const { return values_.fixture; }
    void SetFixture(int32_t value);
    int32_t GetImageDensity() const { return values_.imageDensity; }
    void SetImageDensity(int32_t value) { values_.imageDensity = value; }
    int32_t GetMachineID() const { return values_.machineId; }
    void SetMachineID(int32_t value) { values_.machineId = value; }
    int32_t GetMechTweak() const { return values_.mechTweak; }
    void SetMechTweak(int32_t value);
    int32_t GetPrintDir() const { return values_.printDir; }
    void SetPrintDir(int32_t value);
    int32_t GetPrintMode() const { return values_.printMode; }
    void SetPrintMode(int32_t value);
    int32_t GetVectOpt() const { return values_.vectOpt; }
    void SetVectOpt(int32_t value);
    int32_t GetEnhanceContrast() const { return values_.enhanceContrast; }
    void SetEnhanceContrast(int32_t value) { values_.enhanceContrast = value; }
    int32_t GetEnhanceDefinition() const { return values_.enhanceDefinition; }
    void SetEnhanceDefinition(int32_t value) { values_.enhanceDefinition = value; }
    int32_t GetEnhanceDensity() const { return values_.enhanceDensity; }
    void SetEnhanceDensity(int32_t value) { values_.enhanceDensity = value; }
    int32_t GetExhaustFactor() const { return values_.exhaustFactor; }
    void SetExhaustFactor(int32_t value) { values_.exhaustFactor = value; }
    int32_t GetFieldHeight() const { return values_.fieldHeight; }
    void SetFieldHeight(int32_t value) { values_.fieldHeight = value; }
    int32_t GetFieldWidth() const { return values_.fieldWidth; }
    void SetFieldWidth(int32_t value) { values_.fieldWidth = value; }
    int32_t GetFixtureHeight() const { return values_.fixtureHeight; }
    void SetFixtureHeight(int32_t value) { values_.fixtureHeight = value; }
    int32_t GetMaterialThickness() const { return values_.materialThickness; }
    void SetMaterialThickness(int32_t value) { values_.materialThickness = value; }
    int32_t GetMaxSpeed() const { return values_.maxSpeed; }
    void SetMaxSpeed(int32_t value) { values_.maxSpeed = value; }
    int32_t GetMaxZMils() const { return values_.maxZMils; }
    void SetMaxZMils(int32_t value) { values_.maxZMils = value; }
    int32_t GetMinSpeed() const { return values_.minSpeed; }
    void SetMinSpeed(int32_t value) { values_.minSpeed = value; }
    int32_t GetRotaryCircumf() const { return values_.rotaryCircumf; }
    void SetRotaryCircumf(int32_t value) { values_.rotaryCircumf = value; }
    int32_t GetRotaryFactor() const { return values_.rotaryFactor; }
    void SetRotaryFactor(int32_t value) { values_.rotaryFactor = value; }
    int32_t GetStepsPerInchX() const { return values_.stepsPerInchX; }
    void SetStepsPerInchX(int32_t value);  // zero is ignored
    int32_t GetStepsPerInchY() const { return values_.stepsPerInchY; }
    void SetStepsPerInchY(int32_t value);
    int32_t GetStepsPerPixelX() const { return values_.stepsPerPixelX; }
    void SetStepsPerPixelX(int32_t value);
    int32_t GetStepsPerPixelY() const { return values_.stepsPerPixelY; }
    void SetStepsPerPixelY(int32_t value);
    int32_t GetVectorXScale() const { return values_.vectorXScale; }
    void SetVectorXScale(int32_t value);  // kept only inside 9000..11000
    int32_t GetVectorYScale() const { return values_.vectorYScale; }
    void SetVectorYScale(int32_t value);
    int32_t GetColorInverted() const { return values_.colorInverted; }
    void SetColorInverted(int32_t value) { values_.colorInverted = value; }
    int32_t GetDualHead() const { return values_.dualHead; }
    void SetDualHead(int32_t value) { values_.dualHead = value; }
    int32_t GetEnhanced() const { return values_.enhanced; }
    void SetEnhanced(int32_t value) { values_.enhanced = value; }
    int32_t GetFromMaterial() const { return values_.fromMaterial; }
    void SetFromMaterial(int32_t value) { values_.fromMaterial = value; }
    int32_t GetPageMirrored() const { return values_.pageMirrored; }
    void SetPageMirrored(int32_t value) { values_.pageMirrored = value; }
    int32_t GetPermanent() const { return values_.permanent; }
    void SetPermanent(int32_t value) { values_.permanent = value; }
    int32_t GetTwinbeam() const { return values_.twinbeam; }
    void SetTwinbeam(int32_t value) { values_.twinbeam = value; }
    int32_t GetTexturize() const { return values_.texturize; }
    void SetTexturize(int32_t value) { values_.texturize = value; }
    int32_t GetUseZPos() const { return values_.useZPos; }
    void SetUseZPos(int32_t value) { values_.useZPos = value; }
    int32_t GetSavedTimer() const { return values_.savedTimer; }
    int32_t GetQueueIndex() const { return values_.queueIndex; }
    const ShoulderSettings& GetShoulder() const { return shoulder_; }
    void SetShoulder(const ShoulderSettings& shoulder) { shoulder_ = shoulder; }
    const uint32_t* GetPowerTable3D() const { return powerTable3D_; }
    void SetPowerTable3D(const uint32_t (&values)[kPowerTable3DValues]);
    JobPoint GetDisplayedAxes() const { return displayedAxes_; }
    // Stores the pair when it differs; true when it changed.
    bool SetDisplayedAxes(const JobPoint& axes);
    const DateTime& GetSpoolFileTime() const { return spoolFileTime_; }
    void SetSpoolFileTime(const DateTime& time) { spoolFileTime_ = time; }

    // The engraving field in steps, derived from MachineID.
    int32_t GetMachineFieldWidth() const { return values_.machineFieldWidth; }
    int32_t GetMachineFieldHeight() const { return values_.machineFieldHeight; }
    void UpdateMachineField();

    // Locked values.
    int32_t GetFirstColorIndex() const;
    void SetFirstColorIndex(int32_t pen);
    int32_t GetMaterialCode() const;
    void SetMaterialCode(int32_t code);
    int32_t GetCurrentPen() const;
    void SetCurrentPen(int32_t pen);
    int32_t GetAdjustment(JobAdjustment which) const;
    // Clamped to -500..500 per mille.
    void SetAdjustment(JobAdjustment which, int32_t value);

    // Pens. n above 7: nothing.
    void GetPenParamRaw(uint32_t n, PenParam& out) const;
    // The pen with the material power adjustment applied.
    void GetPenParam(uint32_t n, PenParam& out) const;
    // Stored only when every rule of a pen holds.
    bool SetPenParam(uint32_t n, const PenParam& pen);
    // Scales a pen's power by its material adjustment (pens 0, 1 and 4);
    // past full power the pen slows down by the same factor instead.
    void ApplyAdjustment(uint32_t& power, uint32_t& speed, uint32_t pen) const;
    static uint32_t GetPenColor(uint32_t n) { return PenDisplayColor(n); }

    // Pages. The record owns the list.
    void SetPageList(JobPage* first);
    JobPage* GetPageList() const { return pages_; }
    int32_t GetPageCount() const { return values_.pageCount; }
    int32_t GetCurrentPage() const { return values_.currentPage; }
    void SetCurrentPage(int32_t page);
    // Only for jobs of more than one page; true when the page changed.
    bool StepPage(int32_t how, int32_t& page);
    // Offset of the page's first record and the page's length (0: to the end
    // of the file); a page below 0 means the current page.
    uint64_t GetPageOffset(uint64_t& offset, int32_t page) const;
    std::u16string GetThumbnailName(int32_t page) const;

    // The queue's view of the record.
    int32_t GetState() const { return values_.state; }
    int32_t GetStatePage() const { return values_.statePage; }
    void SetState(int32_t state);

    // Values of the current page (page 0's live in the record).
    int32_t GetTimer() const;
    void SetTimer(int32_t milliseconds);
    int32_t GetEstimatedTime() const;
    void SetEstimatedTime(int32_t value);
    JobRect GetZoomRect() const;
    void SetZoomRect(const JobRect& rect);
    JobRect GetOptimalZoomRect() const;
    void SetOptimalZoomRect(const JobRect& rect);
    JobPoint GetRelocation() const;
    void SetRelocation(const JobPoint& relocation);

    // The stream file's last write time, when it can be opened.
    void UpdateSpoolFileTime();

    // The info file, whole and key by key.
    void WriteInfoFile(const std::u16string& file);
    void ReadInfoFile(const std::u16string& file);
    void SaveTimer(const std::u16string& file);
    void SaveZoomRect(const std::u16string& file);
    void SaveOptimalZoomRect(const std::u16string& file);
    void SaveRelocation(const std::u16string& file);
    void SaveEstimatedTime(const std::u16string& file);
    void LoadEstimatedTime(const std::u16string& file);
    void SavePermanent(const std::u16string& file);
    void SaveDisplayedAxes(const std::u16string& file);

    // Writes the info file on a thread of its own. A record of a queue lands
    // in the info file of the position it holds when the write is done, or
    // nowhere when it has left the queue meanwhile; it is freed only after
    // its saves have ended. False when no thread started.
    bool SaveInBackground(const std::u16string& folder, uint32_t index);

    // The job preview's transform: plot rectangle (window pixels), shown
    // rectangle (steps) and the engraving field (steps); the result is the
    // raster pixel width in steps used (StepsPerPixelX, 1 when 0). The two
    // sets of names below are the same operations (see DisplayTransform).
    int32_t SetDisplayTransform(const JobRect& plot, const JobRect& shown, const JobPoint& field);
    const DisplayTransform& GetDisplayTransform() const { return transform_; }
    // A window point -> its offset from the plot's corner in steps.
    JobPoint WindowToSteps(int32_t x, int32_t y) const { return transform_.WindowToSteps(x, y); }
    // An offset in steps -> window pixels (a rotary job's Y scaled).
    JobPoint StepsToWindow(int32_t dx, int32_t dy) const;
    // A page Y in steps -> the window row, -1 outside the shown rectangle
    // (a rotary job's never).
    int32_t StepYToWindowY(int32_t y) const;
    JobPoint PageToWindow(int32_t x, int32_t y) const { return WindowToSteps(x, y); }
    JobPoint WindowToPage(int32_t x, int32_t y) const { return StepsToWindow(x, y); }
    int32_t WindowYToPageY(int32_t y) const { return StepYToWindowY(y); }

    // The queue's side of the record's lifetime (under the queue's lock).
    void SetSaveTarget(JobSaveTarget* target) { saveTarget_ = target; }
    // True when a background save still runs; the record then frees itself
    // when it ends, and Release makes it do so.
    bool SavesRunning() const { return savesRunning_ > 0; }
    void ReleaseAfterSaves() { released_ = true; }

private:
    // Plain values, in the order of the info file's description.
    struct Values {
        int32_t dither = 0;
        int32_t fixture = 0;
        int32_t imageDensity = 0;  // set by the queue or the reader before use
        int32_t machineId = 0;
        int32_t mechTweak = 0;
        int32_t printDir = kPrintDirDown;  // the settings record's default until a job says otherwise
        int32_t printMode = 0;
        int32_t vectOpt = 0;
        int32_t estimatedTime = 0;  // of page 0
        int32_t savedTimer = 0;     // the timer last saved or loaded
        int32_t enhanceContrast = 0;
        int32_t enhanceDefinition = 0;
        int32_t enhanceDensity = 0;
        int32_t exhaustFactor = 0;
        int32_t fieldHeight = 3048;  // 0.1 mm
        int32_t fieldWidth = 6096;   // 0.1 mm
        int32_t fixtureHeight = 10;
        int32_t materialThickness = 0;
        int32_t maxSpeed = 0;
        int32_t maxZMils = 0;
        int32_t minSpeed = 0;
        int32_t rotaryCircumf = 0;  // 0.1 mm
        int32_t rotaryFactor = 10000;
        int32_t queueIndex = 0;  // position given to the last background save
        int32_t stepsPerInchX = 1000;
        int32_t stepsPerInchY = 1000;
        int32_t stepsPerPixelX = 0;
        int32_t stepsPerPixelY = 0;
        int32_t vectorXScale = 0;
        int32_t vectorYScale = 0;
        int32_t machineFieldWidth = 24000;   // steps
        int32_t machineFieldHeight = 12000;  // steps
        int32_t colorInverted = 0;
        int32_t dualHead = 0;
        int32_t enhanced = 0;
        int32_t fromMaterial = 0;
        int32_t pageMirrored = 0;
        int32_t permanent = 0;
        int32_t twinbeam = 0;
        int32_t texturize = 0;
        int32_t useZPos = 0;
        int32_t pageCount = 0;  // 0 or 1: one page
        int32_t currentPage = 0;
        int32_t statePage = 0;
        int32_t state = kJobIdle;
    };
    // Fields read and written only under the borrowed lock.
    struct LockedValues {
        int32_t rastMarkingAdj = 0;  // per mille
        int32_t vectCuttingAdj = 0;
        int32_t vectMarkingAdj = 0;
        int32_t timer = 0;  // ms, page 0
        int32_t firstColorIndex = 0;
        int32_t materialCode = 0;
        int32_t currentPen = 0;
        int32_t busy = 0;  // a whole info file is being written
    };

    int32_t& AdjustmentField(JobAdjustment which);
    const int32_t& AdjustmentField(JobAdjustment which) const;
    // The page list node of the current page, or null for page 0 (and for
    // a page that is missing: then *missing is set).
    JobPage* CurrentPageNode(bool& missing) const;
    template <typename T, typename Getter>
    T PageValue(Getter get, const T& own) const;
    template <typename T, typename Setter>
    void StorePageValue(Setter set, T& own, const T& value);
    // Writes one key of the info file, in the current page's form.
    void SavePageKey(const std::u16string& file, std::u16string_view key, const std::u16string& value);
    // Every single-key writer's write, noted for a background save under way.
    void WriteSingleKey(const std::u16string& file, const std::u16string& key, const std::u16string& value);
    // Writes the keys noted during the saves into the save's copy (under
    // the lock, before the copy is put in place).
    void WriteKeysNotedDuringSave(const std::u16string& copy);
    std::u16string CurrentPageKey(std::u16string_view key, bool& skip) const;
    void TakeBusy();
    void ReleaseBusy();
    // The whole file, anew; false when it could not be made. Under the busy
    // flag.
    bool WriteWholeFile(const std::u16string& file);
    void WriteAllKeys(ProfileSection& section);
    void ReadAllKeys(ProfileSection& section);
    void ReadPages(ProfileSection& section);
    static void SaveThread(void* record);
    void RunBackgroundSave();
    enum class Placement { Placed, Superseded, Left, Failed };
    // Puts the save's copy in place of the record's info file, retrying a
    // replace the system refuses for a while; the copy is gone after it.
    Placement PlaceCopy(const std::u16string& written, uint64_t copy);

    std::u16string jobName_;
    std::u16string printFile_;
    Values values_;
    LockedValues locked_;
    JobPoint displayedAxes_ = {};
    JobPoint relocation_ = {};  // page 0
    JobRect zoomRect_ = {};     // page 0
    JobRect optimalZoomRect_ = {};
    ShoulderSettings shoulder_ = {};
    uint32_t powerTable3D_[kPowerTable3DValues] = {};
    DateTime spoolFileTime_ = {};
    PenParam pens_[kPenCountPerJob] = {};
    DisplayTransform transform_;
    JobPage* pages_ = nullptr;  // pages 1..PageCount-1; owned

    std::u16string folderText_;  // for the background save
    CriticalSection* lock_;      // borrowed, never owned
    const QueueHost* host_;
    JobSaveTarget* saveTarget_ = nullptr;
    int32_t savesRunning_ = 0;  // under the lock
    // Background saves number their copies in the order they wrote them
    // (under the busy flag, so a higher number holds newer values); the
    // number of the copy last put in place keeps an older one from landing
    // over it. Both under the lock.
    uint64_t copiesWritten_ = 0;
    uint64_t copyPlaced_ = 0;
    // The single keys written while a background save ran, as (key, value),
    // under the lock. The save writes its copy of the whole file and then
    // puts it in place of the info file; it writes these into the copy last,
    // so that a key written meanwhile is not undone by the older copy. Kept
    // until the last save running has ended.
    std::vector<std::pair<std::u16string, std::u16string>> keysDuringSave_;
    bool released_ = false;  // the queue let go of it while a save ran
};

}  // namespace klv
