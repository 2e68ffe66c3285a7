#pragma once
// The print job processor: the reader of one spooled job file. It maps the
// file (or a window of it), walks its records, applies the setting records to
// the job settings it holds and hands raster lines and vector paths one
// record at a time to the job runner.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Control/jobs/processor/JobFileMap.h"
#include "Control/jobs/processor/ScanLine.h"
#include "Control/jobs/processor/VectorChunks.h"
#include "Control/motion/PathPlanner.h"
#include "Control/motion/PlanTypes.h"
#include "common/base/CrtRandom.h"
#include "common/base/Thread.h"
#include "common/jobstream/JobRecords.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/settings/EngraverDevMode.h"
#include "common/settings/ShoulderSettings.h"

namespace klv {

class JobPage;

// What the job's last record was (`lastRecordKind`).
enum RecordKind : int32_t { kRecordNone = 0, kRecordRaster = 1, kRecordVector = 2 };

// A position of the progress display: the 16 bytes of the job-progress record.
struct PathPoint {
    double x = 0;
    double y = 0;
};

// What PJP::ReadNextToken found at the cursor.
enum TokenKind : int {
    TokenMalformed = -2,  // a record cut short or running past the window; nothing consumed
    TokenTooLarge = -1,   // the record does not fit the caller's buffer; nothing consumed
    TokenOther = 0,
    TokenScan = 1,
    TokenVector = 2,
    TokenPenColor = 3,
    TokenEndOfData = 5,
};

// The settings a job stream's keyword records carry (one field per keyword).
struct JobSettings {
    int32_t mechTweak = 0;
    int32_t intensityBlack = 0;
    int32_t intensityBlue = 0;
    int32_t intensityRed = 0;
    int32_t fixtureType = 0;  // 1 = rotary fixture
    int32_t printMode = 0;
    int32_t printDir = 0;  // the letter as a number
    int32_t ditherType = 0;
    int32_t vectOpt = 0;
    int32_t fixtureHeight = 0;
    int32_t exhaustFactor = 0;
    uint32_t enhanceContrast = 0;
    uint32_t enhanceDefinition = 0;
    uint32_t enhanceDensity = 0;
    int32_t fieldHeight = 3048;  // 0.1 mm
    int32_t fieldWidth = 6096;   // 0.1 mm
    int32_t materialThickness = 0;
    int32_t maxSpeed = 0;
    int32_t minSpeed = 0;
    int32_t maxZMils = 8000;
    int32_t rotorCircumference = 0;
    int32_t rotaryFactor = 0;
    int32_t spiX = 0;
    int32_t spiY = 0;
    int32_t vectScaleX = 0;
    int32_t vectScaleY = 0;
    int32_t materialCode = 0;
    int32_t stepDpi = 0;
    int32_t stepLpi = 0;
    int32_t imageDensity = 0;
    int32_t machineId = 0;
    bool invertColor = false;
    bool mirrorPage = false;
    bool rotorCircumferenceGiven = false;
    bool dualHead = false;
    bool useZPos = false;
    bool rasterEnhanced = false;
    bool texturize = false;
    bool marginEnable = true;
    bool twinbeam = false;
};

// The pen in force, as the last pen change left it.
struct PenState {
    int32_t firstPen = -1;
    int32_t currentPen = -1;
    int32_t defaultPen = -1;  // reported when no path record is current
    double currentMaxSpeedPrcntg = 0;
    double powerPrcntg = 0;
    int32_t ppi = 0;
    int32_t penMode = 0;
    int32_t airAssist = 0;
    int32_t penCommandByte = 1;
    int32_t zPosition = 0;
    int32_t savedPen = -1;  // the pen a stopped job resumes with
};

// The vector pulse boost: pulse periods whose dwell sum lies between the two
// thresholds get `base` added to their pulse; longer ones get more on their
// ramps. All in ns. "Boost.txt" next to the program replaces them.
struct BoostSettings {
    double gain = 20000.0;
    double base = 12000.0;
    double low = 100000.0;
    double high = 8000000.0;
};

// Reads a "Boost.txt" text: lines 1..4 of two words each, the second a
// decimal number, give low, high, base and gain. A value that is missing,
// not a whole number or outside its range keeps its current value; so do both
// thresholds when low would not lie below high. False when no line applied.
bool ParseBoostText(std::string_view text, BoostSettings& boost);

// The boost of one pulse period (its dwell sum in ns) at a position (steps)
// within its velocity segment, whose ramp summary is given when there is one.
double PeriodBoost(const BoostSettings& boost, double periodNs, const RampSummary* segment,
                   uint32_t position);

// The pen values one vector plan works with, taken when the plan starts (a
// plan on the worker thread keeps them although the pen changes meanwhile).
struct VectorPen {
    double speedPercent = 0;  // of MaxVelVect
    double powerPercent = 0;
    int32_t ppi = 0;  // pulses per inch
    int32_t penColor = -1;
    int32_t callerValue = 0;  // record offset the plan's path record carries
};

// The per-step arrays of the line or piece being prepared; the job runner
// streams them (raster lines, positioning moves) or they move into a chunk.
struct StepArrays {
    std::vector<int32_t> moveX;
    std::vector<int32_t> moveY;
    std::vector<uint32_t> dwell;      // ns per step
    std::vector<int32_t> pulses;      // beam 1, ns per step
    std::vector<int32_t> pulses2;     // beam 2 (two-beam raster lines)
    std::vector<uint8_t> motorPower;  // X, Y motor power index per step (raster lines, positioning)
    std::vector<uint8_t> xPower;      // X motor power index per step of a vector plan
    std::vector<uint8_t> yPower;
    std::vector<RampSummary> rampSummary;
    std::vector<double> velocityFactors;
};

// Planner entry used for vector plans; tests put a stand-in here.
using PathPlannerFunction = uint32_t (*)(PlanContext&, const PathPlanRequest&, PathPlan&, PathRecordList*);

struct JobPageStart {
    int32_t pageNumber;  // 1 for the job's second page
    uint64_t offset;     // file offset of the page's header record
};

// The job's pages after the first, found by walking the record heads through
// mapped windows of the file: large enough that mapping costs nothing per
// record, small enough to sit beside the job runner's own window in a 32-bit
// address space.
constexpr uint32_t kPageScanWindowBytes = 64u << 20;
// False (no list) when the file cannot be read or holds no header record
// before its end record; the walk ends at the end of the file, at a record of
// type 0 and at a record that is shorter than its head or runs past the end.
bool FindJobPages(const std::string& fileName, std::vector<JobPageStart>& pages,
                  uint32_t windowBytes = kPageScanWindowBytes);

class PJP {
public:
    static constexpr int kPenCount = 8;
    static constexpr int kPenWords = 27;
    static constexpr size_t kArgTextSize = 128;
    // Shortest total length, in analysis steps, of a vector path that the
    // splitter treats as cut (and that may be planned on the worker).
    static constexpr int32_t kSplitterMinimumLength = 6000;

    PJP(std::string fileName, const uint8_t* filebase, uint32_t dataStart);
    ~PJP();
    PJP(const PJP&) = delete;
    PJP& operator=(const PJP&) = delete;

    // File and records.
    // count bytes at offset (0: to the end of the file); false when no view
    // of that window can be had.
    bool MapJobFile(uint64_t count, uint64_t offset);
    bool UnmapJobFile();
    bool ParseHeader();
    int ReadNextToken(uint8_t* buffer, uint32_t bufferSize, uint32_t* recordLength = nullptr);
    // True when the mapped page has a raster line (a SCAN record) up to its
    // end record. The reading cursor stays where it is.
    bool HasRasterLines() const;
    bool PaginateMetaFile(std::vector<JobPageStart>& pages) const;
    // The job's pages after the first as a new page list (the caller owns
    // it); null when the file has no further page or cannot be read.
    JobPage* PaginateMetaFile() const;

    // Keywords.
    int FindKeyword(const char* text, size_t length) const;
    bool ApplyKeyword(int index, const char* text, size_t length);
    void ChangePen(uint32_t n);

    // Cursor.
    bool SeekRecord(int32_t offset);
    void RewindRecord() { SeekRecord(lastRecordOffset); }
    bool StepBack(uint32_t n);
    int32_t CursorOffset() const;
    uint32_t MappedLength() const;

    // Origin offset, in job units (mils); held in sixteenths.
    void SetOffset(int32_t x, int32_t y);
    uint32_t OffsetPoints(PolylinePoint* points, uint32_t count) const;

    // Pens.
    bool SetPen(uint32_t n, const int32_t (&words)[kPenWords]);
    PenSettings GetPen(uint32_t n) const;
    // The pen of the path being executed (the head path record), or the
    // default pen without one; its settings (pen 0 for a value above 7).
    int32_t CurrentPen() const;
    PenSettings CurrentPenSettings() const;
    // A pen's power or speed (per mille) or PPI changed while the job is
    // current (the front panel, the running job's record): the pen table
    // and the values in force, in percent where they are kept so.
    void SetPenPower(uint32_t n, uint32_t perMille);
    void SetPenSpeed(uint32_t n, uint32_t perMille);
    void SetPenRate(uint32_t n, uint32_t ppi);

    void SetHead(int32_t x16, int32_t y16);

    // Raster lines.
    // The 16 raster power levels (enhanced raster) or the plain power from
    // the current pen's power.
    void BuildPowerLevels();
    // Decodes the SCAN record at the start of buffer (bufferSize bytes) into
    // line, in place. False when the record is damaged or its pixels would not
    // fit the buffer; the buffer is then unchanged.
    bool GetScanLine(uint8_t* buffer, uint32_t bufferSize, ScanLine& line);
    void OffsetLine(ScanLine& line) const;
    // The enhanced raster treatment of one line, in place.
    void ShapeRasterLine(ScanLine* line);
    // Plans the line (fieldLimit: the field's width, 1/16 mil) into the step
    // arrays with one pulse per step; returns the step count (0: nothing to
    // send). A line that reuses a planned motion (presetSteps) gets its pulses
    // as beam 2 of that motion.
    uint32_t PrepareRasterLine(ScanLine& line, int32_t tweak, int32_t powerVariant, int32_t fieldLimit);
    void RasterPulses(uint32_t steps, uint32_t travel, uint32_t leadIn, uint32_t leadOut,
                      const ScanLine& line, double timeFactor, std::vector<int32_t>& out) const;
    bool ClearBeam2Pulses();
    // Moves the cursor back to the paused line and returns the sum of its
    // pixels' powers (0: nothing to burn, or the line cannot be read).
    uint64_t SeekPausedLine(uint8_t* buffer, uint32_t bufferSize);
    void SeedTexture(uint32_t seed) { texture.Seed(seed); }

    // Vector paths.
    // Plans the next piece of a polyline (job units) into the chunk list; a
    // long path's first piece may go to the worker. False when a plan made no
    // steps.
    bool BufferVectorData(const PolylinePoint* points, uint32_t count, bool noWorker);
    uint32_t PlanVectors(const PlanPoint* points, int32_t count, bool withPulses, bool storePath,
                         bool keepPiece, double velocity, const VectorPen& pen);
    void ComputePulses(uint32_t steps, uint32_t start, const VectorPen& pen);
    // The dwells of the steps from start up to `within` (a span's ceiling) on.
    double DwellSum(uint32_t start, uint32_t steps, double within) const;
    double BoostPulse(uint32_t segment, uint32_t position, uint32_t start, uint32_t steps,
                      double within) const;
    bool ReadBoostFile();
    bool SetMotorPower(bool withPulses, uint32_t steps);
    bool StoreChunk(uint32_t steps);
    bool NextChunk();
    void FreeVectorState(bool freePending);
    bool SplitterDone() const;
    void processHomeVector(int32_t x16, int32_t y16);
    uint32_t PlanVectorPath(const PolylinePoint* points, uint32_t count);
    // Replans the rest of the polyline at the head of the path list from the
    // head position (lastX16/lastY16 first when it was left inside a segment).
    bool ResumePath(bool withinSegment, int32_t lastX16, int32_t lastY16);

    // The worker thread that plans a long path's first piece.
    bool StartWorker(const PlanPoint* points, uint32_t count);
    // Returns once no worker runs (it never gives up on a running one).
    void WaitWorker() const;
    bool WorkerBusy() const { return vectors.workerBusy.load(std::memory_order_acquire); }
    // The last worker plan made no steps (the path was left out).
    bool WorkerFailed() const { return vectors.workerFailed.load(std::memory_order_acquire); }

    // Frees the records of the planned lines and paths.
    void FreePathList();

    void FreeStepArrays();

    // Where plans take their parameters and ramps from (the process-wide
    // ones unless a test gives its own) and the planner vector plans use.
    void UsePlanContext(MotionParameters* params, const RampTable* ramps);
    void UsePathPlanner(PathPlannerFunction planner) { pathPlanner = planner; }
    void UseBoostFile(std::string path) { boostFile = std::move(path); }

    // Run state kept here for the job runner and the status handling.
    int32_t SavedRecordOffset() const { return savedRecordOffset; }
    void SetSavedRecordOffset(int32_t offset) { savedRecordOffset = offset; }
    int32_t LastRecordKind() const { return lastRecordKind; }
    void SetLastRecordKind(int32_t kind) { lastRecordKind = kind; }
    // The path walk of the progress display: the step count walked up to and
    // the steps of the vertices passed; both start over when the stream ends.
    uint32_t PathMoveCount() const { return pathMoveCount; }
    uint32_t PathStepTotal() const { return pathStepTotal; }
    void SetPathWalk(uint32_t moveCount, uint32_t stepTotal) {
        pathMoveCount = moveCount;
        pathStepTotal = stepTotal;
    }
    void ResetPathWalk() { SetPathWalk(0, 0); }
    void SaveCurrentPen() { pen.savedPen = pen.currentPen; }
    void SetSavedPen(int32_t n) { pen.savedPen = n; }
    // The planned paths being executed, oldest first; the job frees what is
    // left of them.
    PathRecordList& Paths() { return paths; }
    const PathRecordList& Paths() const { return paths; }
    PathRecord* PathHead() const { return paths.head; }
    uint32_t PenUpIndex() const { return penUpIndex; }
    void SetPenUpIndex(uint32_t index) { penUpIndex = index; }
    // Where the progress display shows the head after `executed` steps; (0, 0)
    // when the paths say nothing new. Walks (and frees) the vertices passed.
    PathPoint PathPosition(uint32_t executed);
    // Drops the raster line records the head has finished at `headY` (mils):
    // during a run the head record once the head reached its end line; with
    // `final` (the engraver halted) every record the head has passed in the
    // printing direction, and the resume point moves to the first left.
    void DropDonePaths(uint32_t progress, int32_t headX, int32_t headY, bool final);
    // The job's estimated run time, ms (the estimate's running total).
    double EstimateMs() const { return estimateMs; }
    void SetEstimateMs(double ms) { estimateMs = ms; }
    int32_t ResumeX() const { return resumeX; }
    int32_t ResumeY() const { return resumeY; }
    void SetResume(int32_t x, int32_t y) {
        resumeX = x;
        resumeY = y;
    }

    // Job settings the control panel overrides from the job's info file.
    void SetUseZPos(bool value) { settings.useZPos = value; }
    void SetRasterEnhanced(bool value) { settings.rasterEnhanced = value; }
    void SetTexturize(bool value) { settings.texturize = value; }
    void SetEnhanceContrast(uint32_t value) { settings.enhanceContrast = value; }
    void SetEnhanceDefinition(uint32_t value) { settings.enhanceDefinition = value; }
    void SetEnhanceDensity(uint32_t value) { settings.enhanceDensity = value; }
    void SetExhaustFactor(int32_t value) { settings.exhaustFactor = value; }
    void SetFixtureType(int32_t value) { settings.fixtureType = value; }
    void SetHomeMoveDisabled(bool value) { homeMoveDisabled = value; }
    void SetMaterialCode(int32_t value) { settings.materialCode = value; }
    void SetMechTweak(int32_t value) { settings.mechTweak = value; }
    void SetPrintDir(int32_t value) { settings.printDir = value; }
    void SetShoulder(const ShoulderSettings& value) { shoulder = value; }
    void SetPowerThreeDee(const int32_t (&values)[16]);
    void SetDefaultPen(int32_t value) { pen.defaultPen = value; }

    // Plain accessors.
    const JobSettings& Settings() const { return settings; }
    const PenState& Pen() const { return pen; }
    const std::string& FileName() const { return fileName; }
    const std::u16string& JobName() const { return jobName; }
    const uint8_t* Filebase() const { return filebase; }
    uint32_t DataStart() const { return dataStart; }
    int32_t DataEnd() const { return dataEnd; }
    uint32_t FileSize() const { return fileSize; }
    int32_t LastRecordOffset() const { return lastRecordOffset; }
    const uint32_t* PowerTable() const { return powerTable; }
    const int32_t* PowerThreeDee() const { return powerThreeDee; }
    const ShoulderSettings& Shoulder() const { return shoulder; }
    uint32_t PenCount() const { return penCount; }
    const char* ArgText() const { return argText; }
    int32_t OffsetX16() const { return offsetX16; }
    int32_t OffsetY16() const { return offsetY16; }
    int32_t HeadX16() const { return headX16; }
    int32_t HeadY16() const { return headY16; }
    bool HomeMoveDisabled() const { return homeMoveDisabled; }
    const BoostSettings& Boost() const { return boost; }
    uint32_t PowerPerMille() const { return powerPerMille; }
    uint32_t LinesPlanned() const { return linesPlanned; }
    const StepArrays& Steps() const { return steps; }
    uint32_t NumMoves() const { return nNumMoves; }
    double PulseTimeFactor() const { return pulseTimeFactor; }
    const ChunkList& Chunks() const { return vectors.chunks; }
    VectorChunk* HeadChunk() { return vectors.chunks.Head(); }
    bool VectorBuffered() const { return vectors.vectorBuffered.load(std::memory_order_acquire); }
    void SetChunkAdvance() { vectors.chunkAdvance = true; }
    bool FirstPiece() const { return vectors.firstPiece; }
    void SetFirstPiece(bool value) { vectors.firstPiece = value; }
    void SetPowerPercent(double value);
    void SetSpeedPercent(double value);

private:
    // The vector pipeline: chunks waiting to be streamed, the path being cut
    // and the worker that plans its first piece. The worker and the machine
    // thread share it; every operation of the machine thread that touches
    // planning state first waits for the worker.
    struct VectorPipeline {
        ChunkList chunks;
        std::vector<PlanPoint> pendingPoints;
        std::unique_ptr<VectorPathSplitter> splitter;
        std::atomic<bool> vectorBuffered{false};
        std::atomic<bool> workerBusy{false};
        std::atomic<bool> workerFailed{false};
        bool chunkAdvance = false;
        bool firstPiece = true;
        VectorPen workerPen;    // the pen values of the worker's plan
        mutable Thread worker;  // joined by WaitWorker, also from const operations
    };

    size_t ViewLength() const;
    int FindKeywordAt(const char* text, size_t length, size_t& position) const;
    void ExtractArgText(const char* text, size_t length);
    VectorPen PenForVectors() const;
    // "AllMoveData.txt" of the line just prepared (n steps, its own pulses).
    void DumpRasterLine(uint32_t n, const std::vector<int32_t>& pulses) const;
    void VectorWorker();
    void PlanPathPieces(const PlanPoint* points, uint32_t count, VectorPen pen);
    void PlanPiece(const PlanPoint* points, uint32_t count, const VectorPen& pen);
    void ReleaseSplitterWhenDone();
    bool KeepChunk(uint32_t steps);
    void ReapFinishedWorker();

    // File and cursor.
    JobFileWindow window;
    void* mapHandle = nullptr;
    std::string fileName;
    const uint8_t* filebase;
    const uint8_t* cursor = nullptr;
    uint32_t fileSize = 0xFFFFFFFF;
    int32_t lastRecordOffset = 0;
    // Where the mapped window holds no comment closing a pass-through, as
    // far as the searches found (reset with each mapping).
    PassThroughSearchMemo passThroughMemo;
    int32_t savedRecordOffset = 0;
    uint32_t dataStart;
    const uint8_t* parseEnd = nullptr;
    int32_t dataEnd = -1;
    std::u16string jobName;

    JobSettings settings;
    PenState pen;

    // Power and tuning.
    uint32_t powerTable[256] = {};
    int32_t powerThreeDee[16] = {};
    ShoulderSettings shoulder = {};
    PenSettings pens[kPenCount] = {};
    char argText[kArgTextSize] = {};
    int32_t offsetX16 = 0;
    int32_t offsetY16 = 0;
    uint32_t penCount = 0;

    BoostSettings boost;
    std::string boostFile;          // "Boost.txt" next to the program
    uint32_t powerPerMille = 1000;  // the pen's power when the raster enhancement is off
    uint32_t linesPlanned = 0;

    // Planning state.
    StepArrays steps;
    uint32_t nNumMoves = 0;
    double pulseTimeFactor = 0;
    PlanContext planning;
    PathPlannerFunction pathPlanner = &PathPlanner;
    CrtRandom texture;  // the texture's pseudo-random levels
    VectorPipeline vectors;

    int32_t lastRecordKind = kRecordNone;  // RecordKind
    bool homeMoveDisabled = false;
    int32_t headX16 = 0;
    int32_t headY16 = 0;
    int32_t resumeX = 0;  // job units
    int32_t resumeY = 0;
    PathRecordList paths;
    uint32_t penUpIndex = 0;  // the planner's pen-up index of the last plan
    uint32_t pathMoveCount = 0;
    uint32_t pathStepTotal = 0;
    double estimateMs = 0;
};

KLV_ASSERT_SIZE(PenSettings, PJP::kPenWords * 4);
static_assert(sizeof(PenSettings) * PJP::kPenCount == kPensPayloadSize);
static_assert(sizeof(ShoulderSettings) == kShoulderPayloadSize);

}  // namespace klv
